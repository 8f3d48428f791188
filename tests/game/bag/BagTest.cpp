// The bag in the bag test level, played with scripted touches through the real panels, tables
// and input path: pick-ups presented one by one, piles, drags onto the scene and back,
// consumption, combinations, and a bag that starts empty in every level.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/LanguageText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/core/KDDirector.h"
#include "framework/input/DragManager.h"
#include "framework/ui/KDEventTriggerListener.h"
#include "game/bag/BagItem.h"
#include "game/bag/BagItemPanel.h"
#include "game/bag/BagItemVo.h"
#include "game/bag/BagPanel.h"
#include "game/bag/LWItemDrag.h"
#include "game/launch/LWHelpUtils.h"
#include "statecraft/Fsm.h"
#include "tests/game/bag/BagSupport.h"

namespace BagTest {
namespace {

using Ids = std::vector<int>;
// Plays the bag through its whole cycle. A "PickUpItem" event, a tap or a machine's state queues
// an id, the item panel presents the queue in order, and Confirm moves the presented item into a
// slot. PullOut then starts a drag whose entry follows the finger, and Lift gives the item to a
// drop target or back to its slot. The checks compare what is on screen (VisibleSlots), what a
// slot holds (Slot) and how the level's machines answered (StateOf). The last two tests do without
// the level and build what they need in an empty app.
constexpr int Key = 1, Gem = 2, MapLeft = 3, MapRight = 4, Map = 5, Coin = 6;

// The count label is an object of its own, hidden for a pile of one, so its own active flag is
// read. The slot must exist, so callers check or fill it first.
bool CountShown(Game::BagItem* slot) { return slot->m_NumTxt->GetStagebit()->ActiveSelf(); }

// The object drawn under the finger. It is null both when nothing is dragged and when the drag has
// no entry.
Vanto::Stagebit* Entry() {
  auto& drag = Kordo::DragManager::SP().Current();
  return drag && drag->DragEntry ? drag->DragEntry->GetStagebit() : nullptr;
}

TEST_F(BagLevel, PickUpsArePresentedOneByOneAndEnterTheBagOnlyWhenConfirmed) {
  // One script step picks up three items.
  PickUp(Key);
  PickUp(Coin);
  PickUp(MapLeft);
  // The event handler fills the queue at once; only the panel needs a frame.
  EXPECT_EQ(Bag().Queue().size(), 3u);
  EXPECT_EQ(ShownPanel(), nullptr) << "the panel comes a frame later";
  Step();
  ASSERT_NE(ShownPanel(), nullptr);
  EXPECT_EQ(PresentedItem(), Key);
  EXPECT_EQ(ShownPanel()->itemName->GetComponent<Vanto::Text>()->GetText(), "Brass Key");
  // Ten idle frames show that waiting alone never puts the presented item into the bag.
  Step(10);
  EXPECT_EQ(VisibleSlots(), Ids{}) << "nothing is in the bag before a confirmation";

  EXPECT_EQ(Confirm(), Key);
  EXPECT_EQ(VisibleSlots(), Ids{Key});
  EXPECT_EQ(Confirm(), Coin);
  // Slots stand in the order of confirmation, not of id: Coin (6) comes before MapLeft (3).
  EXPECT_EQ(VisibleSlots(), (Ids{Key, Coin}));
  EXPECT_EQ(Confirm(), MapLeft);
  EXPECT_EQ(VisibleSlots(), (Ids{Key, Coin, MapLeft}));
  Step(3);
  EXPECT_EQ(ShownPanel(), nullptr);
  EXPECT_FALSE(Bag().IsShowing());
  EXPECT_TRUE(Bag().Queue().empty());
}

TEST_F(BagLevel, ATapPicksUpWhileTheStateLastsAndTheObjectGoesDeafAfterwards) {
  // Taken before the tap, because the object is switched off afterwards. It is hidden rather than
  // destroyed, so the pointer can still be read below.
  Statecraft::Fsm* key = Machine("Key");
  EXPECT_EQ(Collect("Key"), Key);
  EXPECT_EQ(VisibleSlots(), Ids{Key});
  EXPECT_FALSE(key->GetStagebit()->ActiveSelf()) << "the level moved on and hid what was taken";
  // The shelf gives one half per tap, one state each; the empty shelf ignores taps.
  EXPECT_EQ(Collect("Shelf"), MapLeft);
  EXPECT_EQ(StateOf("Shelf"), "Half");
  // Confirming the second half completes the pair, which queues the map; that is why one more
  // Confirm follows without a tap.
  EXPECT_EQ(Collect("Shelf"), MapRight);
  EXPECT_EQ(StateOf("Shelf"), "Empty");
  EXPECT_EQ(Confirm(), Map);  // what the halves make
  EXPECT_FALSE(Vanto::Stagebit::Find("Shelf")->GetComponent<Kordo::KDEventTriggerListener>()->RaycasetValid);
  // The flag above says the shelf is deaf; this tap proves it through the real input path.
  Tap(ScreenOf("Shelf"));
  Step(3);
  EXPECT_EQ(ShownPanel(), nullptr);
  EXPECT_TRUE(Bag().Queue().empty());
}

TEST_F(BagLevel, APileGrowsToItsLimitAndFurtherItemsAreLost) {
  // The limit is three. The fourth coin is still presented and confirmed like the others, but the
  // pile stays at 3.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Collect("Coins"), Coin);
  Game::BagItem* slot = Slot(Coin);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(VisibleSlots(), Ids{Coin}) << "one slot per id";
  EXPECT_EQ(slot->PileNum(), 3);
  EXPECT_TRUE(CountShown(slot));
  EXPECT_EQ(slot->m_NumTxt->GetText(), "3");
}

TEST_F(BagLevel, TheDraggedItemFollowsTheFingerAndARefusedDropPutsItBack) {
  Collect("Key");
  PullOut(Key);
  ASSERT_NE(Entry(), nullptr);
  EXPECT_EQ(Entry()->GetTransform()->Parent(), hud_) << "drawn in the HUD's drag layer";
  EXPECT_EQ(VisibleSlots(), Ids{}) << "the only key is out of its slot";
  // The slot is emptied, not removed: VisibleSlots leaves it out while Slot still finds it, so a
  // refused drop has a place to return to.
  EXPECT_EQ(Bag().DragItem(), Slot(Key));
  auto* entryRect = Entry()->GetComponent<Vanto::RectTransform>();
  // Under the finger in the frame the drag began and in every frame after it.
  EXPECT_NEAR(CentreOf(entryRect).x, finger_.x, 0.5f);
  EXPECT_NEAR(CentreOf(entryRect).y, finger_.y, 0.5f);
  // Both points are checked after the move has ended, within half a pixel to allow for rounding
  // between screen and UI coordinates.
  for (Vanto::Vector2 at : {ScreenOf("Chest"), ScreenOf("Statue")}) {
    MoveTo(at, 2);
    EXPECT_NEAR(CentreOf(entryRect).x, at.x, 0.5f);
    EXPECT_NEAR(CentreOf(entryRect).y, at.y, 0.5f);
  }
  Lift();  // the statue is not a key's target
  EXPECT_EQ(Entry(), nullptr);
  EXPECT_EQ(Vanto::Stagebit::Find("DragItem"), nullptr) << "the entry is gone";
  EXPECT_EQ(VisibleSlots(), Ids{Key});
  EXPECT_EQ(Slot(Key)->PileNum(), 1);
  EXPECT_EQ(StateOf("Door"), "Locked");
  // A refused drop must not reach the machine of the object under the finger either.
  EXPECT_EQ(StateOf("Statue"), "Waiting");

  DragTo(Key, ScreenOf("Lamp", {0.5f, 1.5f}));  // over nothing
  EXPECT_EQ(VisibleSlots(), Ids{Key});
  EXPECT_EQ(Slot(Key)->PileNum(), 1);
}

TEST_F(BagLevel, AConsumedItemLeavesTheRestOfItsPile) {
  Collect("Coins");
  Collect("Coins");
  ASSERT_TRUE(CountShown(Slot(Coin)));
  DragTo(Coin, ScreenOf("Fountain"));
  ASSERT_NE(Slot(Coin), nullptr);
  // Two coins less the one dropped leave 1, and a pile of one shows no number.
  EXPECT_EQ(Slot(Coin)->PileNum(), 1);
  EXPECT_FALSE(CountShown(Slot(Coin)));
  EXPECT_EQ(VisibleSlots(), Ids{Coin});
  // The bag must forget the dragged slot after a consumed drop, or the next drag would start from
  // stale state.
  EXPECT_EQ(Bag().DragItem(), nullptr);
  DragTo(Coin, ScreenOf("Fountain"));
  EXPECT_EQ(Slot(Coin), nullptr) << "the last coin takes its slot with it";
  EXPECT_EQ(VisibleSlots(), Ids{});
}

TEST_F(BagLevel, TwoMachinesTakingDropsOnOneObjectBothHearTheDrop) {
  Collect("Key");
  DragTo(Key, ScreenOf("Door"));
  EXPECT_EQ(StateOf("Door"), "Open");
  EXPECT_EQ(StateOf("Door", "DoorBell"), "Rung");
  // The drop hands the item's id to the machine through this variable, so it holds 1 for the key.
  EXPECT_EQ(Machine("Door")->FindVariable("usedItem", Statecraft::VarType::Int)->GetInt(), Key);
  EXPECT_EQ(Slot(Key), nullptr);
  EXPECT_EQ(VisibleSlots(), Ids{});
  // Both states are over: the door no longer takes drops.
  EXPECT_FALSE(Vanto::Stagebit::Find("Door")->GetComponent<Game::LWItemDropComponent>()->RaycasetValid);
}

TEST_F(BagLevel, OneMachineLeavingItsStateLeavesTheOtherTakingDrops) {
  Collect("Key");
  // The bell leaves its waiting state before any drop, while the door's own machine stays in its
  // state.
  Machine("Door", "DoorBell")->SendEvent("Rang");
  Step();
  // Both machines share one drop component on the door. Leaving one state may not switch it off
  // while the other machine still waits for a drop.
  EXPECT_TRUE(Vanto::Stagebit::Find("Door")->GetComponent<Game::LWItemDropComponent>()->RaycasetValid);
  DragTo(Key, ScreenOf("Door"));
  EXPECT_EQ(StateOf("Door"), "Open");
  EXPECT_EQ(Slot(Key), nullptr);
}

TEST_F(BagLevel, ADropThatDoesNotConsumeTellsTheLevelAndReturnsTheItem) {
  PickUp(Gem);
  Confirm();
  // The offset keeps the gem on the left of the statue, away from the side where the lamp overlaps
  // it.
  DragTo(Gem, ScreenOf("Statue", {-0.3f, 0}));
  EXPECT_EQ(StateOf("Statue"), "Shown");
  EXPECT_EQ(Machine("Statue")->FindVariable("shown", Statecraft::VarType::Int)->GetInt(), Gem);
  ASSERT_NE(Slot(Gem), nullptr);
  EXPECT_EQ(Slot(Gem)->PileNum(), 1);
  EXPECT_EQ(VisibleSlots(), Ids{Gem});
}

TEST_F(BagLevel, ATargetWhoseStateWasLeftIgnoresTheDrop) {
  // The map is given directly, which spares collecting and combining the halves.
  PickUp(Map);
  Confirm();
  PullOut(Map);
  MoveTo(ScreenOf("Chest"));
  Machine("Chest")->SendEvent("Seal");  // the level moves on while the item is in the air
  // The drop target has to be judged by the state at the moment of release, not by the one in
  // which the drag began.
  Step();
  Lift();
  EXPECT_EQ(StateOf("Chest"), "Sealed");
  EXPECT_EQ(VisibleSlots(), Ids{Map});
  EXPECT_EQ(Slot(Map)->PileNum(), 1);
}

TEST_F(BagLevel, DeletingTakesOneOrTheWholePile) {
  struct Case {
    const char* event;
    int left;  // -1: the slot is gone
  } cases[] = {{"TakeOne", 2}, {"TakeAll", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    for (int i = 0; i < 3; ++i) Collect("Coins");
    ASSERT_EQ(Slot(Coin)->PileNum(), 3);
    Machine("Gift")->SendEvent("Give");
    // The gem has to be in the bag before the coins are taken, since its pile is checked
    // afterwards.
    Confirm();  // the gem it gives
    Machine("Gift")->SendEvent(c.event);
    Step(2);
    if (c.left < 0) {
      EXPECT_EQ(Slot(Coin), nullptr);
    } else {
      ASSERT_NE(Slot(Coin), nullptr);
      EXPECT_EQ(Slot(Coin)->PileNum(), c.left);
    }
    EXPECT_EQ(Slot(Gem)->PileNum(), 1) << "other items stay";
    // Reloading empties the bag for the next case, which would otherwise begin with the two coins
    // and the gem left over from "TakeOne".
    Kordo::KDDirector::SP().LoadScene("Tests/Bag");
    Step(2);
  }
}

TEST_F(BagLevel, DeletingAnItemThatIsNotInTheBagDoesNothing) {
  Collect("Key");
  // The id is sent with a flag and then alone, so both forms of the event meet an item that is
  // absent.
  Kordo::KDEventManager::SP().ExecuteEvent("DeleteItem", Kordo::KDEventArgs{Coin, true});
  Kordo::KDEventManager::SP().ExecuteEvent("DeleteItem", Kordo::KDEventArgs{Coin});
  Kordo::KDEventManager::SP().ExecuteEvent("BagAddItem", {});  // nothing is queued
  Kordo::KDEventManager::SP().ExecuteEvent("BagItemDropBack", {});  // nothing is dragged
  Step();
  EXPECT_EQ(VisibleSlots(), Ids{Key});
  EXPECT_EQ(Slot(Key)->PileNum(), 1);
}

TEST_F(BagLevel, TwoHalvesCombineIntoTheItemTheyMake) {
  EXPECT_EQ(Collect("Shelf"), MapLeft);
  EXPECT_EQ(Collect("Shelf"), MapRight);
  EXPECT_EQ(VisibleSlots(), Ids{}) << "both halves are used up";
  // Unlike a slot whose item is being dragged, a used-up half loses its slot altogether, so Slot
  // gives null.
  EXPECT_EQ(Slot(MapLeft), nullptr);
  EXPECT_EQ(Slot(MapRight), nullptr);
  // The product takes the same way through queue and panel as any pick-up, so for a moment the bag
  // shows nothing at all.
  EXPECT_EQ(Confirm(), Map) << "the map is presented next";
  EXPECT_EQ(VisibleSlots(), Ids{Map});
}

TEST_F(BagLevel, ACombinationThatCannotBeMadeCombinesNothingAndSaysWhy) {
  struct Case {
    const char* what;
    // Edits a record of the loaded tables in place, so it runs after SetUp. In the first case
    // MapRight's record is the one to spoil, because that half is confirmed second and its
    // confirmation completes the pair.
    void (*spoil)();
    std::string warning;
  } cases[] = {
      {"no such record", [] { Game::BagItemVoCfgMgr::SP().GetConfig(MapRight)->CombineItemID = 99; }, "item 4 combines by record 99"},
      {"an unknown item",
       [] { Game::BagItemCombineVoCfgMgr::SP().GetConfig(1)->Items = {MapLeft, 77}; }, "item 4 combines by record 1"},
      {"an unknown product", [] { Game::BagItemCombineVoCfgMgr::SP().GetConfig(1)->ItemID = 88; }, "item 4 combines by record 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has already called SetUp once. Tearing down first keeps the calls paired, and
    // the last SetUp is matched by the framework's own TearDown.
    TearDown();
    SetUp();
    c.spoil();
    // The last two cases expect the same text, so a warning left from the case before would let
    // this one pass wrongly.
    Vanto::Debug::ClearCaptured();
    Collect("Shelf");
    Collect("Shelf");
    Step(3);
    // Neither half may be spent when the record, a part or the product turns out to be missing.
    EXPECT_EQ(VisibleSlots(), (Ids{MapLeft, MapRight}));
    EXPECT_EQ(ShownPanel(), nullptr);
    EXPECT_TRUE(Vanto::Debug::Contains(c.warning, Vanto::LogLevel::Warning));
  }
}

TEST_F(BagLevel, AnUnknownItemIsNotQueued) {
  Vanto::Debug::ClearCaptured();
  PickUp(42);
  Step(3);
  EXPECT_TRUE(Bag().Queue().empty());
  EXPECT_EQ(ShownPanel(), nullptr);
  EXPECT_TRUE(Vanto::Debug::Contains("item 42", Vanto::LogLevel::Warning));
  EXPECT_EQ(Collect("Key"), Key) << "the bag works on";
}

TEST_F(BagLevel, APickUpOnEntryNeedsNoTapAndSendsNoEvent) {
  Machine("Gift")->SendEvent("Give");
  // No Step is needed: the machine enters its state inside SendEvent and the pick-up queues the
  // gem on entry.
  EXPECT_EQ(Bag().Queue().size(), 1u);
  EXPECT_EQ(Confirm(), Gem);
  // The machine is still in the state that gave the gem, so the pick-up sent nothing that would
  // move it on.
  EXPECT_EQ(StateOf("Gift"), "Giving");
}

TEST_F(BagLevel, LeavingTheLevelEmptiesTheBag) {
  Collect("Key");
  Collect("Coins");
  // Three kinds of leftovers are prepared: the key in its slot, a coin in the air and, below, a
  // gem still in the queue.
  PullOut(Coin);
  ASSERT_NE(Bag().DragItem(), nullptr);
  PickUp(Gem);  // still waiting for its confirmation
  Step();
  // No Step comes between the release and the load, so no frame runs in which the drag could be
  // settled first.
  P().TouchUp(0);
  Kordo::KDDirector::SP().LoadScene("Tests/Bag");
  Step(3);
  EXPECT_TRUE(Bag().Items().empty());
  EXPECT_TRUE(Bag().Queue().empty());
  EXPECT_EQ(Bag().DragItem(), nullptr);
  EXPECT_FALSE(Bag().IsShowing());
  ASSERT_NE(Bag().View(), nullptr) << "the new level's bag";
  EXPECT_EQ(VisibleSlots(), Ids{});
  // The level starts anew as well, so the key lies there to be taken again.
  EXPECT_EQ(Collect("Key"), Key);
  EXPECT_EQ(VisibleSlots(), Ids{Key});
}

TEST_F(BagLevel, OverTwoMatchingObjectsTheItemReactsOnceAndCalmsAfterLeavingBoth) {
  PickUp(Gem);
  Confirm();
  PullOut(Gem);
  Vanto::Stagebit* entry = Entry();
  ASSERT_NE(entry, nullptr);
  auto* animate = entry->GetComponent<Game::LWItemDragTriggerAnimate>();
  auto* animator = entry->GetComponent<Vanto::Animator>();
  ASSERT_NE(animate, nullptr);
  EXPECT_EQ(animate->m_BagItemVo->ID, Gem);
  // One place on the path, with the number of matching objects under the item there and the
  // animation state expected.
  struct Stop {
    Vanto::Vector2 at;
    int count;
    const char* state;
  } path[] = {
      {ScreenOf("Statue", {-0.4f, 0}), 1, "Over"},  // the statue alone
      {ScreenOf("Statue", {0.45f, 0}), 2, "Over"},  // where statue and lamp overlap
      {ScreenOf("Lamp", {0.45f, 0}), 1, "Over"},    // the lamp alone
      {ScreenOf("Lamp", {0.45f, 2.2f}), 0, "Away"},  // clear of both
  };
  // Lower than any time the animator reports, so the first "Over" stop passes.
  float lastTime = -1;
  for (const Stop& s : path) {
    SCOPED_TRACE(s.count);
    MoveTo(s.at, 3);
    Step(3);
    EXPECT_EQ(animate->m_Count, s.count);
    auto info = animator->GetCurrentStateInfo(0);
    EXPECT_EQ(info.name, s.state);
    if (info.name == "Over") {
      // The count runs 1, 2, 1, 0, but only the steps from 0 to 1 and from 1 to 0 change the
      // animation. A restart at the second or third stop would throw the time back.
      EXPECT_GT(info.normalizedTime, lastTime) << "the enter animation is not started again";
      lastTime = info.normalizedTime;
    }
  }
  Lift();
  EXPECT_EQ(VisibleSlots(), Ids{Gem});
}

TEST_F(BagLevel, NoDragLayerMeansNoDrag) {
  Collect("Key");
  Game::LWHelpUtils::ItemDragLayer = nullptr;
  // The gesture is made in full, but with no layer to draw in, no drag begins and the key never
  // leaves its slot.
  PullOut(Key);
  EXPECT_EQ(Kordo::DragManager::SP().Current(), nullptr);
  EXPECT_EQ(VisibleSlots(), Ids{Key});
  Lift();
  EXPECT_EQ(Slot(Key)->PileNum(), 1);
}

// The drop judge compares names exactly.
TEST(LWItemDropComponent, AcceptsOnlyAnObjectNamedLetterForLetterInUseTarget) {
  VantoTest::TestApp t;
  auto vo = std::make_shared<Game::BagItemVo>();
  vo->UseTarget = {"Door", "Gate"};
  struct Case {
    const char* name;
    bool accepted;
  } cases[] = {{"Door", true}, {"Gate", true}, {"door", false}, {"DOOR", false}, {"Door ", false}, {"Doors", false}};
  for (const Case& c : cases) {
    // The judge compares the name of the object that holds the component, so each case creates an
    // object with that name.
    auto* drop = Vanto::Stagebit::Create(c.name)->AddComponent<Game::LWItemDropComponent>();
    Kordo::DragDataInfo info;
    info.Data = Game::LWItemDragDataObject{vo, false};
    EXPECT_EQ(drop->DropJudge(info), c.accepted) << c.name;
    Kordo::DragDataInfo other;
    // The text equals an accepted name, so only the payload's type can be the reason for refusing
    // it.
    other.Data = std::string("Door");
    EXPECT_FALSE(drop->DropJudge(other)) << "a payload of another kind";
  }
}

TEST(BagItemCombineVoCfgMgr, AnAbsentTableIsEmptyWithOneWarning) {
  VantoTest::TestApp t;  // an empty content root
  Game::BagItemCombineVoCfgMgr& table = Game::BagItemCombineVoCfgMgr::SP();
  // The table is shared by the whole process, and an earlier test may have filled it.
  table.Clear();
  Vanto::Debug::ClearCaptured();
  EXPECT_FALSE(table.LoadResource());
  EXPECT_TRUE(table.ItemTable().empty());
  // Contains only tells whether a message occurred, so the lines are counted to rule out a second
  // warning.
  int warnings = 0;
  for (const auto& line : Vanto::Debug::Captured())
    if (line.level == Vanto::LogLevel::Warning && line.message.find("Configs/BagItemCombineCfg") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace BagTest
