// Scene objects: deferred destruction, handles that go null and never revive, activation
// notifications, hierarchy and searches.
#include <gtest/gtest.h>

#include "engine/core/Stagebit.h"
#include "engine/core/World.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

// Counts the notifications it receives, so a test can tell a missing call from a doubled one.
struct Counter : Component {
  int enables = 0, disables = 0, destroys = 0, updates = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  void OnDestroy() override { ++destroys; }
  void Update() override { ++updates; }
};

}  // namespace

TEST(Objects, DestroyTakesEffectAtTheEndOfTheFrameWithChildren) {
  VantoTest::TestApp t;
  Stagebit* parent = Stagebit::Create("Parent");
  Stagebit* child = Stagebit::Create("Child", parent->GetTransform());
  // After the step the plain pointers must not be touched, since their objects are gone. The refs
  // can still be asked, and they answer false.
  Ref<Stagebit> rp(parent), rc(child);
  Ref<Counter> counter(child->AddComponent<Counter>());

  Object::Destroy(parent);
  EXPECT_TRUE(rp) << "still there until the frame ends";
  EXPECT_TRUE(parent->IsDestroyRequested());
  t.Step();
  EXPECT_FALSE(rp);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(counter);
  // Using a dead ref throws instead of reaching into freed memory.
  EXPECT_THROW(rc->Name(), NullReferenceError);
}

TEST(Objects, AStaleHandleNeverRevivesWhenItsSlotIsReused) {
  VantoTest::TestApp t;
  Stagebit* a = Stagebit::Create("A");
  Ref<Stagebit> old(a);
  // Copied out now, because the object cannot be asked for it once it is destroyed.
  ObjectHandle oldHandle = a->Handle();
  Object::DestroyImmediate(a);
  Stagebit* b = Stagebit::Create("B");
  // The rest means something only if B really sits in A's old slot. The index is then the same,
  // and the generation alone tells the old handle from the new one.
  ASSERT_EQ(b->Handle().index, oldHandle.index) << "the freed slot is reused first";
  EXPECT_NE(b->Handle().generation, oldHandle.generation);
  EXPECT_FALSE(old);
  EXPECT_EQ(old.Get(), nullptr);
}

TEST(Objects, DelayedDestroyWaitsForGameTime) {
  VantoTest::TestApp t;  // 60 frames per second
  Ref<Stagebit> s(Stagebit::Create("Later"));
  Object::Destroy(s.Get(), 0.5f);
  // Half a second is 30 frames. 29 steps make about 0.483 s and 31 make about 0.517 s, so the
  // check leaves out the thirtieth frame, where rounding of the clock could decide.
  t.Step(29);
  EXPECT_TRUE(s);
  t.Step(2);
  EXPECT_FALSE(s);
}

TEST(Objects, ActivationPropagatesEnableAndDisableThroughTheHierarchy) {
  VantoTest::TestApp t;
  Stagebit* root = Stagebit::Create("Root");
  Stagebit* mid = Stagebit::Create("Mid", root->GetTransform());
  Stagebit* leaf = Stagebit::Create("Leaf", mid->GetTransform());
  auto* c = leaf->AddComponent<Counter>();
  EXPECT_EQ(c->enables, 1);

  // The leaf keeps its own active flag and is inactive only through its parent, yet its component
  // is told as if it had been switched off itself.
  mid->SetActive(false);
  EXPECT_FALSE(leaf->ActiveInHierarchy());
  EXPECT_TRUE(leaf->ActiveSelf());
  EXPECT_EQ(c->disables, 1);
  t.Step();
  EXPECT_EQ(c->updates, 0) << "an inactive object gets no Update";

  // The leaf is already inactive, so this brings no second OnDisable: the total of 2 further down
  // is made up of the first one and the one from Enabled(false).
  root->SetActive(false);
  mid->SetActive(true);  // still under an inactive root
  EXPECT_EQ(c->enables, 1);
  // Only now is each object from the root to the leaf active, so the one OnEnable comes here and
  // not when mid was switched on.
  root->SetActive(true);
  EXPECT_EQ(c->enables, 2);
  t.Step();
  EXPECT_EQ(c->updates, 1);

  c->Enabled(false);
  EXPECT_EQ(c->disables, 2);
  // Destroying the root takes mid, leaf and the component with it at once, so c must not be used
  // after this line.
  Object::DestroyImmediate(root);
  EXPECT_EQ(t.app().GetWorld().LiveObjectCount(), 0u);
}

TEST(Objects, SetParentKeepsTheWorldPlacementOrTheLocalOne) {
  VantoTest::TestApp t;
  Stagebit* p = Stagebit::Create("P");
  // With this position, quarter turn and scale, a local point (x, y) under P lies at (10 - 2y, 2x)
  // in the world.
  p->GetTransform()->Position({10, 0, 0});
  p->GetTransform()->LocalEulerAngles({0, 0, 90});
  p->GetTransform()->LocalScale({2, 2, 1});
  Stagebit* a = Stagebit::Create("A");
  a->GetTransform()->Position({10, 4, 0});
  a->GetTransform()->SetParent(p->GetTransform(), true);
  Vector3 world = a->GetTransform()->Position();
  EXPECT_NEAR(world.x, 10, 1e-4);
  EXPECT_NEAR(world.y, 4, 1e-4);
  EXPECT_NEAR(a->GetTransform()->LocalPosition().x, 2, 1e-4);  // 4 units up is 2 local units along x after 90°
  EXPECT_NEAR(a->GetTransform()->LocalEulerAngles().z, 270, 1e-3) << "world rotation 0 kept, folded to [0, 360)";

  Stagebit* b = Stagebit::Create("B");
  b->GetTransform()->LocalPosition({1, 0, 0});
  // The local values stay and the world ones change: local (1, 0) comes out at (10, 2) by the rule
  // above.
  b->GetTransform()->SetParent(p->GetTransform(), false);
  EXPECT_EQ(b->GetTransform()->LocalPosition(), Vector3(1, 0, 0));
  Vector3 bw = b->GetTransform()->Position();
  EXPECT_NEAR(bw.x, 10, 1e-4);
  EXPECT_NEAR(bw.y, 2, 1e-4);
  EXPECT_EQ(p->GetTransform()->GetChild(1), b->GetTransform());
  b->GetTransform()->SetAsFirstSibling();
  EXPECT_EQ(b->GetTransform()->GetSiblingIndex(), 0);
  // B is already a child of P, so this would close a loop in the hierarchy. It is refused.
  EXPECT_THROW(p->GetTransform()->SetParent(b->GetTransform()), ArgumentError);
}

TEST(Objects, SearchesSeeActiveObjectsOnly) {
  VantoTest::TestApp t;
  Stagebit* cam = Stagebit::Create("Cam");
  cam->Tag("MainCamera");
  Stagebit* hidden = Stagebit::Create("Hidden", cam->GetTransform());
  Stagebit::Create("Deep", hidden->GetTransform());
  EXPECT_EQ(Stagebit::FindWithTag("MainCamera"), cam);
  EXPECT_EQ(Stagebit::Find("Cam/Hidden/Deep")->Name(), "Deep");
  hidden->SetActive(false);
  // Deep was never switched off itself; an inactive object above it is enough to hide it, by name
  // as well as by path.
  EXPECT_EQ(Stagebit::Find("Deep"), nullptr);
  EXPECT_EQ(Stagebit::Find("Cam/Hidden/Deep"), nullptr);
  cam->SetActive(false);
  EXPECT_EQ(Stagebit::FindWithTag("MainCamera"), nullptr);
}

TEST(Objects, AnExceptionInOneUpdateIsLoggedAndTheNextComponentStillUpdates) {
  VantoTest::TestApp t;
  struct Throws : Component {
    void Update() override { throw ArgumentError("bad things"); }
  };
  // Created before the counter, so its exception comes first in the frame. Two steps show that the
  // counter is updated in both frames in spite of it.
  Stagebit::Create("Bad")->AddComponent<Throws>();
  auto* after = Stagebit::Create("Good")->AddComponent<Counter>();
  t.Step(2);
  EXPECT_EQ(after->updates, 2);
  EXPECT_TRUE(Debug::Contains("Update on 'Bad': bad things", LogLevel::Error));
}

TEST(Objects, PauseAndQuitNotificationsReachActiveComponents) {
  VantoTest::TestApp t;
  struct AppWatcher : Component {
    std::vector<std::string> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { seen.push_back("quit"); }
  };
  auto* w = Stagebit::Create("W")->AddComponent<AppWatcher>();
  auto* off = Stagebit::Create("Off")->AddComponent<AppWatcher>();
  off->GetStagebit()->SetActive(false);
  t.platform().PushPause(true);
  t.Step();
  t.platform().PushPause(false);
  t.platform().PushQuit();
  // The resume and the quit are both queued, so a single frame delivers them and the run ends
  // after it, far below the limit of 100. The second run does no frame, and the list below shows
  // that it sends no second quit either.
  EXPECT_EQ(t.app().RunUntilQuit(100), 1);
  EXPECT_EQ(t.app().RunUntilQuit(100), 0) << "a quit run does not go on";
  EXPECT_EQ(w->seen, (std::vector<std::string>{"pause", "resume", "quit"}));
  EXPECT_TRUE(off->seen.empty());
}

namespace {

// Bases out of the usual order, so the Component part is not at the start of the object.
struct Tagged {
  virtual ~Tagged() = default;
  // Read through a pointer that was not adjusted to this base, the value would hardly come out as
  // 7.
  int tag = 7;
};
// Not a Component itself, so a look-up for it has to cast across from the Component part to a
// sibling base.
struct Pressable {
  virtual ~Pressable() = default;
  virtual int Press() = 0;
};
struct Button : Tagged, Component, Pressable {
  int Press() override { return 1; }
};
struct BigButton : Button {
  int Press() override { return 2; }
};
// Has none of the other types, which gives the look-ups a "no" to remember as well.
struct Plain : Component {};

}  // namespace

// Component look-ups remember each class's answer: they must stay what dynamic_cast says,
// first time and after, for casts to a base, across to an interface and to nothing.
TEST(Objects, ComponentLookUpsAnswerAsTheCastDoesEveryTime) {
  VantoTest::TestApp t;
  Stagebit* s = Stagebit::Create("S");
  auto* plain = s->AddComponent<Plain>();
  auto* big = s->AddComponent<BigButton>();
  auto* button = s->AddComponent<Button>();
  // The first round may work an answer out and the second asks again for the same classes, so a
  // wrongly remembered offset or a forgotten "no" shows up against dynamic_cast.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (Component* c : s->Components()) {
      EXPECT_EQ(detail::RememberedCast<Button>(c), dynamic_cast<Button*>(c));
      EXPECT_EQ(detail::RememberedCast<BigButton>(c), dynamic_cast<BigButton*>(c));
      EXPECT_EQ(detail::RememberedCast<Pressable>(c), dynamic_cast<Pressable*>(c));
      EXPECT_EQ(detail::RememberedCast<Tagged>(c), dynamic_cast<Tagged*>(c));
      EXPECT_EQ(detail::RememberedCast<Plain>(c), dynamic_cast<Plain*>(c));
    }
    EXPECT_EQ(s->GetComponent<Button>(), big) << "the first that is one";
    // Both buttons are Pressable. The 2 shows that the one added first was found and that the call
    // reached its override.
    EXPECT_EQ(s->GetComponent<Pressable>()->Press(), 2);
    EXPECT_EQ(s->GetComponent<Tagged>()->tag, 7);
    EXPECT_EQ(s->GetComponent<Plain>(), plain);
    EXPECT_EQ(s->GetComponents<Pressable>().size(), 2u);
    // GetComponents keeps the order in which the components were added, so the plain Button comes
    // last.
    EXPECT_EQ(s->GetComponents<Button>().back(), button);
  }
}
