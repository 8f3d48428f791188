/*
 * Checks how UI panels are loaded, shown, hidden, stacked and destroyed through events, and how
 * the shared canvas follows scenes, sorting layers and safe areas. Panel tests register a
 * controller under an id and then send requests naming that id; the manager passes them on, and a
 * recording controller notes the hooks that run. Hooks run while the event is being sent, but
 * destroyed objects are looked for only after a frame or a scene load. Other tests load scenes
 * written as text, to see a view placed in a scene take over a panel or a rectangle fit the safe
 * area.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Platform.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/KDUIBaseView.h"
#include "framework/ui/KDUICtrlTemplate.h"
#include "framework/ui/KDUIEvent.h"
#include "framework/ui/KDUIFit.h"
#include "framework/ui/KDUIMananger.h"
#include "tests/framework/ui/UITestApp.h"

using namespace Kordo;
using UITest::UIApp;

namespace {

// Records its hooks in order.
class RecordingCtrl : public KDUICtrlTemplate<KDUIBaseView> {
public:
  using KDUICtrlTemplate::KDUICtrlTemplate;
  std::vector<std::string> hooks;
  Vanto::Boxed seenUserData;

protected:
  void created() override { hooks.push_back("created"); }
  void destoryed() override { hooks.push_back("destoryed"); }
  void showed() override {
    hooks.push_back("showed");
    // Copied here because destroying the panel clears the controller's data; the copy shows what
    // was available at the moment of showing.
    seenUserData = UserData();
  }
  void hided() override { hooks.push_back("hided"); }
};

// The given name becomes the name of the root object, which tests later use to find the view or
// read the stacking order.
std::string panelTemplate(const std::string& name) {
  return R"({"root": {"name": ")" + name + R"(", "transform": {"type": "RectTransform"},
    "components": [{"type": "KDUIBaseView"}]}})";
}

struct PanelApp : UIApp {
  PanelApp() {
    // Only writes the templates. Each test calls Start itself, after adding any scenes of its own.
    for (const char* n : {"HUD", "Guide", "Win"}) Write(std::string("Panels/") + n + ".template.json", panelTemplate(n));
  }
  std::shared_ptr<RecordingCtrl> Register(int id, const std::string& url, int order = 0) {
    auto c = std::make_shared<RecordingCtrl>(KDUIVo::Create(id, url, order, false));
    KDUIMananger::SP().RegisterUICtrl(id, c);
    // The test keeps its own share of the controller, so it can still read the hooks after the
    // manager has let it go.
    return c;
  }
};

std::string capturedText() {
  std::string all;
  // Ends each message with a newline so that a search cannot match across two of them.
  for (auto& e : Vanto::Debug::Captured()) all += e.message + "\n";
  return all;
}

// How the view after the request relates to the one before: newly made, the same object, or gone.
enum class ViewIs { Fresh, Same, None };

struct Transition {
  const char* name;
  std::vector<const char*> before;  // requests that lead to the starting state
  const char* request;
  std::vector<std::string> hooks;   // run by the request
  bool loaded, isShow, active;
  ViewIs view;
};

const char* kShow = KDUIEvent::UIShow;
const char* kCreate = KDUIEvent::UICreate;
const char* kHide = KDUIEvent::UIHide;
const char* kDestroy = KDUIEvent::UIDestory;

}  // namespace

TEST(KDUIManager, ViewStatesAndTransitions) {
  // Creating a panel leaves its view active but not shown, and hiding it deactivates the view
  // without unloading it. Showing runs the showed hook even when the panel is already on screen,
  // while hiding a panel that is off screen runs nothing.
  const std::vector<Transition> table = {
      {"show when not loaded", {}, kShow, {"created", "showed"}, true, true, true, ViewIs::Fresh},
      {"create when not loaded", {}, kCreate, {"created"}, true, false, true, ViewIs::Fresh},
      {"show when off screen", {kCreate}, kShow, {"showed"}, true, true, true, ViewIs::Same},
      {"show when on screen", {kShow}, kShow, {"showed"}, true, true, true, ViewIs::Same},
      {"create when loaded", {kShow}, kCreate, {}, true, true, true, ViewIs::Same},
      {"hide when on screen", {kShow}, kHide, {"hided"}, true, false, false, ViewIs::Same},
      {"hide when off screen", {kShow, kHide}, kHide, {}, true, false, false, ViewIs::Same},
      {"hide then show reuses the view", {kShow, kHide}, kShow, {"showed"}, true, true, true, ViewIs::Same},
      {"destroy when loaded", {kShow}, kDestroy, {"destoryed"}, false, false, false, ViewIs::None},
      {"destroy when off screen", {kCreate}, kDestroy, {"destoryed"}, false, false, false, ViewIs::None},
      {"destroy when not loaded", {}, kDestroy, {}, false, false, false, ViewIs::None},
      {"destroy then show loads afresh", {kShow, kDestroy}, kShow, {"created", "showed"}, true, true, true, ViewIs::Fresh},
  };
  for (const Transition& row : table) {
    SCOPED_TRACE(row.name);
    // A new app for each row, so no panel or view carries over from the row before.
    PanelApp a;
    a.Start();
    auto ctrl = a.Register(7, "Panels/HUD");
    for (const char* r : row.before) {
      UIApp::Send(r, {7});
      a.t.Step();
    }
    KDUIBaseView* before = ctrl->View();
    // Drops the hooks run by the preparing requests. For "hide then show" those are created,
    // showed and hided, and only the final showed is left to compare.
    ctrl->hooks.clear();
    UIApp::Send(row.request, {7});
    // Compared before the next frame, which also proves that the hooks run inside Send and are not
    // queued.
    EXPECT_EQ(ctrl->hooks, row.hooks);
    a.t.Step();
    EXPECT_EQ(ctrl->IsUILoaded(), row.loaded);
    EXPECT_EQ(ctrl->IsShow(), row.isShow);
    EXPECT_EQ(ctrl->IsLogicShow(), row.isShow);
    KDUIBaseView* after = ctrl->View();
    switch (row.view) {
      case ViewIs::None: EXPECT_EQ(after, nullptr); break;
      case ViewIs::Same: EXPECT_EQ(after, before); break;
      case ViewIs::Fresh:
        ASSERT_NE(after, nullptr);
        // In these rows the panel was not loaded beforehand, so the earlier view is null.
        EXPECT_NE(after, before);
        break;
    }
    if (after) {
      EXPECT_EQ(after->GetStagebit()->ActiveInHierarchy(), row.active);
      EXPECT_EQ(after->Ctrl(), ctrl.get());
      // Shown views sit under the canvas; a view only created stays at the scene root.
      bool shownOnce = std::find(row.before.begin(), row.before.end(), kShow) != row.before.end() ||
                       std::string(row.request) == kShow;
      Vanto::Transform* parent = after->GetStagebit()->GetTransform()->Parent();
      EXPECT_EQ(parent == a.Canvas().GetStagebit()->GetTransform(), shownOnce);
    }
  }
}

TEST(KDUIManager, CanvasStacksByOrderWhateverTheRequestOrder) {
  // Must start in ascending order: next_permutation stops once the order wraps round, so only a
  // sorted start covers all six.
  std::array<int, 3> ids = {1, 2, 3};  // HUD 0, guide 5, win 10
  do {
    PanelApp a;
    a.Start();
    a.Register(1, "Panels/HUD", 0);
    a.Register(2, "Panels/Guide", 5);
    a.Register(3, "Panels/Win", 10);
    for (int id : ids) UIApp::Send(kShow, {id});
    std::vector<std::string> stack;
    Vanto::Transform* root = a.Canvas().GetStagebit()->GetTransform();
    // The order of the children is the stacking order, lowest first. It is read without stepping a
    // frame, so each show must have placed its view already.
    for (int i = 0; i < root->ChildCount(); ++i) stack.push_back(root->GetChild(i)->GetStagebit()->Name());
    EXPECT_EQ(stack, (std::vector<std::string>{"HUD", "Guide", "Win"})) << ids[0] << ids[1] << ids[2];
  } while (std::next_permutation(ids.begin(), ids.end()));
}

TEST(KDUIManager, ViewsRemovedFromTheCanvasAreNotRestackedAgain) {
  PanelApp a;
  a.Start();
  a.Register(1, "Panels/HUD", 0);
  a.Register(3, "Panels/Win", 10);
  // The higher panel is shown first, so showing the HUD has to restack a canvas that already holds
  // a view.
  UIApp::Send(kShow, {3});
  UIApp::Send(kShow, {1});
  ASSERT_EQ(a.Canvas().Views().size(), 2u);
  UIApp::Send(kDestroy, {3});
  EXPECT_EQ(a.Canvas().Views().size(), 1u);
  // A view the canvas never held is ignored.
  UIApp::Send(KDUIEvent::UIRemoveCanvas, {Vanto::Boxed(a.Canvas().GetStagebit())});
  EXPECT_EQ(a.Canvas().Views().size(), 1u);
}

TEST(KDUIManager, UserDataWaitsForTheNextShowOrADestroy) {
  PanelApp a;
  a.Start();
  auto ctrl = a.Register(4, "Panels/Win");
  UIApp::Send(KDUIEvent::UIUserData, {4, Vanto::Boxed("level 3")});
  a.t.Step(5);
  // Five frames pass with the panel not loaded, and the data is still waiting for it.
  EXPECT_EQ(ctrl->UserData(), Vanto::Boxed("level 3"));
  // Destroying a panel that is not loaded leaves the data alone.
  UIApp::Send(kDestroy, {4});
  EXPECT_EQ(ctrl->UserData(), Vanto::Boxed("level 3"));
  UIApp::Send(kShow, {4});
  EXPECT_EQ(ctrl->seenUserData, Vanto::Boxed("level 3"));
  UIApp::Send(kDestroy, {4});
  // This time the panel was loaded, so destroying it clears the data as well.
  EXPECT_TRUE(ctrl->UserData().IsNone());
}

TEST(KDUIManager, DestroyAllTouchesOnlyLoadedPanels) {
  PanelApp a;
  a.Start();
  auto hud = a.Register(1, "Panels/HUD");
  auto guide = a.Register(2, "Panels/Guide");
  auto win = a.Register(3, "Panels/Win");
  // Three states side by side: the HUD is shown, the win panel only created and the guide never
  // loaded. Only the guide must stay untouched.
  UIApp::Send(kShow, {1});
  UIApp::Send(kCreate, {3});
  for (auto* c : {hud.get(), guide.get(), win.get()}) c->hooks.clear();
  UIApp::Send(KDUIEvent::UIDestoryAll);
  EXPECT_EQ(hud->hooks, std::vector<std::string>{"destoryed"});
  EXPECT_TRUE(guide->hooks.empty());
  EXPECT_EQ(win->hooks, std::vector<std::string>{"destoryed"});
  // The hooks have run already, but the objects are looked up only after a frame, once their
  // destruction has taken effect.
  a.t.Step();
  EXPECT_EQ(Vanto::Stagebit::Find("HUD"), nullptr);
  EXPECT_EQ(Vanto::Stagebit::Find("Win"), nullptr);
}

TEST(KDUIManager, ASecondControllerForAnIdIsRejectedAndTheFirstStays) {
  PanelApp a;
  a.Start();
  auto first = a.Register(1, "Panels/HUD");
  // Made without the Register helper, so that the throw can come only from the manager's own call.
  auto second = std::make_shared<RecordingCtrl>(KDUIVo::Create(1, "Panels/Win", 0, false));
  EXPECT_THROW(KDUIMananger::SP().RegisterUICtrl(1, second), Vanto::KeyError);
  EXPECT_EQ(KDUIMananger::SP().GetUICtrl(1), first.get());
  // Shows that the refused registration changed nothing: the request still reaches the first
  // controller and loads its panel.
  UIApp::Send(kShow, {1});
  EXPECT_EQ(first->hooks, (std::vector<std::string>{"created", "showed"}));
  EXPECT_TRUE(second->hooks.empty());
  // Events for ids without a controller are ignored.
  UIApp::Send(kShow, {99});
  // The argument is text where an id is expected; it has to be ignored without throwing.
  UIApp::Send(kShow, {Vanto::Boxed("not an id")});
}

TEST(KDUIManager, RemovingAControllerDestroysItsView) {
  PanelApp a;
  a.Start();
  auto hud = a.Register(1, "Panels/HUD");
  UIApp::Send(kShow, {1});
  KDUIMananger::SP().RemoveUICtrl(1);
  EXPECT_EQ(hud->hooks.back(), "destoryed");
  EXPECT_EQ(KDUIMananger::SP().GetUICtrl(1), nullptr);
  // With the controller gone the request finds nobody, so the panel is not loaded again even
  // though its template still exists.
  UIApp::Send(kShow, {1});
  EXPECT_FALSE(hud->IsUILoaded());
}

TEST(KDUIManager, AMissingTemplateIsReportedAndLeavesThePanelNotLoaded) {
  PanelApp a;
  a.Start();
  // Empties the log first, so the messages found below come from this failed request and not from
  // the start of the app.
  Vanto::Debug::ClearCaptured();
  auto ctrl = a.Register(12, "Panels/Nowhere");
  UIApp::Send(kShow, {12});
  EXPECT_FALSE(ctrl->IsUILoaded());
  EXPECT_FALSE(ctrl->IsShow());
  EXPECT_TRUE(ctrl->hooks.empty());
  std::string log = capturedText();
  EXPECT_NE(log.find("UI 12"), std::string::npos) << log;
  EXPECT_NE(log.find("Panels/Nowhere"), std::string::npos) << log;
  // Once the template exists the same request succeeds.
  a.Write("Panels/Nowhere.template.json", panelTemplate("Late"));
  UIApp::Send(kShow, {12});
  EXPECT_TRUE(ctrl->IsUILoaded());
}

TEST(KDUIManager, LinkedViewPutsItsControllerOnScreenAndItsSceneUnloadResetsIt) {
  PanelApp a;
  a.Write("Scenes/Linked.scene.json", R"({"objects": [
    {"id": 1, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"id": 2, "name": "Bag", "transform": {"type": "RectTransform"},
     "components": [{"type": "KDUIBaseView"}, {"type": "KDUILink", "fields": {"UIID": 8}}]},
    {"id": 3, "name": "Stray", "components": [{"type": "KDUIBaseView"}, {"type": "KDUILink", "fields": {"UIID": 77}}]}]})");
  a.Start();
  // Registered before the scene loads, so the link finds a controller for id 8. Id 77 has none,
  // which has to be logged with the id and the object's name.
  auto bag = a.Register(8, "Panels/HUD");
  Vanto::Debug::ClearCaptured();
  a.Load("Linked");
  // The linked view counts as shown although only created has run; the showed hook belongs to show
  // requests. The view is the scene's "Bag", not one made from the HUD template.
  EXPECT_EQ(bag->hooks, std::vector<std::string>{"created"});
  EXPECT_TRUE(bag->IsShow());
  ASSERT_TRUE(bag->IsUILoaded());
  EXPECT_EQ(bag->View()->GetStagebit()->Name(), "Bag");
  std::string log = capturedText();
  EXPECT_NE(log.find("UI id 77"), std::string::npos) << log;
  EXPECT_NE(log.find("Stray"), std::string::npos) << log;

  a.Load("Main");
  // Leaving the scene takes the view with it, and the controller goes back to not loaded, so a
  // later show would load from its template.
  EXPECT_EQ(bag->hooks, (std::vector<std::string>{"created", "destoryed"}));
  EXPECT_FALSE(bag->IsUILoaded());
  EXPECT_FALSE(bag->IsShow());
}

// A panel already on screen from its template gives way to a scene's linked view of the same id:
// the old view goes, the linked one is the panel's from then on.
TEST(KDUIManager, ALinkedViewReplacesADifferentViewOfItsPanel) {
  PanelApp a;
  a.Write("Scenes/Linked.scene.json", R"({"objects": [
    {"id": 1, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"id": 2, "name": "Bag", "transform": {"type": "RectTransform"},
     "components": [{"type": "KDUIBaseView"}, {"type": "KDUILink", "fields": {"UIID": 8}}]}]})");
  a.Start();
  auto bag = a.Register(8, "Panels/HUD");
  UIApp::Send(kShow, {8});
  a.t.Step(2);
  ASSERT_TRUE(bag->IsUILoaded());
  // A Ref can be asked whether its object still exists, which a plain pointer could not tell once
  // the view is destroyed.
  Vanto::Ref<KDUIBaseView> old(bag->View());
  ASSERT_EQ(old->GetStagebit()->Name(), "HUD");
  bag->hooks.clear();

  a.Load("Linked");
  ASSERT_TRUE(bag->IsUILoaded());
  EXPECT_EQ(bag->View()->GetStagebit()->Name(), "Bag");
  // The old view is let go before the new one is taken on, so the controller never has two.
  EXPECT_EQ(bag->hooks, (std::vector<std::string>{"destoryed", "created"}));
  EXPECT_FALSE(old.Get()) << "the template's view is destroyed";
  EXPECT_EQ(Vanto::Stagebit::Find("HUD"), nullptr);
  EXPECT_TRUE(bag->CompareView(bag->View()));
}

TEST(KDUIManager, CanvasTakesEachScenesCameraOnTheUILayer) {
  PanelApp a;
  a.Start();
  Vanto::Canvas* canvas = a.Canvas().Canvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetRenderMode(), Vanto::RenderMode::ScreenSpaceCamera);
  Vanto::Camera* first = KDDirector::SP().MainCamera();
  EXPECT_EQ(a.Canvas().Camera(), first);
  EXPECT_EQ(canvas->SortingLayerName(), "KDUILayer");
  // Loading the scene again brings a new main camera. The canvas outlives the change and has to
  // switch to it rather than keep the old one.
  a.Load("Main");
  EXPECT_NE(KDDirector::SP().MainCamera(), first);
  EXPECT_EQ(a.Canvas().Camera(), KDDirector::SP().MainCamera());
  // The canvas and its panels survive the scene change.
  a.Register(1, "Panels/HUD");
  UIApp::Send(kShow, {1});
  a.Load("Main");
  EXPECT_NE(Vanto::Stagebit::Find("HUD"), nullptr);
}

// A UI layer the sorting layers do not know: the canvas still draws above everything, on
// "Default" at the highest order.
TEST(KDUIManager, WithoutItsLayerTheCanvasDrawsOnDefaultAboveEverything) {
  struct Restore {
    // The layer name is static and shared by the tests, so it has to be put back. As the guard is
    // declared before the app, it runs after the app is gone, and also when an ASSERT leaves the
    // test early.
    ~Restore() { KDUICanvas::SortingLayer = KDEngineConfig::KDUICanavsSortingLayer; }
  } restore;
  KDUICanvas::SortingLayer = "NoSuchLayer";
  PanelApp a;
  a.Start();
  Vanto::Canvas* canvas = a.Canvas().Canvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->SortingLayerName(), "Default");
  EXPECT_EQ(canvas->SortingOrder(), 32767) << "the highest order a canvas takes";
  a.Load("Main");  // the next scene's camera keeps it there
  EXPECT_EQ(canvas->SortingLayerName(), "Default");
}

TEST(KDLayoutSafeArea, TheRectangleIsTheSafePartOfItsParent) {
  struct Case {
    const char* name;
    Vanto::Rect safe;
    Vanto::Vector2 size;
    float centreY;  // of the rectangle in its parent, which is centred on 0
  };
  // 640 x 1136 matches the reference, so one UI unit is one pixel.
  const Case cases[] = {{"no insets", {0, 0, 640, 1136}, {640, 1136}, 0},
                        // 34 at the bottom, 88 at the top: the centre moves down by half the difference.
                        {"notch and home bar", {0, 34, 640, 1136 - 34 - 88}, {640, 1136 - 34 - 88}, (34.0f - 88.0f) / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIApp a;
    // Set before the app starts, so the safe area is in place when the scene's component first
    // reads it.
    a.t.platform().MutableDevice().safeArea = c.safe;
    a.Write("Scenes/Safe.scene.json", R"({"objects": [
      {"id": 1, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"id": 2, "name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
       "children": [{"id": 3, "name": "Safe", "transform": {"type": "RectTransform", "fields": {
         "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
         "components": [{"type": "KDLayoutSafeArea"}]}]}]})");
    a.Start("Safe");
    // The rectangle is anchored to all four edges with no extra size, so without the component it
    // would fill its parent.
    auto* rt = dynamic_cast<Vanto::RectTransform*>(Vanto::Stagebit::Find("Canvas/Safe")->GetTransform());
    ASSERT_NE(rt, nullptr);
    EXPECT_FLOAT_EQ(rt->Size().x, c.size.x);
    EXPECT_FLOAT_EQ(rt->Size().y, c.size.y);
    // Its edges are the safe area's, so nothing anchored to the top lies under a notch.
    EXPECT_FLOAT_EQ(rt->LocalPosition().y, c.centreY);
    // Measured down from the top edge: with the notch, 34 + 1014 - 1136 = -88. With no insets it
    // is 0.
    EXPECT_FLOAT_EQ(rt->OffsetMax().y, c.safe.yMax() - 1136);
    // Only the case without insets starts at 0; there the rectangle must match its parent exactly,
    // with no offset at either corner.
    if (c.safe.y == 0) {
      EXPECT_EQ(rt->OffsetMin(), (Vanto::Vector2{0, 0}));
      EXPECT_EQ(rt->OffsetMax(), (Vanto::Vector2{0, 0}));
    }
  }
}
