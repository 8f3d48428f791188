/*
 * Drives pointer input from simulated fingers to handler calls. A test places fingers on the
 * platform and steps a frame; the touch module then raycasts through the event system, which
 * merges and sorts the hits of the active raycasters, and the chosen object's handlers write
 * "Object:event" into a log that the test compares. Handlers reach that log through the global
 * g_log, which the fixture sets before the test body and clears after it. Other tests skip the
 * fingers and call the event system, the dispatch functions or the event data directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Stagebit.h"
#include "engine/events/EventHandlers.h"
#include "engine/events/EventSystem.h"
#include "engine/events/Raycaster.h"
#include "engine/events/TouchInputModule.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

// Borrowed pointer to the running fixture's log. While it is null, Log drops the entry instead of
// failing.
std::vector<std::string>* g_log = nullptr;
void Log(const Component* c, const std::string& what) {
  if (g_log) g_log->push_back(c->GetStagebit()->Name() + ":" + what);
}

struct PressLog : Component, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler, IPointerUpHandler,
                  IPointerClickHandler {
  void OnPointerEnter(PointerEventData&) override { Log(this, "enter"); }
  void OnPointerExit(PointerEventData&) override { Log(this, "exit"); }
  void OnPointerDown(PointerEventData&) override { Log(this, "down"); }
  void OnPointerUp(PointerEventData&) override { Log(this, "up"); }
  // The count is part of the entry, so a second quick tap reads "click2" and the tests can check
  // how taps are grouped.
  void OnPointerClick(PointerEventData& e) override { Log(this, "click" + std::to_string(e.clickCount)); }
};

struct DragLog : Component, IInitializePotentialDragHandler, IBeginDragHandler, IDragHandler, IEndDragHandler,
                 IDropHandler {
  void OnInitializePotentialDrag(PointerEventData&) override { Log(this, "potential"); }
  void OnBeginDrag(PointerEventData&) override { Log(this, "begin"); }
  void OnDrag(PointerEventData&) override { Log(this, "drag"); }
  void OnEndDrag(PointerEventData&) override { Log(this, "end"); }
  // Names the dragged object, which the sender must have set: pointerDrag is read here without a
  // null check.
  void OnDrop(PointerEventData& e) override { Log(this, "drop from " + e.pointerDrag->Name()); }
};

// Vetoes hits on its object unless valid; the physics raycaster below asks it.
struct HitVeto : Component {
  bool valid = false;
};

// Adds a per-object filter to the physics raycaster. One valid HitVeto is enough to keep a hit; it
// is dropped only when the object has some and none is valid.
struct VetoRaycaster : Physics2DRaycaster {
  bool FilterHit(const RaycastResult& hit) override {
    auto vetoes = hit.GetStagebit()->GetComponents<HitVeto>();
    // Objects without a HitVeto must pass here, since the loop below would otherwise fall through
    // to false and reject them.
    if (vetoes.empty()) return true;
    for (HitVeto* v : vetoes)
      if (v->valid) return true;
    return false;
  }
};

// A camera of half-height 5 over a 640 x 1136 screen, its raycaster, and an event system with
// the touch module; objects are 1 x 1 boxes placed in world units.
class PointerScene : public ::testing::Test {
protected:
  void SetUp() override {
    t.platform().MutableDevice().touchSupported = true;
    Stagebit* cam = Stagebit::Create("Camera");
    cam->Tag("MainCamera");
    // Ten units back along z, so that objects near z = 0 lie in front of the camera and a smaller
    // z means nearer to it.
    cam->GetTransform()->Position({0, 0, -10});
    camera = cam->AddComponent<Camera>();
    raycaster = cam->AddComponent<VetoRaycaster>();
    Stagebit* es = Stagebit::Create("EventSystem");
    system = es->AddComponent<EventSystem>();
    module = es->AddComponent<TouchInputModule>();
    // From here on handler calls are recorded. The log is a member of the fixture, so the pointer
    // is good only as long as the fixture lives.
    g_log = &log;
  }
  // Members are destroyed in reverse order, so log goes before the app. Without this reset, a
  // handler called during the app's shutdown would write to a destroyed vector.
  void TearDown() override { g_log = nullptr; }

  // Creates a box that the raycaster can hit. The position is set after parenting and is in world
  // units, so a child lands at pos wherever its parent stands.
  Stagebit* Thing(const char* name, Vector3 pos, Transform* parent = nullptr) {
    Stagebit* s = Stagebit::Create(name, parent);
    s->GetTransform()->Position(pos);
    s->AddComponent<BoxCollider2D>();
    return s;
  }
  // Turns a world place into the pixel position a finger needs. With a half-height of 5 units over
  // 1136 pixels, one unit is 113.6 pixels.
  Vector2 Screen(Vector3 world) const { return camera->WorldToScreenPoint(world).XY(); }
  std::string Joined() const {
    std::string out;
    for (auto& l : log) out += (out.empty() ? "" : ", ") + l;
    return out;
  }

  // Declared first so that it is built before and destroyed after the other members. The raw
  // pointers below refer to components made in SetUp and are not deleted by the fixture.
  VantoTest::TestApp t;
  Camera* camera = nullptr;
  VetoRaycaster* raycaster = nullptr;
  EventSystem* system = nullptr;
  TouchInputModule* module = nullptr;
  std::vector<std::string> log;
};

struct Gesture {
  const char* what;
  // One frame each: 'd' puts the finger down at a place, 'm' moves it there, 'u' lifts it,
  // 'w' waits. Places: B(utton), S(ource), T(arget), N(othing); "+n" adds n pixels to x.
  std::vector<std::pair<char, std::string>> frames;
  std::string expected;
};

// Plays each gesture in one shared scene with finger 0. Every gesture has to end with a lift, or
// the finger would still be down when the next case starts.
TEST_F(PointerScene, TouchGesturesSendPressClickDragAndDropEvents) {
  Stagebit* button = Thing("Button", {-1.5f, 3, 0});
  button->AddComponent<PressLog>();
  Thing("Source", {0, 0, 0})->AddComponent<DragLog>();
  Thing("Target", {0, -3, 0})->AddComponent<DragLog>();
  auto place = [&](const std::string& p) {
    // A letter other than B, S or T gives the empty spot at (2, -4), which is on the screen but
    // outside all three boxes.
    Vector3 w = p[0] == 'B' ? Vector3(-1.5f, 3, 0) : p[0] == 'S' ? Vector3(0, 0, 0) : p[0] == 'T' ? Vector3(0, -3, 0) : Vector3(2, -4, 0);
    Vector2 s = Screen(w);
    // The text after the letter is parsed with its sign, so "S+10" is 10 pixels right of Source's
    // centre. That stays on Source, whose box reaches about 57 pixels to each side.
    if (p.size() > 1) s.x += std::stof(p.substr(1));
    return s;
  };

  // The expected strings fix the order of events as well as their presence. Leaving the button
  // sends exit before up and suppresses the click. The move that reaches 10 pixels sends both
  // begin and drag in its frame, while 9 pixels sends neither. On release, the target's drop comes
  // before the source's end.
  const Gesture cases[] = {
      {"a tap clicks", {{'d', "B"}, {'u', ""}}, "Button:enter, Button:down, Button:up, Button:click1, Button:exit"},
      {"a release elsewhere does not click",
       {{'d', "B"}, {'m', "N"}, {'u', ""}},
       "Button:enter, Button:down, Button:exit, Button:up"},
      {"two quick taps count two clicks",
       {{'d', "B"}, {'u', ""}, {'d', "B"}, {'u', ""}},
       "Button:enter, Button:down, Button:up, Button:click1, Button:exit, "
       "Button:enter, Button:down, Button:up, Button:click2, Button:exit"},
      {"a move under the threshold does not begin a drag",
       {{'d', "S"}, {'m', "S+9"}, {'u', ""}},
       "Source:potential"},
      {"a drag past the threshold drops on the target and ends",
       {{'d', "S"}, {'m', "S+10"}, {'m', "T"}, {'u', ""}},
       "Source:potential, Source:begin, Source:drag, Source:drag, Target:drop from Source, Source:end"},
      {"a drag released over nothing only ends",
       {{'d', "S"}, {'m', "S+30"}, {'m', "N"}, {'u', ""}},
       "Source:potential, Source:begin, Source:drag, Source:drag, Source:end"},
  };
  for (const Gesture& g : cases) {
    log.clear();
    t.Step(20);  // well apart from the previous case's taps
    for (auto& [op, where] : g.frames) {
      if (op == 'd') t.platform().TouchDown(0, place(where));
      if (op == 'm') t.platform().TouchMove(0, place(where));
      if (op == 'u') t.platform().TouchUp(0);
      t.Step();
    }
    EXPECT_EQ(Joined(), g.expected) << g.what;
  }
}

// Checks that the click count grows only for taps close in time. Both rounds tap the same object
// with the same finger, so the pause is the only difference.
TEST_F(PointerScene, ALateTapCountsOneClickAgain) {
  Thing("Button", {0, 0, 0})->AddComponent<PressLog>();
  for (int waitFrames : {1, 30}) {  // 60 frames a second: about 0.05 s and 0.53 s between taps
    log.clear();
    t.platform().TouchDown(0, Screen({0, 0, 0}));
    t.Step();
    t.platform().TouchUp(0);
    t.Step(waitFrames);
    t.platform().TouchDown(0, Screen({0, 0, 0}));
    t.Step();
    t.platform().TouchUp(0);
    // Puts two thirds of a second between the rounds, longer than the pause that resets the count,
    // so the next round does not continue this one's clicks.
    t.Step(40);
    ASSERT_EQ(log.size(), 10u) << Joined();
    // Each tap logs enter, down, up, click and exit. The second tap fills entries 5 to 9, which
    // puts its click at index 8.
    EXPECT_EQ(log[8], waitFrames == 1 ? "Button:click2" : "Button:click1") << Joined();
  }
}

TEST_F(PointerScene, DispatchUpTheHierarchyFindsTheParentsHandler) {
  // At (5, 5) the parent's own box is beyond the right edge of the screen, which lies about 2.8
  // units from the centre, so the tap below can only hit the child.
  Stagebit* parent = Thing("Parent", {5, 5, 0});
  parent->AddComponent<PressLog>();
  Stagebit* child = Thing("Child", {0, 0, 0}, parent->GetTransform());
  PointerEventData e(system);

  // Execute tries only the object it is given, and the child has no handler. ExecuteHierarchy
  // climbs from the child and returns the object that handled the event, or here the parent.
  EXPECT_FALSE(EventDispatch::Execute<IPointerDownHandler>(child, e));
  EXPECT_EQ(EventDispatch::ExecuteHierarchy<IPointerDownHandler>(child, e), parent);
  EXPECT_EQ(EventDispatch::GetEventHandler<IPointerClickHandler>(child), parent);
  // The parent's PressLog does not implement IDropHandler, so the climb runs out of ancestors and
  // gives null.
  EXPECT_EQ(EventDispatch::GetEventHandler<IDropHandler>(child), nullptr);
  EXPECT_EQ(Joined(), "Parent:down") << "find-handler sends nothing";

  parent->GetComponent<PressLog>()->Enabled(false);
  EXPECT_EQ(EventDispatch::GetEventHandler<IPointerClickHandler>(child), nullptr) << "disabled handlers do not count";
  parent->GetComponent<PressLog>()->Enabled(true);

  // A tap on the child reaches the parent; the parent is entered as the child's ancestor.
  log.clear();
  // Finger 3 rather than 0, so the module has to track pointers by their id.
  t.platform().TouchDown(3, Screen({0, 0, 0}));
  t.Step();
  t.platform().TouchUp(3);
  t.Step();
  EXPECT_EQ(Joined(), "Parent:enter, Parent:down, Parent:up, Parent:click1, Parent:exit");
}

TEST_F(PointerScene, RaycastFilterDropsVetoedHitsAndLetsTheOneBeneathThrough) {
  Stagebit* top = Thing("Top", {0, 0, -1});  // nearer to the camera
  Thing("Bottom", {0, 0, 0});
  struct Case {
    const char* what;
    std::vector<bool> vetoes;  // filters on Top
    int limit;
    std::string expected;      // hit objects, best first
  } cases[] = {
      {"no filter", {}, 0, "Top Bottom"},
      {"only filter says no", {false}, 0, "Bottom"},
      {"one of two filters says yes", {false, true}, 0, "Top Bottom"},
      {"intersection limit", {}, 1, "Top"},
  };
  for (const Case& c : cases) {
    // Removed at once, so that the filters of the previous case cannot take part in this case's
    // raycast.
    for (HitVeto* v : top->GetComponents<HitVeto>()) Object::DestroyImmediate(v);
    for (bool valid : c.vetoes) top->AddComponent<HitVeto>()->valid = valid;
    // Zero means no limit, as the first case shows by getting both objects; a limit of 1 keeps the
    // nearest.
    raycaster->MaxRayIntersections(c.limit);
    PointerEventData e(system);
    e.position = Screen({0, 0, 0});
    std::vector<RaycastResult> hits;
    system->RaycastAll(e, hits);
    std::string got;
    for (auto& h : hits) got += (got.empty() ? "" : " ") + h.GetStagebit()->Name();
    EXPECT_EQ(got, c.expected) << c.what;
  }

  // Through the module: the vetoed top lets the tap reach the bottom's handler.
  raycaster->MaxRayIntersections(0);
  // The last case left Top without filters, so this is its only one and it rejects the hit.
  top->AddComponent<HitVeto>()->valid = false;
  Stagebit::Find("Bottom")->AddComponent<PressLog>();
  // Top gets a handler too, so a tap that reached it by mistake would show up in the log.
  top->AddComponent<PressLog>();
  log.clear();
  t.platform().TouchDown(0, Screen({0, 0, 0}));
  t.Step();
  t.platform().TouchUp(0);
  t.Step();
  EXPECT_EQ(Joined(), "Bottom:enter, Bottom:down, Bottom:up, Bottom:click1, Bottom:exit");
}

// A UI raycaster stand-in: one hit on its object wherever the pointer is.
struct FakeUiRaycaster : BaseRaycaster {
  // Appends to the list without clearing it, because the same list may already hold hits from
  // other raycasters.
  void Raycast(PointerEventData& e, std::vector<RaycastResult>& out) override {
    RaycastResult r;
    r.stagebit = GetStagebit();
    r.module = this;
    r.distance = 100;  // farther than any scene hit: priority decides, not distance
    r.screenPosition = e.position;
    out.push_back(r);
  }
  Camera* EventCamera() const override { return nullptr; }
  int Priority() const override { return UiPriority; }
};

// Without a lookup the hit objects' renderers decide: what is drawn on top is hit first, whatever
// the distance; an object without a renderer sorts as layer 0, order 0.
TEST_F(PointerScene, HitsSortAsTheirSpritesAreDrawn) {
  // The layer applies to Key alone. Key is always nearer the camera, so the first case, where Mat
  // wins with order 3 against 2, shows that distance comes after the drawing order.
  struct Case {
    int matOrder, keyOrder;
    const char* layer;
    const char* first;
  } cases[] = {
      {3, 2, "Default", "Mat"},
      {1, 2, "Default", "Key"},
      {5, 0, "KDUILayer", "Key"},  // a higher layer wins over any order
  };
  for (const Case& c : cases) {
    Stagebit* key = Thing("Key", {0, 0, -1});  // nearer the camera
    Stagebit* mat = Thing("Mat", {0, 0, 1});
    key->AddComponent<SpriteRenderer>()->sortingOrder(c.keyOrder);
    key->GetComponent<SpriteRenderer>()->sortingLayerName(c.layer);
    mat->AddComponent<SpriteRenderer>()->sortingOrder(c.matOrder);
    // Has no renderer and lies between the two. The check for three hits shows that such an object
    // is still reported.
    Thing("Bare", {0, 0, 0});
    PointerEventData e(system);
    e.position = Screen({0, 0, 0});
    std::vector<RaycastResult> hits;
    system->RaycastAll(e, hits);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].GetStagebit()->Name(), c.first) << c.matOrder << " " << c.keyOrder << " " << c.layer;
    // Destroyed at once because the next case creates objects with the same names at the same
    // places; leftovers would add hits and confuse the lookup by name.
    for (const char* n : {"Key", "Mat", "Bare"}) Object::DestroyImmediate(Stagebit::Find(n));
  }
}

TEST_F(PointerScene, MergedHitsPutUiFirstThenSortingLayerOrderAndDistance) {
  Thing("Near", {0, 0, -2});
  Thing("Far", {0, 0, 2});
  Stagebit* ui = Stagebit::Create("Panel");
  ui->AddComponent<FakeUiRaycaster>();
  // The lookup is static, so it applies to every physics raycaster until it is reset below. It
  // sets an order for Far only and leaves the incoming value for the others.
  Physics2DRaycaster::SetSortingLookup([](const Stagebit* s, int& layer, int& order) {
    if (s->Name() == "Far") order = 5;  // drawn over Near despite being farther
    layer = 0;
    return true;
  });
  PointerEventData e(system);
  e.position = Screen({0, 0, 0});
  std::vector<RaycastResult> hits;
  system->RaycastAll(e, hits);
  // Has to be reset here, or the lookup would also decide the second raycast and the order in
  // later tests.
  Physics2DRaycaster::SetSortingLookup(nullptr);
  std::string got;
  for (auto& h : hits) got += (got.empty() ? "" : " ") + h.GetStagebit()->Name();
  EXPECT_EQ(got, "Panel Far Near");

  // Reuses the filled list on purpose: three names are expected again, not six, so RaycastAll must
  // replace what the list held. Near is 8 units from the camera and Far 12, which now settles
  // their order.
  system->RaycastAll(e, hits);
  got.clear();
  for (auto& h : hits) got += (got.empty() ? "" : " ") + h.GetStagebit()->Name();
  EXPECT_EQ(got, "Panel Near Far") << "without sorting, the nearer scene hit comes first";
}

// Hands out a fixed list of hits, each marked as its own.
struct ListRaycaster : BaseRaycaster {
  std::vector<RaycastResult> hits;
  Camera* camera = nullptr;
  int priority = 0;
  void Raycast(PointerEventData&, std::vector<RaycastResult>& out) override {
    // Works on copies, so the stored hits stay as they were and each call gives the same list. The
    // test below relies on this when it collects the hits a second time.
    for (RaycastResult r : hits) {
      r.module = this;
      out.push_back(r);
    }
  }
  Camera* EventCamera() const override { return camera; }
  int Priority() const override { return priority; }
};

// Compares the event system's merged list with a plain stable sort of the same hits under its own
// comparer, so that ties must keep the order in which they were collected.
TEST_F(PointerScene, MergedHitsKeepThePairwiseOrderWithManyTies) {
  // Takes the fixture's raycaster out, leaving only the generated hits.
  raycaster->Enabled(false);
  Stagebit* deep = Stagebit::Create("DeepCamera");
  Camera* deepCamera = deep->AddComponent<Camera>();
  deepCamera->Depth(3);
  struct Source {
    const char* name;
    Camera* camera;
    int priority;
  } sources[] = {{"SceneA", camera, 0}, {"SceneB", deepCamera, 0}, {"Ui", nullptr, BaseRaycaster::UiPriority}, {"SceneC", camera, 0}};
  // A fixed seed makes the generated hits the same on every run, so a failure can be repeated.
  std::uint32_t seed = 7;
  auto next = [&](int n) {
    // Unsigned arithmetic wraps modulo 2^32 by definition. The next step takes the upper 16 bits,
    // because the low bits of such a generator repeat after short periods. The result lies in 0 to
    // n - 1, so n must be positive.
    seed = seed * 1664525u + 1013904223u;
    return int((seed >> 16) % std::uint32_t(n));
  };
  for (const Source& src : sources) {
    Stagebit* s = Stagebit::Create(src.name);
    auto* r = s->AddComponent<ListRaycaster>();
    r->camera = src.camera;
    r->priority = src.priority;
    // Four sources give 240 hits but only 2 * 3 * 3 * 4 = 72 combinations of keys, so many hits
    // are bound to tie.
    for (int i = 0; i < 60; ++i) {
      RaycastResult h;
      h.stagebit = s;
      // Records the hit's place in its source's list, which lets the final comparison notice two
      // otherwise equal hits that changed places.
      h.index = i;
      h.sortingLayer = next(2);
      h.sortingOrder = next(3);
      h.depth = next(3);
      h.distance = float(next(4));
      r->hits.push_back(h);
    }
  }
  PointerEventData e(system);
  std::vector<RaycastResult> merged;
  system->RaycastAll(e, merged);
  std::vector<RaycastResult> expected;
  // Collects in the order of the raycaster list and skips the disabled one, giving the stable sort
  // the starting order that decides ties.
  for (BaseRaycaster* r : BaseRaycaster::All())
    if (r->IsActiveAndEnabled()) r->Raycast(e, expected);
  std::stable_sort(expected.begin(), expected.end(), EventSystem::RaycastComparer);
  ASSERT_EQ(merged.size(), expected.size());
  for (std::size_t i = 0; i < merged.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(merged[i].GetStagebit(), expected[i].GetStagebit());
    EXPECT_EQ(merged[i].index, expected[i].index);
  }
  EXPECT_EQ(merged.front().GetStagebit()->Name(), "Ui");
}

TEST_F(PointerScene, PointerOverAndSelectionFollowThePress) {
  Stagebit* button = Thing("Button", {0, 0, 0});
  button->AddComponent<PressLog>();
  // Has no collider, so the press cannot land on it and has to count as a press elsewhere.
  Stagebit* other = Stagebit::Create("Selected");
  system->SetSelectedStagebit(other);
  EXPECT_EQ(system->CurrentSelectedStagebit(), other);
  t.platform().TouchDown(7, Screen({0, 0, 0}));
  t.Step();
  EXPECT_EQ(system->CurrentInputModule(), module);
  EXPECT_TRUE(system->IsPointerOverStagebit(7));
  // No finger 8 was ever put down; an unknown pointer id gives false.
  EXPECT_FALSE(system->IsPointerOverStagebit(8));
  EXPECT_EQ(system->CurrentSelectedStagebit(), nullptr) << "a press elsewhere deselects";
  ASSERT_NE(module->FindPointerData(7), nullptr);
  EXPECT_EQ(module->FindPointerData(7)->PointerPress(), button);
  t.platform().TouchUp(7);
  t.Step();
  EXPECT_FALSE(system->IsPointerOverStagebit(7));
  // The pointer's data can still be found in the frame of the lift, with its pressed object
  // already cleared.
  EXPECT_EQ(module->FindPointerData(7)->PointerPress(), nullptr);
}

TEST(PointerEvents, PressedObjectChangesKeepTheLastOne) {
  VantoTest::TestApp t;
  Stagebit* a = Stagebit::Create("A");
  Stagebit* b = Stagebit::Create("B");
  PointerEventData e;
  e.PointerPress(a);
  // Repeating the same object must not move it into LastPress; only a real change does. The
  // sequence A, A, B, null therefore leaves LastPress as null, null, A, B.
  e.PointerPress(a);
  EXPECT_EQ(e.LastPress(), nullptr) << "setting the same object is no change";
  e.PointerPress(b);
  EXPECT_EQ(e.LastPress(), a);
  e.PointerPress(nullptr);
  EXPECT_EQ(e.LastPress(), b);
  EXPECT_EQ(e.PointerPress(), nullptr);
}

// The dead zone is 0.6. The input (0.5, 0.3) has a length of about 0.58 and gives no direction.
// Beyond the zone the larger component decides, so (-1, 0.5) is Left and (0.2, 0.9) is Up.
TEST(PointerEvents, MoveDirectionHasADeadZone) {
  struct Case {
    float x, y;
    MoveDirection expected;
  } cases[] = {{0, 0, MoveDirection::None},   {0.5f, 0.3f, MoveDirection::None}, {1, 0, MoveDirection::Right},
               {-1, 0.5f, MoveDirection::Left}, {0.2f, 0.9f, MoveDirection::Up},   {0, -1, MoveDirection::Down}};
  for (const Case& c : cases)
    EXPECT_EQ(BaseInputModule::DetermineMoveDirection(c.x, c.y, 0.6f), c.expected) << c.x << "," << c.y;
}

}  // namespace
