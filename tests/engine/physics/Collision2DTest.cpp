// Collision enter and exit between solid colliders, and forces against impulses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Stagebit.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

// The collision notifications its object receives, as "+Other" and "-Other".
struct ContactLog : Component {
  std::vector<std::string> seen;
  // Counted apart from seen, so that a trigger contact cannot pass for a collision.
  int triggers = 0;
  void OnCollisionEnter2D(Collider2D* o) override { seen.push_back("+" + o->GetStagebit()->Name()); }
  void OnCollisionExit2D(Collider2D* o) override { seen.push_back("-" + o->GetStagebit()->Name()); }
  void OnTriggerEnter2D(Collider2D*) override { ++triggers; }
};

// A null type leaves the floor without a Rigidbody2D, as a static collider. The box is 1 high and
// centred on the origin, so its top is at y = 0.5.
Stagebit* Floor(BodyType2D* type = nullptr, bool trigger = false) {
  Stagebit* s = Stagebit::Create("Floor");
  auto* box = s->AddComponent<BoxCollider2D>();
  box->Size({10, 1});
  box->IsTrigger(trigger);
  if (type) s->AddComponent<Rigidbody2D>()->BodyType(*type);
  return s;
}

// A dynamic ball of radius 0.5. On the floor above, its centre rests at y = 1, so Ball(1) starts
// in contact and Ball(2) has one unit to fall.
Stagebit* Ball(float y) {
  Stagebit* s = Stagebit::Create("Ball");
  s->GetTransform()->Position({0, y, 0});
  s->AddComponent<CircleCollider2D>()->Radius(0.5f);
  s->AddComponent<Rigidbody2D>();
  return s;
}

using Log = std::vector<std::string>;

}  // namespace

TEST(Collision2D, ABodyLandingReportsOneEnterToBothSidesAndAnExitWhenLifted) {
  BodyType2D kinematic = BodyType2D::Kinematic;
  struct Case {
    const char* what;
    BodyType2D* floorBody;
    bool trigger;
    Log ball, floor;  // after landing and resting
  } cases[] = {
      {"static collider", nullptr, false, {"+Floor"}, {"+Ball"}},
      {"kinematic body", &kinematic, false, {"+Floor"}, {"+Ball"}},
      {"trigger floor: no collision", nullptr, true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantoTest::TestApp t;
    auto* floorLog = Floor(c.floorBody, c.trigger)->AddComponent<ContactLog>();
    Stagebit* ball = Ball(2);
    auto* ballLog = ball->AddComponent<ContactLog>();
    // A third of a second, too short to fall from y = 2 to the resting height of 1.
    t.Step(20);
    EXPECT_TRUE(ballLog->seen.empty()) << "still falling";
    // Long enough for the ball to fall asleep on the floor: a sleeping contact still touches.
    t.Step(300);
    EXPECT_EQ(ballLog->seen, c.ball);
    EXPECT_EQ(floorLog->seen, c.floor);
    // A trigger does not hold the ball up, so there is no resting contact to lift it from and the
    // rest of the case does not apply.
    if (c.trigger) {
      EXPECT_EQ(ballLog->triggers, 1);
      continue;
    }
    // Moves the ball through its transform, not by a force. Two frames are enough to notice the
    // lost contact and too few for the ball to fall back, so exactly one exit is expected.
    ball->GetTransform()->Position({0, 5, 0});
    t.Step(2);
    EXPECT_EQ(ballLog->seen, (Log{"+Floor", "-Floor"}));
    EXPECT_EQ(floorLog->seen, (Log{"+Ball", "-Ball"}));
  }
}

// Contacts are reported per pair of colliders, not per shape. A concave outline is made of several
// convex shapes, and counting those would log "+Floor" more than once.
TEST(Collision2D, AConcaveFloorOfSeveralShapesCountsAsOneContact) {
  VantoTest::TestApp t;
  Stagebit* floor = Stagebit::Create("Floor");
  // A wide U: the ball settles in the notch, touching two of its triangles at once.
  floor->AddComponent<PolygonCollider2D>()->Points({{-3, -1}, {3, -1}, {3, 1}, {0.3f, -0.5f}, {-0.3f, -0.5f}, {-3, 1}});
  auto* floorLog = floor->AddComponent<ContactLog>();
  auto* ballLog = Ball(3)->AddComponent<ContactLog>();
  t.Step(200);
  EXPECT_EQ(ballLog->seen, (Log{"+Floor"}));
  EXPECT_EQ(floorLog->seen, (Log{"+Ball"}));
}

// Ends a resting contact in four ways and expects the floor to hear one exit each time, whichever
// side went away.
TEST(Collision2D, ASideThatGoesMidContactEndsThePairOnce) {
  struct Case {
    const char* what;
    void (*end)(Stagebit* ball, Stagebit* floor);
    // When null, the ball's log has been destroyed along with it and must not be read.
    const char* ballAfter;  // null: the ball is gone
  } cases[] = {
      {"floor collider disabled", [](Stagebit*, Stagebit* f) { f->GetComponent<Collider2D>()->Enabled(false); },
       "+Floor -Floor"},
      {"ball deactivated: its own components hear nothing", [](Stagebit* b, Stagebit*) { b->SetActive(false); },
       "+Floor"},
      {"ball destroyed", [](Stagebit* b, Stagebit*) { Object::Destroy(b); }, nullptr},
      {"ball's body removed: its collider turns static",
       [](Stagebit* b, Stagebit*) { Object::Destroy(b->GetComponent<Rigidbody2D>()); }, "+Floor -Floor"},
  };
  // Joins the entries with spaces so that a whole log can be compared with one literal.
  auto joined = [](const Log& log) {
    std::string out;
    for (const std::string& s : log) out += (out.empty() ? "" : " ") + s;
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantoTest::TestApp t;
    Stagebit* floor = Floor();
    auto* floorLog = floor->AddComponent<ContactLog>();
    Stagebit* ball = Ball(1);
    auto* ballLog = ball->AddComponent<ContactLog>();
    t.Step(30);
    // An assertion that stops the test, because ending a contact proves nothing unless the contact
    // exists first.
    ASSERT_EQ(joined(floorLog->seen), "+Ball");
    c.end(ball, floor);
    t.Step(30);
    // The 30 extra frames would also reveal a repeated exit. In the last case the ball's collider
    // has turned static like the floor, and two static colliders do not collide.
    EXPECT_EQ(joined(floorLog->seen), "+Ball -Ball");
    if (c.ballAfter) {
      EXPECT_EQ(joined(ballLog->seen), c.ballAfter);
    }
  }
}

// The engine must cope with a collider, its body and its object vanishing while it is still
// delivering the notification.
TEST(Collision2D, AHandlerDestroyingTheOtherSideAtOnceIsSafe) {
  // Destroys whatever it touches, immediately, from inside the notification.
  struct Crusher : Component {
    int enters = 0;
    void OnCollisionEnter2D(Collider2D* o) override {
      ++enters;
      // After this call o points to a destroyed collider, so nothing may use it afterwards. The
      // count is raised before it for the same reason of order: the notification is recorded
      // first.
      Object::DestroyImmediate(o->GetStagebit());
    }
  };
  VantoTest::TestApp t;
  auto* crusher = Floor()->AddComponent<Crusher>();
  // The log gives the ball a receiver of its own, which may be gone by the time its side of the
  // pair is due.
  Ball(1)->AddComponent<ContactLog>();
  Stagebit* second = Ball(3);
  // Moved aside and higher up, so it lands later and on its own, as a second separate contact.
  second->GetTransform()->Position({2, 3, 0});
  t.Step(60);
  EXPECT_EQ(crusher->enters, 2);
  // Both balls share the name, so finding none proves that both were destroyed.
  EXPECT_EQ(Stagebit::Find("Ball"), nullptr);
}

TEST(Collision2D, AnImpulseChangesVelocityAtOnceAForceOverAStep) {
  struct Case {
    ForceMode2D mode;
    // An impulse adds push / mass = 4 / 2 = 2 at once. A force adds push / mass * time = 4 / 2 *
    // 0.02 = 0.04.
    float expectedVx;  // after one fixed step of 0.02 s, mass 2, push 4
  } cases[] = {{ForceMode2D::Impulse, 2.0f}, {ForceMode2D::Force, 0.04f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    VantoTest::TestApp t;
    // Makes a frame as long as a fixed step, so each Step(1) advances the physics by exactly one
    // step.
    t.platform().FrameDelta(0.02f);
    Stagebit* ball = Ball(0);
    auto* rb = ball->GetComponent<Rigidbody2D>();
    // Without gravity or a floor, the push is the only thing that changes the velocity.
    rb->GravityScale(0);
    rb->Mass(2);
    t.Step(1);
    rb->AddForce({4, 0}, c.mode);
    t.Step(1);
    EXPECT_NEAR(rb->Velocity().x, c.expectedVx, 1e-4f);
    t.Step(1);
    EXPECT_NEAR(rb->Velocity().x, c.expectedVx, 1e-4f) << "a force lasts one step; it is not kept";
  }
}
