#include "tests/game/bag/BagSupport.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "framework/core/KDDirector.h"
#include "framework/data/KDSaveData.h"
#include "framework/ui/KDButtonScale.h"
#include "framework/ui/KDUIBaseView.h"
#include "framework/ui/KDUIMananger.h"
#include "game/bag/BagItem.h"
#include "game/bag/BagItemPanel.h"
#include "game/bag/BagItemVo.h"
#include "game/bag/BagPanel.h"
#include "game/launch/LWAtlasManager.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWHelpUtils.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"
#include "statecraft/Fsm.h"

namespace BagTest {

using Vanto::Vector2;

void BagLevel::SetUp() {
  // Saves go to the test's own directory, and this must be set before the app starts and may load
  // or write any.
  Kordo::KDSaveData::SP().Directory(data_.Str());
  Game::LevelVoCfgMgr::SP().Clear();
  VantoTest::TestAppOptions o;
  o.useGameContent = true;
  o.runStartupHooks = true;
  t_ = std::make_unique<VantoTest::TestApp>(o);
  P().MutableDevice().touchSupported = true;  // a phone: drags end with the first touch
  t_->app().Start();

  if (StandInHud()) {
    // The HUD's part: a full-screen rectangle on the UI canvas that adopts pop-ups.
    auto* canvas = Kordo::KDDirector::SP().UICanvas()->GetStagebit()->GetTransform();
    hud_ = Vanto::RectTransform::CreateUIObject("HUD", canvas);
    // Anchors from (0, 0) to (1, 1) with no extra size stretch the rectangle over the whole
    // canvas.
    hud_->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0});
    Game::LWHelpUtils::ItemDragLayer = hud_;
    // The last argument names this fixture as the owner of the handler.
    Kordo::KDEventManager::SP().AddEvent(Game::LWEvent::LWUI_GameUI_AddChild,
                                         Kordo::KDEventHandler::From<&BagLevel::adopt>(this), this);
  }

  Kordo::KDDirector::SP().LoadScene(SceneName());
  Step(2);
  ASSERT_EQ(Vanto::SceneManager::GetActiveScene().Name(), SceneName());
  ASSERT_TRUE(Bag().View()) << "the level's bag view is linked";
}

void BagLevel::TearDown() {
  // The layer belongs to the app's scene, so the static pointer is cleared before the app goes and
  // cannot dangle into the next test.
  Game::LWHelpUtils::ItemDragLayer = nullptr;
  t_.reset();
  Kordo::KDSaveData::SP().Directory("");
  Game::LevelVoCfgMgr::SP().Clear();
}

void BagLevel::adopt(const std::string& /*tag*/, const Kordo::KDEventArgs& args) {
  auto* view = args.at(0).AsObject<Kordo::KDUIBaseView>();
  view->GetTransform()->SetParent(hud_, false);
  view->GetStagebit()->SetActive(true);
}

// Throws instead of returning null, so callers can chain on the reference and a missing controller
// fails the test with a clear message.
Game::BagPanelCtrl& BagLevel::Bag() {
  auto* ctrl = dynamic_cast<Game::BagPanelCtrl*>(Kordo::KDUIMananger::SP().GetUICtrl(Game::LWUIConfig::BagPanel));
  if (!ctrl) throw std::logic_error("no bag controller");
  return *ctrl;
}

Game::BagItem* BagLevel::Slot(int id) { return Bag().ItemOf(id); }

// Ids come in the order of the list's children. Inactive children and those without a BagItem are
// passed over.
std::vector<int> BagLevel::VisibleSlots() {
  std::vector<int> ids;
  Vanto::Transform* content = Bag().View()->ScrollView->Content();
  for (int i = 0; i < content->ChildCount(); ++i) {
    Vanto::Stagebit* go = content->GetChild(i)->GetStagebit();
    if (!go->ActiveSelf()) continue;
    if (auto* item = go->GetComponent<Game::BagItem>()) ids.push_back(item->Vo()->ID);
  }
  return ids;
}

// A view that exists but is hidden, itself or through a parent, counts as not shown and gives
// null.
Game::BagItemPanel* BagLevel::ShownPanel() {
  auto* ctrl = dynamic_cast<Game::BagItemPanelCtrl*>(Kordo::KDUIMananger::SP().GetUICtrl(Game::LWUIConfig::BagItemPanel));
  Game::BagItemPanel* view = ctrl ? ctrl->View() : nullptr;
  return view && view->GetStagebit()->ActiveInHierarchy() ? view : nullptr;
}

// The panel is identified by its picture: the sprite is compared with each item's icon. 0 means
// that no panel is shown, -1 that its picture matches no item.
int BagLevel::PresentedItem() {
  Game::BagItemPanel* panel = ShownPanel();
  if (!panel) return 0;
  const auto& sprite = panel->itemImg->GetSprite();
  for (const auto& [id, vo] : Game::BagItemVoCfgMgr::SP().ItemTable())
    if (sprite && sprite == Game::LWAtlasManager::SP().GetSprite(vo->IconUrl)) return id;
  return -1;
}

// Without a name, the machine is looked up under the object's own name.
Statecraft::Fsm* BagLevel::Machine(const char* object, const char* name) {
  return Statecraft::Fsm::Find(Vanto::Stagebit::Find(object), name ? name : object);
}

std::string BagLevel::StateOf(const char* object, const char* name) {
  Statecraft::Fsm* m = Machine(object, name);
  return m ? m->ActiveStateName() : "(no machine: the object is gone or inactive)";
}

// The offset is in world units, since it is added before the projection to the screen.
Vector2 BagLevel::ScreenOf(const char* object, Vector2 offset) {
  Vanto::Vector3 world = Vanto::Stagebit::Find(object)->GetTransform()->Position();
  world.x += offset.x;
  world.y += offset.y;
  return Kordo::KDDirector::SP().MainCamera()->WorldToScreenPoint(world).XY();
}

// Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (0, 0) and (100, 40) give
// (50, 20).
Vector2 BagLevel::CentreOf(const Vanto::RectTransform* rect) {
  Vanto::Vector3 corners[4];
  rect->GetWorldCorners(corners);
  Vanto::Vector3 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, corners[0].z};
  return rect->WorldToScreen(centre);
}

// A frame passes between down and up, so the press and the release are seen as separate events.
void BagLevel::Tap(Vector2 at) {
  P().TouchDown(0, at);
  Step();
  P().TouchUp(0);
  Step();
}

void BagLevel::PickUp(int id) { Kordo::KDEventManager::SP().ExecuteEvent(Game::LWEvent::PickUpItem, Kordo::KDEventArgs{id}); }

int BagLevel::Confirm() {
  // The panel may take a few frames to appear; the loop ends as soon as it does and gives up after
  // five.
  for (int i = 0; i < 5 && !ShownPanel(); ++i) Step();
  if (!ShownPanel()) {
    ADD_FAILURE() << "no item panel to confirm";
    return 0;
  }
  Step(30);  // the box has popped up to its full size
  // Read before the tap, because confirming may close the panel.
  const int id = PresentedItem();
  Tap(CentreOf(ShownPanel()->okBtn->GetStagebit()->GetComponent<Vanto::RectTransform>()));
  return id;
}

// Ends with the finger still down, 75 pixels above the slot's centre, so MoveTo can carry on from
// there.
void BagLevel::PullOut(int id) {
  Game::BagItem* slot = Slot(id);
  if (!slot) {
    ADD_FAILURE() << "no slot for item " << id;
    return;
  }
  finger_ = CentreOf(slot->GetStagebit()->GetComponent<Vanto::RectTransform>());
  P().TouchDown(0, finger_);
  Step();
  finger_.y += 15;  // the list's drag begins
  P().TouchMove(0, finger_);
  Step();
  finger_.y += 60;  // far enough above to take the item out
  P().TouchMove(0, finger_);
  Step();
}

// Moves in a straight line in equal parts, one per frame. From (100, 100) to (200, 300) in 4
// frames, the first stop is (125, 150) and the last is the target.
void BagLevel::MoveTo(Vector2 to, int frames) {
  const Vector2 from = finger_;
  for (int i = 1; i <= frames; ++i) {
    const float k = float(i) / float(frames);
    finger_ = {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
    P().TouchMove(0, finger_);
    Step();
  }
}

void BagLevel::Lift() {
  P().TouchUp(0);
  Step();
  Step();  // the bag settles (a destroyed entry goes at the end of the frame)
}

}  // namespace BagTest
