/*
 * Checks easing curves and the life of a tween by stepping a test app in fixed slices of game time
 * and reading transforms, handles and a callback counter. The fixture sets the frame delta, so a
 * duration turns into a whole number of steps. A tween is made, then configured through its handle
 * with ease, delay or completion, and it first moves in a later step. Handles may outlive their
 * tweens, which is why several cases keep one past completion, a kill or the destruction of the
 * target and then probe it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

// One sampled point of a curve; `what` appears in the failure message beside the ease's name and
// time.
struct EaseCase {
  const char* what;
  Ease ease;
  float t;
  float expected;
};

// Interior points are compared with a tolerance because the expected values are rounded decimals.
// For example, in-out quad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and in-out cubic there is 4 *
// 0.25^3 = 0.0625.
TEST(Ease, ValuesAtChosenTimes) {
  const std::vector<EaseCase> cases = {
      {"linear is the identity", Ease::Linear, 0.25f, 0.25f},
      {"in sine starts slowly", Ease::InSine, 0.5f, 0.29289322f},
      {"out sine starts fast", Ease::OutSine, 0.5f, 0.70710678f},
      {"in-out sine, first quarter", Ease::InOutSine, 0.25f, 0.14644661f},
      {"in-out sine is symmetric", Ease::InOutSine, 0.75f, 0.85355339f},
      {"in quad", Ease::InQuad, 0.5f, 0.25f},
      {"out quad", Ease::OutQuad, 0.5f, 0.75f},
      {"in-out quad, first quarter", Ease::InOutQuad, 0.25f, 0.125f},
      {"in-out quad, third quarter", Ease::InOutQuad, 0.75f, 0.875f},
      {"in cubic", Ease::InCubic, 0.5f, 0.125f},
      {"out cubic", Ease::OutCubic, 0.5f, 0.875f},
      {"in-out cubic", Ease::InOutCubic, 0.25f, 0.0625f},
      {"in quart", Ease::InQuart, 0.5f, 0.0625f},
      {"out quart", Ease::OutQuart, 0.5f, 0.9375f},
      {"in-out quart", Ease::InOutQuart, 0.25f, 0.03125f},
      {"in back dips below zero", Ease::InBack, 0.5f, -0.0876975f},
      {"out back overshoots one", Ease::OutBack, 0.5f, 1.0876975f},
      {"out back near its peak", Ease::OutBack, 0.7f, 1.0801995f},
      {"in-out back dips more", Ease::InOutBack, 0.25f, -0.0996818f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f) << c.what << " (" << Easing::Name(c.ease) << " at " << c.t << ")";
  }
  // Walks the enum's name table, so an ease added to that table is held to these end conditions
  // with no edit here. The comparisons are exact: a tween lands on its target without drift if the
  // curve gives precisely 1 at the end.
  for (auto& [name, ease] : EnumNames<Ease>::values) {
    EXPECT_EQ(Easing::Evaluate(ease, 0), 0.0f) << name;
    EXPECT_EQ(Easing::Evaluate(ease, 1), 1.0f) << name;
    EXPECT_EQ(Easing::Evaluate(ease, -3), 0.0f) << name << " clamps below";
    EXPECT_EQ(Easing::Evaluate(ease, 7), 1.0f) << name << " clamps above";
    // NaN compares false with every number, so a clamp built from plain comparisons can let it
    // through; it needs its own expectation.
    EXPECT_EQ(Easing::Evaluate(ease, std::nanf("")), 0.0f) << name << " treats NaN as the start";
  }
}

class TweenTest : public ::testing::Test {
protected:
  // Runs before each test, so one Step() is worth 0.125 s at time scale 1 and a 0.5 s tween takes
  // four steps.
  void SetUp() override { t.platform().FrameDelta(kDt); }
  static constexpr float kDt = 0.125f;  // exact in binary, so frame counts are exact
  VantoTest::TestApp t;
  int calls = 0;
  // The delegate captures the fixture, so callbacks from several tweens add to the same `calls`. A
  // test that needs to know which tween finished has to arrange that the others cannot.
  Delegate<void()> Counter() { return Delegate<void()>::Lambda([this] { ++calls; }); }
};

TEST_F(TweenTest, LocalXFollowsTheEaseAndLandsOnTheTargetWithOneCallback) {
  auto* s = Stagebit::Create("title");
  s->GetTransform()->LocalPosition({640, 7, 1});
  Tween::LocalMoveXTo(s->GetTransform(), 0, 0.5f).SetEase(Ease::OutSine).OnComplete(Counter());
  for (int frame = 1; frame <= 3; ++frame) {
    t.Step();
    // The move goes from 640 to 0, so what remains is 640 times one minus the eased progress.
    // Frame 1 has progress 0.125 / 0.5 = 0.25.
    float expected = 640 * (1 - Easing::Evaluate(Ease::OutSine, frame * kDt / 0.5f));
    EXPECT_NEAR(s->GetTransform()->LocalPosition().x, expected, 1e-3f) << "frame " << frame;
    EXPECT_EQ(calls, 0);
  }
  t.Step();
  EXPECT_EQ(s->GetTransform()->LocalPosition(), (Vector3{0, 7, 1})) << "lands exactly; y and z untouched";
  EXPECT_EQ(calls, 1);
  // Steps well past the end, to show that the callback does not repeat and the tween leaves the
  // active count.
  t.Step(5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValueIsReadWhenMovingBegins) {
  auto* s = Stagebit::Create("card");
  auto* tr = s->GetTransform();
  auto h = Tween::ScaleTo(tr, 1.0f, 0.25f).SetEase(Ease::Linear).SetDelay(0.25f).OnComplete(Counter());
  tr->LocalScale({0, 0, 0});  // set after the tween was made, still before it starts
  t.Step();
  EXPECT_EQ(tr->LocalScale(), Vector3::Zero()) << "still in its delay";
  t.Step();  // elapsed 0.25: starts, progress 0
  EXPECT_EQ(tr->LocalScale(), Vector3::Zero());
  // Progress is now 0.125 / 0.25 = 0.5, halfway from 0 to 1. Had the start been read when the
  // tween was made, at scale 1, this would read 1 instead.
  t.Step();
  EXPECT_NEAR(tr->LocalScale().x, 0.5f, 1e-6f);
  EXPECT_TRUE(h.IsActive());
  t.Step();
  EXPECT_EQ(tr->LocalScale(), Vector3::One());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, TweensRunOnScaledGameTime) {
  auto* s = Stagebit::Create("s");
  Tween::LocalMoveXTo(s->GetTransform(), 8, 1).SetEase(Ease::Linear).OnComplete(Counter());
  Time::TimeScale(0);
  t.Step(4);
  EXPECT_FLOAT_EQ(s->GetTransform()->LocalPosition().x, 0) << "paused game time holds tweens";
  Time::TimeScale(0.5f);
  // Four steps at half speed add 4 * 0.0625 = 0.25 s of the 1 s tween, a quarter of the way to 8.
  t.Step(4);
  EXPECT_FLOAT_EQ(s->GetTransform()->LocalPosition().x, 2);
  Time::TimeScale(1);
  // Six full steps add the remaining 0.75 s, so completion falls exactly on the last one.
  t.Step(6);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, WorldPositionAndLocalPositionTweensUnderAMovedParent) {
  auto* parent = Stagebit::Create("parent");
  parent->GetTransform()->Position({100, 0, 0});
  auto* a = Stagebit::Create("a", parent->GetTransform());
  auto* b = Stagebit::Create("b", parent->GetTransform());
  // Both tweens get the same numbers under a parent at x = 100. The world tween ends at world x
  // 10, the local one at 100 + 10 = 110.
  Tween::MoveTo(a->GetTransform(), {10, 20, 0}, 0.25f);
  Tween::LocalMoveTo(b->GetTransform(), {10, 20, 0}, 0.25f);
  t.Step(2);
  EXPECT_EQ(a->GetTransform()->Position(), (Vector3{10, 20, 0}));
  EXPECT_EQ(b->GetTransform()->Position(), (Vector3{110, 20, 0}));
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedNeverCallsBack) {
  auto* parent = Stagebit::Create("panel");
  auto* box = Stagebit::Create("box", parent->GetTransform());
  auto* other = Stagebit::Create("other");
  // One target dies through its parent and the other directly, so both routes of destruction are
  // covered.
  auto inPanel = Tween::ScaleTo(box->GetTransform(), 2.0f, 0.25f).OnComplete(Counter());
  auto alone = Tween::ScaleTo(other->GetTransform(), 2.0f, 0.25f).OnComplete(Counter());
  t.Step();
  Object::Destroy(parent);  // requested this frame: the box goes with it
  Object::Destroy(other);
  t.Step(4);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(inPanel.IsActive());
  EXPECT_FALSE(alone.IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, KillStopsWhereItIsAndKillWithCompleteJumpsAndCallsOnce) {
  auto* s = Stagebit::Create("s");
  auto* tr = s->GetTransform();
  auto h = Tween::LocalMoveXTo(tr, 8, 0.5f).SetEase(Ease::Linear).OnComplete(Counter());
  t.Step();
  h.Kill();
  // One step of four: 8 * 0.25 = 2. The kill leaves that value in place, and the eight steps after
  // it must not change it.
  EXPECT_FLOAT_EQ(tr->LocalPosition().x, 2);
  t.Step(8);
  EXPECT_FLOAT_EQ(tr->LocalPosition().x, 2);
  EXPECT_EQ(calls, 0);

  auto h2 = Tween::LocalMoveXTo(tr, -4, 0.5f).OnComplete(Counter());
  // No step runs between creation and this kill, so the jump to -4 and the callback both happen
  // inside Kill itself.
  h2.Kill(true);
  EXPECT_FLOAT_EQ(tr->LocalPosition().x, -4);
  EXPECT_EQ(calls, 1);
  h2.Kill(true);
  EXPECT_EQ(calls, 1) << "a stale handle does nothing";
}

TEST_F(TweenTest, AStaleHandleNeverReachesATweenThatReusesItsSlot) {
  auto* s = Stagebit::Create("s");
  auto first = Tween::LocalMoveXTo(s->GetTransform(), 1, 0.125f);
  t.Step();  // first ends
  t.Step();  // its slot is swept and free
  // Made only after the sweep, so that it can take the slot `first` still refers to. The calls
  // through `first` must then leave this tween running to its own end.
  auto second = Tween::LocalMoveXTo(s->GetTransform(), 5, 0.5f).OnComplete(Counter());
  first.Kill();
  first.SetEase(Ease::InBack);
  EXPECT_TRUE(second.IsActive());
  t.Step(4);
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(s->GetTransform()->LocalPosition().x, 5);
}

TEST_F(TweenTest, ACompletionMayStartTheNextTweenWhichMovesFromTheNextFrame) {
  auto* s = Stagebit::Create("s");
  auto* tr = s->GetTransform();
  // Captures `tr` and the fixture by reference, which holds because the steps that run it happen
  // before this test returns. It creates a tween while the tween system is delivering a
  // completion.
  auto chain = Delegate<void()>::Lambda([&] {
    ++calls;
    Tween::LocalMoveXTo(tr, 0, 0.25f).SetEase(Ease::Linear).OnComplete(Counter());
  });
  Tween::LocalMoveXTo(tr, 4, 0.125f).OnComplete(chain);
  t.Step();
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(tr->LocalPosition().x, 4) << "the new tween has not moved yet";
  t.Step();
  EXPECT_FLOAT_EQ(tr->LocalPosition().x, 2);
  t.Step();
  EXPECT_EQ(calls, 2);
  // A result of 0 shows that neither link of the chain is still alive on this transform.
  EXPECT_EQ(Tween::KillTweensOf(tr), 0);
}

TEST_F(TweenTest, ZeroDurationCompletesInTheNextStepAndBadArgumentsAreErrors) {
  auto* s = Stagebit::Create("s");
  Tween::ScaleTo(s->GetTransform(), 3.0f, 0).OnComplete(Counter());
  // Even with no duration the target is untouched until a step runs, so the caller still has time
  // to attach the callback.
  EXPECT_EQ(s->GetTransform()->LocalScale(), Vector3::One());
  t.Step();
  EXPECT_EQ(s->GetTransform()->LocalScale(), (Vector3{3, 3, 3}));
  EXPECT_EQ(calls, 1);

  EXPECT_THROW(Tween::MoveTo(nullptr, {}, 1), NullReferenceError);
  EXPECT_THROW(Tween::MoveTo(s->GetTransform(), {}, -1), ArgumentError);
  EXPECT_THROW(Tween::MoveTo(s->GetTransform(), {}, std::nanf("")), ArgumentError);
  // The duration is valid here, unlike in the two lines above, so the error is the delay's.
  EXPECT_THROW(Tween::MoveTo(s->GetTransform(), {}, 1).SetDelay(-0.5f), ArgumentError);
}

TEST_F(TweenTest, KillTweensOfEndsOnlyThatTargetsTweens) {
  auto* a = Stagebit::Create("a");
  auto* b = Stagebit::Create("b");
  Tween::LocalMoveXTo(a->GetTransform(), 1, 1).OnComplete(Counter());
  Tween::ScaleTo(a->GetTransform(), 2.0f, 1).OnComplete(Counter());
  auto kept = Tween::LocalMoveXTo(b->GetTransform(), 1, 0.25f).OnComplete(Counter());
  // The count covers both kinds of tween on `a`, the move and the scale. The single callback seen
  // later is then that of `b`, which ends after 0.25 / 0.125 = 2 steps.
  EXPECT_EQ(Tween::KillTweensOf(a->GetTransform()), 2);
  t.Step(2);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(kept.IsActive());
  EXPECT_FLOAT_EQ(a->GetTransform()->LocalPosition().x, 0);
}

}  // namespace
