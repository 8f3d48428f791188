/*
 * Plays touches into a headless app and checks how a drag begins, who is asked at the release and
 * what the entry is told. Source, Target and Entry write to the log shared with InputWorld, so an
 * expected string fixes both the calls and their order. The first test reaches the drag manager
 * through a scroll list; the others start a drag by hand while finger 0 is already down. Input set
 * on the platform is seen at the next Step, so a move and a lift that must be told apart need a
 * Step between them.
 */
#include "framework/input/DragManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "framework/input/DragComponents.h"
#include "tests/framework/input/InputTestSupport.h"

using namespace KordoInputTest;
using Kordo::DragDataInfo;
using Kordo::DragManager;
using Vanto::Vector2;
using Vanto::Vector3;

namespace {

// Logs under its own object's name: the entry MakeDrag builds for "A" reports "AEntry:dropped true
// A", where the flag tells whether a target took the drop and the last word is the drag's data.
// The data must be a std::string, because the result of DataAs is dereferenced at once.
struct Entry : Kordo::UIDragEntry {
  void OnDrop(bool isDrop, DragDataInfo& info) override {
    Log(this, std::string("dropped ") + (isDrop ? "true" : "false") + " " + *info.DataAs<std::string>());
  }
  void ForceDestroy() override { Log(this, "force"); }
};

struct Target : Kordo::DropComponent {
  // The answer DropJudge gives. With false the target hears "judge" but no "drop", and the entry
  // is told false.
  bool accept = true;
  bool DropJudge(DragDataInfo& info) override {
    Log(this, "judge " + *info.DataAs<std::string>());
    return accept;
  }
  void OnDrop(DragDataInfo& info) override { Log(this, "drop " + *info.DataAs<std::string>()); }
};

// A drag source that makes its entry under a given parent.
struct Source : Vanto::Component, Kordo::IDrag {
  // BagWorld sets this to the canvas root, so the entry does not scroll with the list and its
  // local position can be compared with a point in canvas space.
  Vanto::Transform* entryParent = nullptr;
  std::shared_ptr<DragDataInfo> StartDrag() override {
    Log(this, "start");
    return MakeDrag(GetStagebit()->Name(), entryParent);
  }
  // Static, so that a test can hand the result to the manager without any Source in the scene. The
  // name serves twice: "A" names the object "AEntry" and is also the data that the log lines end
  // with.
  static std::shared_ptr<DragDataInfo> MakeDrag(const std::string& name, Vanto::Transform* parent) {
    auto info = std::make_shared<DragDataInfo>();
    info->DragEntry = Vanto::RectTransform::CreateUIObject(name + "Entry", parent)->GetStagebit()->AddComponent<Entry>();
    info->Data = name;
    return info;
  }
};

const Vector3 kTargetAt{0, -3, 0}, kNothingAt{2.5f, -4.5f, 0};

// An overlay canvas (UI space is screen pixels) with a vertical list whose middle item is a drag
// source, and a scene drop target below the list.
struct BagWorld : InputWorld {
  BagWorld() {
    Vanto::RectTransform* root = Vanto::RectTransform::CreateUIObject("Canvas");
    canvas = root->GetStagebit()->AddComponent<Vanto::Canvas>();
    root->GetStagebit()->AddComponent<Vanto::GraphicRaycaster>();
    canvas->UpdateRect();
    Vanto::RectTransform* view = Rect(root, "List", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 400});
    content = Rect(view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 1000});
    list = view->GetStagebit()->AddComponent<Vanto::ScrollView>();
    list->Content(content);
    list->Horizontal(false);
    // Without inertia the content moves with the finger alone, so differences of ContentY hold no
    // leftover speed.
    list->m_Inertia = false;
    // The content is 1000 high in a view of 400, so it can scroll by 600 and halfway is 300. The
    // item's top, 400 below the content's top, then lies 100 below the view's top, and the item
    // reaches from there down to the view's centre.
    Vanto::RectTransform* item = Rect(content, "Item", {0, 1}, {1, 1}, {0.5f, 1}, {0, -400}, {0, 100});
    item->GetStagebit()->AddComponent<Vanto::Image>();
    item->GetStagebit()->AddComponent<Source>()->entryParent = root;
    pull = item->GetStagebit()->AddComponent<Kordo::ScrollRectDragComponent>();
    target = Box("Target", kTargetAt)->AddComponent<Target>();
    Step();
    // Halfway down, so the list moves freely either way (no rubber band at an edge).
    list->VerticalNormalizedPosition(0.5f);
    Step();
  }
  static Vanto::RectTransform* Rect(Vanto::Transform* parent, const char* name, Vector2 aMin, Vector2 aMax, Vector2 pivot,
                                    Vector2 pos, Vector2 size) {
    auto* rt = Vanto::RectTransform::CreateUIObject(name, parent);
    rt->SetLayout(aMin, aMax, pivot, pos, size);
    return rt;
  }
  float ContentY() const { return content->AnchoredPosition().y; }

  Vanto::Canvas* canvas = nullptr;
  Vanto::RectTransform* content = nullptr;
  Vanto::ScrollView* list = nullptr;
  Kordo::ScrollRectDragComponent* pull = nullptr;
  Target* target = nullptr;
};

const Vector2 kItemAt{320, 620};  // inside the source item

}  // namespace

// The limit is 55 pixels of vertical travel, up or down, counted from where the list's own drag
// began and not from the press. Sideways travel adds nothing: (200, 54) still scrolls, though it
// is by far the longest move.
TEST(DragAndDrop, AVerticalPullOfTheThresholdTakesTheItemOutOfTheList) {
  struct Case {
    const char* what;
    Vector2 move;  // from where the list's drag began (15 pixels above the press)
    bool pulledOut;
  } cases[] = {
      {"54 pixels up scrolls", {0, 54}, false},
      {"54 pixels down scrolls", {0, -54}, false},
      {"55 pixels up pulls out", {0, 55}, true},
      {"55 pixels down pulls out", {0, -55}, true},
      {"a long sideways move scrolls", {200, 54}, false},
      {"a diagonal pulls out once its vertical part is 55", {120, 55}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BagWorld w;
    ASSERT_EQ(w.pull->m_ScrollRect.Get(), w.list);
    // With the press at y 620 the list's drag begins at y 635, so the case "55 pixels up" ends at
    // y 690, which is 70 above the press.
    Vector2 begin = kItemAt + Vector2{0, 15};
    w.P().TouchDown(0, kItemAt);
    w.Step();
    w.P().TouchMove(0, begin);  // past the 10 pixel threshold: the list's drag begins here
    w.Step();
    // Read after the list's drag has begun, so that the 15 pixels used to start it do not count in
    // the comparison below.
    float y0 = w.ContentY();
    w.P().TouchMove(0, begin + c.move);
    w.Step();
    EXPECT_EQ(DragManager::SP().Current() != nullptr, c.pulledOut);
    if (!c.pulledOut) {
      EXPECT_NEAR(w.ContentY() - y0, c.move.y, 0.5f) << "the list follows the finger";
      continue;
    }
    EXPECT_EQ(w.Joined(), "Item:start");
    // From here on the finger carries the entry, not the list.
    float yOut = w.ContentY();
    // The extra 120 pixels upwards would show in ContentY if the list still followed the finger.
    // The three cases that get here end at (360, 810), (360, 700) and (480, 810), all well above
    // the scene target, so the lift finds nothing to drop on.
    Vector2 far = begin + c.move + Vector2{40, 120};
    w.P().TouchMove(0, far);
    w.Step();
    EXPECT_FLOAT_EQ(w.ContentY(), yOut);
    EXPECT_FALSE(w.list->Dragging()) << "the list is let go, so it can settle";
    Vanto::Stagebit* entry = Vanto::Stagebit::Find("ItemEntry");
    ASSERT_NE(entry, nullptr);
    // The entry is a child of the canvas root, so the finger's point in the canvas's local space
    // is the very position the entry should have.
    Vector2 expected;
    ASSERT_TRUE(w.canvas->GetRectTransform()->ScreenPointToLocal(far, expected));
    EXPECT_NEAR(entry->GetTransform()->LocalPosition().x, expected.x, 1e-3f);
    EXPECT_NEAR(entry->GetTransform()->LocalPosition().y, expected.y, 1e-3f);
    w.P().TouchUp(0);
    w.Step();
    EXPECT_EQ(w.Joined(), "Item:start, ItemEntry:dropped false Item") << "one drag, ended by the lift";
  }
}

// The target is asked first, then takes the drop if it agreed, and the entry hears the outcome
// last. The judge must sit on the very object that was hit: a hit on a child does not climb to the
// parent's Target.
TEST(DragAndDrop, ReleaseJudgesTheDropOnTheObjectUnderTheFinger) {
  struct Case {
    const char* what;
    Vector3 releaseAt;
    bool accept;
    bool childHit;  // the collider is on a child of the target
    std::string expected;
  } cases[] = {
      {"accepted", kTargetAt, true, false, "Target:judge A, Target:drop A, AEntry:dropped true A"},
      {"refused", kTargetAt, false, false, "Target:judge A, AEntry:dropped false A"},
      {"over nothing", kNothingAt, true, false, "AEntry:dropped false A"},
      {"over the target's child", kTargetAt, true, true, "AEntry:dropped false A"},
  };
  for (const Case& c : cases) {
    InputWorld w;
    Vanto::Stagebit* target = Vanto::Stagebit::Create("Target");
    target->GetTransform()->Position(kTargetAt);
    target->AddComponent<Target>()->accept = c.accept;
    // The target gets no collider of its own here, so the only thing to hit is the child, which
    // has no Target component.
    if (c.childHit)
      w.Box("Part", kTargetAt, target->GetTransform());
    else
      target->AddComponent<Vanto::BoxCollider2D>();
    // Finger 0 must be down before the drag starts, as its lift is what ends it. The press is five
    // units above the target, on empty space.
    w.P().TouchDown(0, w.Screen({0, 2, 0}));
    w.Step();
    DragManager::SP().StartDrag(Source::MakeDrag("A", nullptr));
    w.P().TouchMove(0, w.Screen(c.releaseAt));
    w.Step();
    w.P().TouchUp(0);
    w.Step();
    EXPECT_EQ(w.Joined(), c.expected) << c.what;
    EXPECT_EQ(DragManager::SP().Current(), nullptr) << c.what;
  }
}

// A forced end tells the entry "force" and no "dropped", and the later release finds no drag to
// judge. A replaced entry hears nothing at all: the log holds only lines about B.
TEST(DragAndDrop, ForceDestroyAndAReplacingDragTellTheOldEntryNoDrop) {
  struct Case {
    const char* what;
    bool force, replace;
    std::string expected;
  } cases[] = {
      {"force destroy", true, false, "AEntry:force"},
      {"a second drag replaces the first", false, true, "Target:judge B, Target:drop B, BEntry:dropped true B"},
  };
  for (const Case& c : cases) {
    InputWorld w;
    w.Box("Target", kTargetAt)->AddComponent<Target>();
    w.P().TouchDown(0, w.Screen({0, 2, 0}));
    w.Step();
    DragManager::SP().StartDrag(Source::MakeDrag("A", nullptr));
    w.Step();
    if (c.force) DragManager::SP().ForceDestroy();
    if (c.replace) DragManager::SP().StartDrag(Source::MakeDrag("B", nullptr));
    // Both cases go on to a release over the accepting target, so a drag that had wrongly survived
    // would show up as a drop of A.
    w.P().TouchMove(0, w.Screen(kTargetAt));
    w.Step();
    w.P().TouchUp(0);
    w.Step(2);
    EXPECT_EQ(w.Joined(), c.expected) << c.what;
    EXPECT_EQ(DragManager::SP().Current(), nullptr) << c.what;
  }
}

// Finger 1 rests on the target from the start while finger 0 holds the drag. Its lift must neither
// end the drag nor trigger a judgement.
TEST(DragAndDrop, OnlyTheFirstTouchEndsTheDrag) {
  InputWorld w;
  w.Box("Target", kTargetAt)->AddComponent<Target>();
  w.P().TouchDown(0, w.Screen({0, 2, 0}));
  w.P().TouchDown(1, w.Screen(kTargetAt));
  w.Step();
  DragManager::SP().StartDrag(Source::MakeDrag("A", nullptr));
  w.P().TouchUp(1);
  w.Step(2);
  EXPECT_EQ(w.Joined(), "") << "a second finger lifting over the target drops nothing";
  ASSERT_NE(DragManager::SP().Current(), nullptr);
  // Finger 0 ends over nothing while the last place of finger 1 was the target, so judging by the
  // wrong finger would log "Target:judge A".
  w.P().TouchMove(0, w.Screen(kNothingAt));
  w.Step();
  w.P().TouchUp(0);
  w.Step();
  EXPECT_EQ(w.Joined(), "AEntry:dropped false A") << "judged under the first finger";
}
