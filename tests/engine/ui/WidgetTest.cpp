// Widgets driven the way the pointer event system drives them: buttons, the slider's change
// event, the scroll view's elastic return and the post-layout step, graphics under a point,
// the graphic modifiers, and content that binds widgets to things that do not exist.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Errors.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/TestApp.h"

using namespace Vanto;
using VantoTest::MakeCanvas;
using VantoTest::MakeRect;

namespace {

// Screen pixel of a canvas point on the reference screen (scale 1, canvas centred).
Vector2 ScreenAt(float x, float y) { return {320 + x, 568 + y}; }

// Each call builds a fresh pointer whose press position equals its position, so a drag event made
// here holds no trace of where the drag started. The tests therefore call OnPointerDown or
// OnBeginDrag first, and the widget works from the start it took there.
UIPointer At(Vector2 p, PointerButton b = PointerButton::Left) {
  UIPointer e;
  e.position = p;
  e.pressPosition = p;
  e.button = b;
  return e;
}

// Receives both code and content bindings through its registered messages. Both handlers raise
// clicks, so that field counts calls of either kind, and last starts at -1, outside the slider's 0
// to 1, so a Volume that never ran shows up.
struct Counter : Component {
  int clicks = 0;
  float last = -1;
  Counter() {
    // These strings are what bindings look up, not the C++ method names: "Hit" appears in
    // m_OnClick and "Volume" in m_OnValueChanged. Renaming one here breaks the bindings that spell
    // it.
    RegisterMessage("Hit", &Counter::Hit);
    RegisterMessage("Volume", &Counter::Volume);
  }
  void Hit() { ++clicks; }
  void Volume(float v) {
    ++clicks;
    last = v;
  }
};
// The static object registers the type before any test runs. Its name is the one used for "type"
// and "component" in the JSON, and in the slider's binding made in code.
RegisterComponent<Counter> registerCounter("UITestCounter");

}  // namespace

// One click has to reach two separate listeners: the delegate added in code and the call bound in
// the template. Each refused click is checked against both counters, so a guard covering just one
// path would fail.
TEST(UIButton, ClickRaisesCodeEventAndContentCallsOnlyWhenInteractable) {
  VantoTest::TestApp t;
  // The ids are local to this template: the button's target {"ref": 2} is the counter component
  // declared beside it.
  t.content().Write("Btn.template.json", R"({"root": {"name": "Btn", "transform": {"type": "RectTransform"},
    "components": [{"type": "UITestCounter", "id": 2},
                   {"type": "Button", "id": 3, "fields": {"m_OnClick": [{"target": {"ref": 2}, "method": "Hit"}]}}]}})");
  Stagebit* s = Instantiate("Btn");
  auto* b = s->GetComponent<Button>();
  auto* counter = s->GetComponent<Counter>();
  int codeClicks = 0;
  auto h = Delegate<void()>::Lambda([&] { ++codeClicks; });
  b->onClick += h;

  // The handler is called directly, with no search for what lies under the pointer, so the
  // position passed does not matter.
  b->OnPointerClick(At({}));
  EXPECT_EQ(codeClicks, 1);
  EXPECT_EQ(counter->clicks, 1);
  b->OnPointerClick(At({}, PointerButton::Right));
  b->Interactable(false);
  b->OnPointerClick(At({}));
  // Interactable is restored before the button is disabled, so the last click is refused for being
  // disabled and for no other reason.
  b->Interactable(true);
  b->Enabled(false);
  b->OnPointerClick(At({}));
  EXPECT_EQ(codeClicks, 1) << "secondary button, not interactable and disabled all ignore the click";
  EXPECT_EQ(counter->clicks, 1);
}

// Each row puts one faulty component list into the same template and expects the load itself to
// throw, before any click or drag could use the binding.
TEST(UIContent, BrokenWidgetBindingsFailAtLoadNamingThePlace) {
  struct Row {
    const char* description;
    const char* components;
    const char* expect;  // a fragment of the error
  };
  const Row rows[] = {
      {"click bound to a message nobody has", R"([{"type": "UITestCounter", "id": 2},
          {"type": "Button", "fields": {"m_OnClick": [{"target": {"ref": 2}, "method": "Hitt"}]}}])",
       "m_OnClick call 0 (\"Hitt\")"},
      {"click bound to a component the target lacks", R"([{"type": "Button", "fields": {"m_OnClick":
          [{"target": {"ref": 1}, "component": "UITestCounter", "method": "Hit"}]}}])",
       "has no component UITestCounter"},
      {"click bound to an id not in the file", R"([{"type": "Button", "fields": {"m_OnClick": [{"target": {"ref": 9}, "method": "Hit"}]}}])",
       "unknown reference id 9"},
      {"scroll view without content", R"([{"type": "ScrollView", "fields": {"m_Vertical": true}}])", "needs m_Content"},
      {"slider handle that is not a rectangle", R"([{"type": "UITestCounter", "id": 2},
          {"type": "Slider", "fields": {"m_HandleRect": {"ref": 2}}}])",
       "m_HandleRect"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.description);
    // Every row gets its own app, so all rows can write the same file name and start from the same
    // state.
    VantoTest::TestApp t;
    // The root's id 1 is what the row with {"ref": 1} targets, and no id 9 exists for the row that
    // asks for it. The two closing braces end the root and then the document.
    t.content().Write("Broken.template.json", std::string(R"({"root": {"id": 1, "name": "Panel", "transform": {"type": "RectTransform"},
      "children": [{"name": "Plain"}], "components": )") + r.components + "}}");
    try {
      // Returning normally is the failure here. ADD_FAILURE does not stop the test, so the
      // remaining rows still run.
      Instantiate("Broken");
      ADD_FAILURE() << "loaded without an error";
    } catch (const FormatError& e) {
      // The message must hold both the row's fragment and the file name, so that a content author
      // can find the place from the error alone.
      EXPECT_NE(std::string(e.what()).find(r.expect), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Broken.template.json"), std::string::npos) << e.what();
    }
  }
}

// The first half sets values from code and the second uses the pointer. The list in seen runs
// through both, so the final comparison also proves that no step in between raised an extra event.
TEST(UISlider, RaisesValueChangedOnlyOnARealChange) {
  VantoTest::TestApp t;
  Canvas* canvas = MakeCanvas();
  // Centred and 200 wide, the track runs from -100 to 100 in canvas units, so a value is (x + 100)
  // / 200.
  RectTransform* track = MakeRect(canvas->GetTransform(), "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 20});
  // Stretched anchors with zero size make the area exactly as wide as the track. The handle inside
  // has zero width between its anchors and a size of 20, so it is centred on the value's point.
  RectTransform* area = MakeRect(track, "Handle Area", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  RectTransform* handle = MakeRect(area, "Handle", {0, 0}, {0, 1}, {0.5f, 0.5f}, {}, {20, 0});
  auto* slider = track->GetStagebit()->AddComponent<Slider>();
  slider->m_HandleRect = handle;
  auto* counter = track->GetStagebit()->AddComponent<Counter>();
  // This binding is resolved by component and message name, unlike the delegate below.
  // Counter::last shows that the slider's current value is passed on to it.
  slider->m_OnValueChanged.Add({counter->GetStagebit(), "UITestCounter", "Volume", {}});
  std::vector<float> seen;
  auto h = Delegate<void(float)>::Lambda([&](float v) { seen.push_back(v); });
  slider->onValueChanged += h;

  // Of these five calls two notify: 0.5 and the clamped 1. The repeated 0.5 is no change, and
  // neither is the 1 after the clamp, because the comparison is with the stored value and not with
  // the 3 asked for.
  slider->Value(0.5f);
  slider->Value(0.5f);
  slider->Value(3);  // clamped to 1
  slider->Value(1);
  slider->SetValueWithoutNotify(0.25f);
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1}));
  EXPECT_EQ(counter->clicks, 2);
  // Still 1 although the slider now stands at 0.25, since the silent change reached neither
  // listener.
  EXPECT_EQ(counter->last, 1);
  EXPECT_NEAR(handle->AnchorMin().x, 0.25f, 1e-6f) << "the handle follows a silent change too";

  // Pressing on the track jumps there; dragging moves on; a press on the handle keeps the grab.
  slider->OnPointerDown(At(ScreenAt(50, 0)));  // 3/4 along the 200-wide track
  EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f);
  // The pointer is at the track's left end, (-100 + 100) / 200 = 0. The earlier press moved the
  // handle under the pointer, so no offset is left to apply.
  slider->OnDrag(At(ScreenAt(-100, 0)));
  EXPECT_NEAR(slider->Value(), 0, 1e-4f);
  // At value 0 the handle covers -110 to -90, so this press lands on it, 5 right of its centre.
  // The slider keeps that offset instead of jumping to 0.025.
  slider->OnPointerDown(At(ScreenAt(-95, 0)));  // inside the handle at 0, off its centre
  EXPECT_NEAR(slider->Value(), 0, 1e-4f);
  // The kept offset of 5 is taken off: (5 - 5 + 100) / 200 = 0.5. Without it the value would be
  // 0.525 and the handle would jump under the finger.
  slider->OnDrag(At(ScreenAt(5, 0)));
  EXPECT_NEAR(slider->Value(), 0.5f, 1e-4f);
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 0.75f, 0, 0.5f})) << "the press on the handle changed nothing";
}

TEST(UIScrollView, ElasticContentSpringsBackToTheEdgeAfterADrag) {
  VantoTest::TestApp t;
  Canvas* canvas = MakeCanvas();
  RectTransform* view = MakeRect(canvas->GetTransform(), "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 400});
  // Anchored and pivoted at the top edge, the content is 1000 high in a view of 400, which leaves
  // 600 of travel: y = 0 shows the top and y = 600 the bottom.
  RectTransform* content = MakeRect(view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 1000});
  auto* sv = view->GetStagebit()->AddComponent<ScrollView>();
  sv->Content(content);
  // With one axis off, the drags below can move the content in y only.
  sv->Horizontal(false);
  t.Step();
  EXPECT_NEAR(sv->VerticalNormalizedPosition(), 1, 1e-4f) << "starts showing the top";

  // Pull the top edge down by 200 pixels: the content follows with resistance.
  sv->OnBeginDrag(At(ScreenAt(0, 0)));
  sv->OnDrag(At(ScreenAt(0, -200)));
  float pulled = content->AnchoredPosition().y;
  EXPECT_LT(pulled, 0);
  EXPECT_GT(pulled, -200) << "rubber band: less than the pointer moved";
  // While the drag lasts the content may stay past its edge. Releasing it lets the following
  // frames pull it back.
  sv->OnEndDrag(At(ScreenAt(0, -200)));
  t.Step(30);
  EXPECT_NEAR(content->AnchoredPosition().y, 0, 0.5f);
  // The comparison is exact: the spring must come to rest and not just creep ever closer to the
  // edge.
  EXPECT_EQ(sv->Velocity(), Vector2(0, 0));

  // Inside the limits the content keeps its place after a slow drag.
  float start = content->AnchoredPosition().y;
  sv->OnBeginDrag(At(ScreenAt(0, 0)));
  // Moving up by 300 stays within the 0 to 600 range, so the content follows one to one, without
  // the resistance seen above.
  sv->OnDrag(At(ScreenAt(0, 300)));
  sv->OnEndDrag(At(ScreenAt(0, 300)));
  // Drops the speed gained from the drag. Otherwise the content could glide on during the next ten
  // frames and miss start + 300.
  sv->StopMovement();
  t.Step(10);
  EXPECT_NEAR(content->AnchoredPosition().y, start + 300, 0.01f);
  // The normalized position counts from the bottom: with start near 0 this is 1 - 300 / 600 = 0.5.
  EXPECT_NEAR(sv->VerticalNormalizedPosition(), 1 - (start + 300) / 600.0f, 1e-4f);
  sv->VerticalNormalizedPosition(0);
  EXPECT_NEAR(content->AnchoredPosition().y, 600, 0.01f);
}

// A pager needs the final places of its pages, so its own step has to come after the layout group
// on the content has run in the same frame.
TEST(UIScrollView, PostLayoutStepSeesTheLayoutOfTheContent) {
  struct Pager : ScrollView {
    std::vector<Vector2> atPostLayout;
    void Rebuild(LayoutStep step) override {
      // Other steps are ignored and the base version is not called, so this view does no scrolling
      // work of its own; it only records positions.
      if (step != LayoutStep::PostLayout) return;
      RectTransform* c = Content();
      // The cast is unchecked and relies on every child of the content being a RectTransform, as
      // MakeRect guarantees here.
      for (int i = 0; i < c->ChildCount(); ++i) atPostLayout.push_back(static_cast<RectTransform*>(c->GetChild(i))->AnchoredPosition());
    }
  };
  VantoTest::TestApp t;
  Canvas* canvas = MakeCanvas();
  RectTransform* view = MakeRect(canvas->GetTransform(), "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 400});
  RectTransform* content = MakeRect(view, "Content", {0, 0}, {0, 1}, {0, 0.5f}, {}, {900, 0});
  auto* row = content->GetStagebit()->AddComponent<HorizontalLayoutGroup>();
  // The pages are created with zero size, so the group has to set both their width and height for
  // the positions below to come out.
  row->m_ChildControlWidth = row->m_ChildControlHeight = true;
  for (int i = 0; i < 3; ++i) MakeRect(content, "Page", {}, {}, {0.5f, 0.5f}, {}, {});
  auto* pager = view->GetStagebit()->AddComponent<Pager>();
  pager->Content(content);
  t.Step();
  // Exactly three entries also means that the step ran once in the frame; a second pass would have
  // added three more.
  ASSERT_EQ(pager->atPostLayout.size(), 3u);
  // Each page gets 900 / 3 = 300 of the width, so the third is centred at 600 + 150 = 750. Half
  // the 400 height, measured down from the top, gives -200.
  EXPECT_EQ(pager->atPostLayout[2], Vector2(750, -200)) << "pages already placed by the group";
}

// Draw order within a canvas is parent, then its children, then the next sibling, and hits are
// listed in reverse of that. Sorting order between canvases outranks it.
TEST(UIGraphics, HitsComeTopMostFirstBySiblingOrderAndCanvasSorting) {
  VantoTest::TestApp t;
  Canvas* low = MakeCanvas();
  Canvas* high = MakeCanvas();
  high->SortingOrder(5);
  // All images start on the same 100 by 100 square in the centre, so order alone decides which
  // comes first.
  auto image = [](Transform* parent, const char* name) {
    RectTransform* rt = MakeRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100});
    return rt->GetStagebit()->AddComponent<Image>();
  };
  Image* back = image(low->GetTransform(), "Back");
  Image* front = image(low->GetTransform(), "Front");
  Image* child = image(back->GetTransform(), "BackChild");
  Image* glass = image(high->GetTransform(), "Glass");
  // Glass lies over the centre on the higher canvas, yet must be missing from the hits there.
  glass->RaycastTarget(false);
  Image* popup = image(high->GetTransform(), "Popup");
  // Moves the popup to cover 150 to 250 in x, clear of the centre, so each of the two points meets
  // its own set of images.
  popup->GetTransform()->LocalPosition({200, 0, 0});
  UISystem* ui = UISystem::Current();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->GraphicsAt(ScreenAt(0, 0)), (std::vector<Graphic*>{front, child, back}));
  EXPECT_EQ(ui->GraphicsAt(ScreenAt(200, 0)), (std::vector<Graphic*>{popup}));

  // The raycaster reports the same order to the event system, with the canvas's sorting.
  auto* raycaster = low->GetStagebit()->AddComponent<GraphicRaycaster>();
  PointerEventData e(nullptr);
  e.position = ScreenAt(0, 0);
  std::vector<RaycastResult> hits;
  raycaster->Raycast(e, hits);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].GetStagebit(), front->GetStagebit());
  // Results carry a depth that falls from the topmost hit down, which lets a caller sort them
  // without knowing the hierarchy.
  EXPECT_GT(hits[0].depth, hits[1].depth);
  EXPECT_EQ(raycaster->Priority(), BaseRaycaster::UiPriority);
  // Front is now drawn first, then Back, then BackChild, so the child becomes the topmost.
  front->GetTransform()->SetAsFirstSibling();
  EXPECT_EQ(ui->GraphicsAt(ScreenAt(0, 0)).front(), child);
  high->SortingOrder(-1);
  popup->GetTransform()->LocalPosition({0, 0, 0});
  EXPECT_EQ(ui->GraphicsAt(ScreenAt(0, 0)).back(), popup) << "a canvas sorted below is hit last";
}

// Drawing is skipped at an alpha of exactly 0, while 0.01 still draws. Hit testing ignores alpha
// altogether.
TEST(UIGraphics, AClearImageIsNotDrawnButStillTakesHits) {
  VantoTest::TestApp t;
  Canvas* canvas = MakeCanvas();
  struct Case {
    const char* name;
    float alpha;
    bool drawn;
  } cases[] = {{"clear", 0, false}, {"nearly clear", 0.01f, true}, {"solid", 1, true}};
  for (const Case& c : cases) {
    RectTransform* rt = MakeRect(canvas->GetTransform(), c.name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {600, 800});
    rt->GetStagebit()->AddComponent<Image>()->SetColor({1, 1, 1, c.alpha});
  }
  // One frame is stepped before the recorded calls are counted, and each drawn image adds one
  // quad.
  t.Step();
  auto* rec = t.app().GetSystem<RenderSystem>()->Recorder();
  ASSERT_TRUE(rec);
  int quads = 0, want = 0;
  for (auto& call : rec->calls) quads += call.kind == NullRenderDevice::Call::Quad;
  // The expected number comes from the table, here 0 + 1 + 1 = 2, so a new case needs no other
  // edit.
  for (const Case& c : cases) want += c.drawn;
  EXPECT_EQ(quads, want);
  // An invisible hit area, as a pager's: hits find it.
  EXPECT_EQ(UISystem::Current()->GraphicsAt(ScreenAt(0, 0)).size(), 3u);
}

// The two counters show which half of a graphic was rebuilt: a mesh change must not ask for the
// material again.
TEST(UIGraphics, ModifiersSeeEachRebuildOfMeshAndMaterial) {
  struct Flip : Component, MeshModifier {
    int meshes = 0;
    // Gets the finished triangle list and edits it in place; what it leaves there is what the
    // graphic stores.
    void ModifyMesh(std::vector<UIVertex>& tris) override {
      ++meshes;
      for (auto& v : tris) v.position.x = -v.position.x;
    }
  };
  struct Tint : Component, MaterialModifier {
    int materials = 0;
    // Hands back the same material, since just the number of requests matters here.
    std::shared_ptr<Material> GetModifiedMaterial(std::shared_ptr<Material> m) override {
      ++materials;
      return m;
    }
  };
  VantoTest::TestApp t;
  Canvas* canvas = MakeCanvas();
  // The pivot at the lower left puts the mesh at x from 0 to 40, so the flip yields 0 to -40 and a
  // skipped modifier is plain to see.
  RectTransform* rt = MakeRect(canvas->GetTransform(), "Img", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {}, {40, 20});
  auto* img = rt->GetStagebit()->AddComponent<Image>();
  auto* flip = rt->GetStagebit()->AddComponent<Flip>();
  auto* tint = rt->GetStagebit()->AddComponent<Tint>();
  // The second frame changes nothing, so both counters have to stay at 1.
  t.Step(2);
  EXPECT_EQ(flip->meshes, 1);
  EXPECT_EQ(tint->materials, 1);
  ASSERT_EQ(img->Triangles().size(), 6u);
  EXPECT_EQ(img->Triangles()[2].position.x, -40) << "the modified list is what is kept";
  img->SetColor({1, 0, 0, 1});
  rt->SizeDelta({50, 20});
  t.Step();
  EXPECT_EQ(flip->meshes, 2) << "two changes in a frame, one rebuild";
  EXPECT_EQ(tint->materials, 1);
  img->SetMaterialDirty();
  t.Step();
  EXPECT_EQ(tint->materials, 2);
}

// Runs the real scene on a tall screen to check that content, layout and a binding between two
// widgets work together.
TEST(UIGallery, GallerySceneLoadsLaysOutAndItsButtonDrivesTheSlider) {
  VantoTest::TestAppOptions o;
  o.useGameContent = true;
  o.screenWidth = 1080;
  o.screenHeight = 2340;
  VantoTest::TestApp t(o);
  SceneManager::LoadScene("UIGallery");
  t.Step(2);
  Stagebit* panel = Stagebit::Find("Canvas/Panel");
  ASSERT_NE(panel, nullptr);
  auto* slider = Stagebit::Find("Canvas/Panel/Slider")->GetComponent<Slider>();
  auto* button = Stagebit::Find("Canvas/Panel/Button")->GetComponent<Button>();
  ASSERT_TRUE(slider && button);
  // Starts away from 0.5 so that the value read after the click can only come from the button's
  // binding.
  slider->Value(0.9f);
  button->OnPointerClick(At({}));
  EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
  // The panel is inset by 40 at the sides on a canvas 640 wide, whatever the screen.
  EXPECT_NEAR(static_cast<RectTransform*>(panel->GetTransform())->Size().x, 560, 0.01f);
  auto* cardB = static_cast<RectTransform*>(Stagebit::Find("Canvas/Panel/Scroll View/Content/Card B")->GetTransform());
  // The sum is 227: an inset of 16, a card of 130, a gap of 16, and 65 to the middle of the second
  // card.
  EXPECT_NEAR(cardB->AnchoredPosition().x, 16 + 130 + 16 + 65, 0.01f) << "laid out by the content's row";
}
