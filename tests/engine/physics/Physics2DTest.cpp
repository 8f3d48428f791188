/*
 * Checks 2D physics through small scenes: falling and resting bodies, constraints, transforms
 * moved by code, trigger notifications, point and ray queries, collider shapes and components
 * filled from named fields. Each test creates its TestApp before any object, steps frames where
 * time matters, and then reads the outcome from transforms, velocities, a TriggerLog or a query.
 * Queries can be asked without stepping, right after colliders are created or moved. Tests that
 * count steps first set the frame length to the fixed step of 0.02 s.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

// Makes a collider without a Rigidbody2D, which acts as static scenery or, with trigger set, as an
// area.
Stagebit* Box(const char* name, Vector3 pos, Vector2 size, bool trigger = false) {
  Stagebit* s = Stagebit::Create(name);
  s->GetTransform()->Position(pos);
  auto* box = s->AddComponent<BoxCollider2D>();
  box->Size(size);
  box->IsTrigger(trigger);
  return s;
}

// Makes a round collider of radius 0.5 with a body, dynamic unless told otherwise.
Stagebit* Ball(const char* name, Vector3 pos, BodyType2D type = BodyType2D::Dynamic) {
  Stagebit* s = Stagebit::Create(name);
  s->GetTransform()->Position(pos);
  s->AddComponent<CircleCollider2D>()->Radius(0.5f);
  s->AddComponent<Rigidbody2D>()->BodyType(type);
  return s;
}

// Counts the trigger notifications its object receives, and from whom.
struct TriggerLog : Component {
  int enters = 0, stays = 0, exits = 0;
  // Overwritten by each of the three notifications, so it names the partner of the latest one
  // only.
  std::string lastOther;
  void OnTriggerEnter2D(Collider2D* o) override { ++enters, lastOther = o->GetStagebit()->Name(); }
  void OnTriggerStay2D(Collider2D* o) override { ++stays, lastOther = o->GetStagebit()->Name(); }
  void OnTriggerExit2D(Collider2D* o) override { ++exits, lastOther = o->GetStagebit()->Name(); }
};

}  // namespace

TEST(Physics2D, BodyFallsUnderGravityAndComesToRestOnAStaticBox) {
  VantoTest::TestApp t;
  Box("Ground", {0, 0, 0}, {10, 1});
  Stagebit* ball = Ball("Ball", {0, 5, 0});
  t.Step(10);
  float early = ball->GetTransform()->Position().y;
  EXPECT_LT(early, 5.0f) << "the body should be falling";
  // Together with the first ten frames this makes three seconds, enough for the ball to land and
  // settle.
  t.Step(170);
  Vector3 p = ball->GetTransform()->Position();
  EXPECT_NEAR(p.y, 1.0f, 0.03f) << "rests on the box top (0.5) plus its radius (0.5)";
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_NEAR(ball->GetComponent<Rigidbody2D>()->Velocity().y, 0.0f, 0.05f);
}

TEST(Physics2D, BodyTypeAndGravityScaleDecideWhetherABodyFalls) {
  struct Case {
    const char* what;
    BodyType2D type;
    // Kinematic and static bodies keep a scale of 1, which shows that their type alone holds them
    // in place.
    float gravityScale;
    bool falls;
  } cases[] = {
      {"dynamic", BodyType2D::Dynamic, 1, true},
      {"dynamic without gravity", BodyType2D::Dynamic, 0, false},
      {"kinematic", BodyType2D::Kinematic, 1, false},
      {"static", BodyType2D::Static, 1, false},
  };
  for (const Case& c : cases) {
    VantoTest::TestApp t;
    Stagebit* ball = Ball("Ball", {0, 5, 0}, c.type);
    ball->GetComponent<Rigidbody2D>()->GravityScale(c.gravityScale);
    t.Step(30);
    // The margin of 0.1 separates a real fall over half a second from small numerical drift.
    EXPECT_EQ(ball->GetTransform()->Position().y < 4.9f, c.falls) << c.what;
  }
}

TEST(Physics2D, FreezeXKeepsXAgainstVelocityAndASlope) {
  for (bool freeze : {false, true}) {
    VantoTest::TestApp t;
    // A slope falling to the right: a body landing on it is pushed sideways.
    Stagebit* slope = Stagebit::Create("Slope");
    // The upper edge runs from (-5, 3) to (5, -1), so it drops 0.4 per unit and passes x = 0 at
    // height 1, below the ball.
    slope->AddComponent<PolygonCollider2D>()->Points({{-5, 3}, {-5, -1}, {5, -1}});
    Stagebit* ball = Ball("Ball", {0, 4, 0});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    // Set before the freeze, so the constraint has to hold against a velocity the body already has
    // as well as against the push of the slope.
    rb->Velocity({2, 0});
    if (freeze) rb->Constraints(BodyConstraints2D::FreezePositionX);
    t.Step(90);
    Vector3 p = ball->GetTransform()->Position();
    EXPECT_LT(p.y, 3.0f) << "freeze " << freeze << ": it still falls";
    // Compared almost exactly, because a frozen axis must not creep even while the slope pushes on
    // it.
    if (freeze) EXPECT_FLOAT_EQ(p.x, 0.0f);
    else EXPECT_GT(p.x, 1.0f);
  }
}

TEST(Physics2D, BodyFollowsItsTransformWhenCodeMovesIt) {
  VantoTest::TestApp t;
  // Kinematic, so gravity does not move it and any change of place comes from the transform.
  Stagebit* ball = Ball("Ball", {0, 0, 0}, BodyType2D::Kinematic);
  t.Step(1);
  ball->GetTransform()->Position({3, 4, 2});
  // Queries see the new place before any step.
  EXPECT_EQ(Physics2D::OverlapPoint({3, 4}), ball->GetComponent<Collider2D>());
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  t.Step(2);
  // The simulation knows only x and y, so writing the body's place back must leave z = 2 alone.
  EXPECT_EQ(ball->GetTransform()->Position(), Vector3(3, 4, 2)) << "z is kept";
}

TEST(Physics2D, TriggerReportsEnterStayEveryStepAndExitToBothObjects) {
  VantoTest::TestApp t;
  // The area reaches from -1 to 1. At x = 5 a ball of radius 0.5 is well clear of it, and at x =
  // 0.5 it overlaps.
  Stagebit* area = Box("Area", {0, 0, 0}, {2, 2}, true);
  auto* areaLog = area->AddComponent<TriggerLog>();
  Stagebit* ball = Ball("Ball", {5, 0, 0}, BodyType2D::Kinematic);
  auto* ballLog = ball->AddComponent<TriggerLog>();
  t.Step(3);
  EXPECT_EQ(areaLog->enters + areaLog->stays, 0);

  ball->GetTransform()->Position({0.5f, 0, 0});
  // A default frame is 1/60 s, shorter than the fixed step of 0.02 s, so some frames would run no
  // step and the number of stays would not match the number of frames.
  t.platform().FrameDelta(0.02f);  // one fixed step per frame from here on
  t.Step(5);
  EXPECT_EQ(areaLog->enters, 1);
  // The step that reports the enter also reports a stay, so five steps give one enter and five
  // stays, not four.
  EXPECT_EQ(areaLog->stays, 5) << "one stay per fixed step";
  EXPECT_EQ(areaLog->lastOther, "Ball");
  EXPECT_EQ(ballLog->enters, 1);
  EXPECT_EQ(ballLog->stays, 5);
  EXPECT_EQ(ballLog->lastOther, "Area");

  ball->GetTransform()->Position({5, 0, 0});
  t.Step(3);
  EXPECT_EQ(areaLog->exits, 1);
  EXPECT_EQ(ballLog->exits, 1);
  // The step that reports the exit adds no stay.
  EXPECT_EQ(areaLog->stays, 5) << "no stay after the exit";
}

TEST(Physics2D, DisablingAnOverlappingColliderSendsExit) {
  VantoTest::TestApp t;
  Stagebit* area = Box("Area", {0, 0, 0}, {2, 2}, true);
  auto* areaLog = area->AddComponent<TriggerLog>();
  Stagebit* ball = Ball("Ball", {0, 0, 0}, BodyType2D::Kinematic);
  t.Step(3);
  ASSERT_EQ(areaLog->enters, 1);
  ball->SetActive(false);
  // The exit arrives within SetActive itself, before another step runs. The three steps that
  // follow must not send it again.
  EXPECT_EQ(areaLog->exits, 1) << "a counter of overlaps must not stay up when its partner goes";
  t.Step(3);
  EXPECT_EQ(areaLog->exits, 1);
}

TEST(Physics2D, TriggerOverStaticSceneryWithoutRigidBodyReportsNothing) {
  VantoTest::TestApp t;
  Stagebit* area = Box("Area", {0, 0, 0}, {2, 2}, true);
  auto* areaLog = area->AddComponent<TriggerLog>();
  // Spans y from -1 to 0 and so overlaps the area. Silence comes from neither side having a body,
  // not from a lack of overlap.
  Box("Floor", {0, -0.5f, 0}, {10, 1});
  t.Step(10);
  EXPECT_EQ(areaLog->enters + areaLog->stays + areaLog->exits, 0);
}

TEST(Physics2D, PointQueryKeepsToItsIntersectionLimit) {
  VantoTest::TestApp t;
  std::vector<Collider2D*> made;
  // The boxes are 2 wide and shifted by 0.1 each, from x = 0 to 0.4, so all five contain the query
  // point (0.2, 0.2).
  for (int i = 0; i < 5; ++i)
    made.push_back(Box(("B" + std::to_string(i)).c_str(), {0.1f * float(i), 0, 0}, {2, 2})->GetComponent<Collider2D>());
  Stagebit* hidden = Box("OtherLayer", {0, 0, 0}, {2, 2});
  // Also covers the query point, so only the layer mask can keep it out of the results.
  hidden->Layer(8);
  Box("Far", {10, 0, 0}, {1, 1});

  struct Case {
    // The buffer's size is the limit: the query fills at most that many entries and returns how
    // many it wrote. Size 0 gives 0, and size 8 gives the 5 there are.
    std::size_t capacity;
    int expected;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {5, 5}, {8, 5}};
  for (const Case& c : cases) {
    std::vector<Collider2D*> buffer(c.capacity, nullptr);
    // The mask has every bit set except bit 8, which leaves out the object on layer 8.
    int n = Physics2D::OverlapPointNonAlloc({0.2f, 0.2f}, buffer, ~(1 << 8));
    ASSERT_EQ(n, c.expected) << "capacity " << c.capacity;
    for (int i = 0; i < n; ++i) EXPECT_EQ(buffer[std::size_t(i)], made[std::size_t(i)]) << "in creation order";
  }
  EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0.2f}), made[0]);
  std::array<Collider2D*, 8> all{};
  // Without a mask the five boxes are joined by the one on layer 8; Far does not contain the
  // point.
  EXPECT_EQ(Physics2D::OverlapPointNonAlloc({0.2f, 0.2f}, all), 6) << "all layers";
}

TEST(Physics2D, RaycastReportsNearestFirstWithinTheLimit) {
  VantoTest::TestApp t;
  Box("Near", {2, 0, 0}, {1, 1});
  Box("Mid", {5, 0, 0}, {1, 1});
  Box("Far", {8, 0, 0}, {1, 1});
  // Created last but expected first, so the order comes from distance and not from creation. A box
  // around the origin counts as hit at distance 0.
  Box("Start", {0, 0, 0}, {1, 1});  // contains the origin
  // Room for three of the four boxes on the ray, so Far, the most distant, is the one left out.
  std::array<RaycastHit2D, 3> hits{};
  int n = Physics2D::RaycastNonAlloc({0, 0}, {1, 0}, hits, 20);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(hits[0].collider->GetStagebit()->Name(), "Start");
  EXPECT_FLOAT_EQ(hits[0].distance, 0);
  EXPECT_EQ(hits[1].collider->GetStagebit()->Name(), "Near");
  // Near is 1 wide and centred at x = 2, so its closest face is at 2 - 0.5 = 1.5.
  EXPECT_NEAR(hits[1].distance, 1.5f, 1e-3f);
  EXPECT_NEAR(hits[1].point.x, 1.5f, 1e-3f);
  EXPECT_EQ(hits[2].collider->GetStagebit()->Name(), "Mid");
  // A length of 1 ends before Near's face at 1.5, which leaves Start as the only hit.
  EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, 1.0f).collider->GetStagebit()->Name(), "Start");
  // At y = 3 the ray passes above all the boxes, and a result without a hit converts to false.
  EXPECT_FALSE(Physics2D::Raycast({0, 3}, {1, 0}));
}

TEST(Physics2D, ShapesFollowSizeOffsetScaleAndConcaveOutlines) {
  VantoTest::TestApp t;
  Stagebit* box = Box("Box", {0, 0, 0}, {1, 1});
  box->GetComponent<BoxCollider2D>()->Offset({2, 0});
  // The scale applies to the offset as well as the size: the centre moves to 2 * 2 = 4 and the
  // width becomes 2, so the box covers x from 3 to 5 and no longer contains the origin.
  box->GetTransform()->LocalScale({2, 1, 1});
  Stagebit* l = Stagebit::Create("L");
  l->GetTransform()->Position({10, 0, 0});
  // The points are relative to the object at x = 10, so the notch, the square from (1, 1) to (2,
  // 2), appears at x from 11 to 12.
  l->AddComponent<PolygonCollider2D>()->Points({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
  struct Case {
    Vector2 point;
    const char* hit;
  } cases[] = {
      {{4.9f, 0}, "Box"}, {{3.1f, 0}, "Box"}, {{0, 0}, nullptr}, {{2.9f, 0}, nullptr},
      {{10.5f, 1.5f}, "L"}, {{11.5f, 0.5f}, "L"}, {{11.5f, 1.5f}, nullptr},  // the notch of the L
  };
  for (const Case& c : cases) {
    Collider2D* hit = Physics2D::OverlapPoint(c.point);
    // A miss is a null collider, turned into "none" so that both outcomes compare as text.
    EXPECT_EQ(hit ? hit->GetStagebit()->Name() : std::string("none"), c.hit ? c.hit : "none")
        << "at " << c.point.x << "," << c.point.y;
  }
}

TEST(Physics2D, ComponentsAreMadeByNameAndReadTheirFields) {
  VantoTest::TestApp t;
  Stagebit* s = Stagebit::Create("FromContent");
  // Creation by name returns the base type, so the checks below need a dynamic_cast to reach the
  // concrete component.
  Component* rb = s->AddComponent("Rigidbody2D");
  Component* col = s->AddComponent("CircleCollider2D");
  ContentContext ctx;
  // Enum fields are given by the names of their values, not by numbers.
  Json rbFields = {{"m_BodyType", "Kinematic"}, {"m_Constraints", "FreezePositionX"}, {"m_LinearDrag", 2}};
  FieldVisitor rv(rbFields, ctx);
  rb->Fields(rv);
  Json colFields = {{"m_Radius", 2}, {"m_IsTrigger", true}, {"m_Offset", {1, 0}}};
  FieldVisitor cv(colFields, ctx);
  col->Fields(cv);
  auto* body = dynamic_cast<Rigidbody2D*>(rb);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->BodyType(), BodyType2D::Kinematic);
  EXPECT_EQ(body->Constraints(), BodyConstraints2D::FreezePositionX);
  EXPECT_FLOAT_EQ(body->Drag(), 2);
  // With radius 2 and offset 1 the circle covers x from -1 to 3. The point at 2.9 is hit only if
  // both fields were read, since radius 2 alone would end at 2.
  EXPECT_EQ(Physics2D::OverlapPoint({2.9f, 0}), col);
  // The collider finds the body on its own object without being told about it.
  EXPECT_EQ(dynamic_cast<Collider2D*>(col)->AttachedRigidbody(), body);
}
