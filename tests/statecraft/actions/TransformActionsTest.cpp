// The transform actions through small machines in a scene and the real frame loop.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "statecraft/FsmVariables.h"
#include "tests/statecraft/actions/ActionTestSupport.h"

using ActionTest::LoadObjects;
using ActionTest::MachineObject;
using ActionTest::State;

namespace {

enum class Read { LocalPosition, Position, LocalRotation, Rotation, Scale };

Vanto::Vector3 ReadOf(const Vanto::Transform& t, Read r) {
  switch (r) {
    case Read::LocalPosition: return t.LocalPosition();
    case Read::Position: return t.Position();
    // The z angle comes from LocalRotationZ, so that cases can expect an angle as it was set, such
    // as -30 or 370, and not an equivalent within one turn.
    case Read::LocalRotation: return {t.LocalEulerAngles().x, t.LocalEulerAngles().y, t.LocalRotationZ()};
    case Read::Rotation: return t.EulerAngles();
    case Read::Scale: return t.LocalScale();
  }
  // Reached only by a value outside the enum, since the switch returns for the named ones.
  return {};
}

void ExpectNear(Vanto::Vector3 got, Vanto::Vector3 want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// "Parent" at (10, 0), turned 90 degrees, holds "Kid" (id 2) at local (1, 1), turned 10 degrees,
// scaled (2, 3, 1). The machine's object acts on Kid.
const char* kParent = R"({"name": "Parent", "position": [10, 0, 0], "rotation": [0, 0, 90],
    "children": [{"id": 2, "name": "Kid", "position": [1, 1, 0], "rotation": [0, 0, 10], "scale": [2, 3, 1]}]})";

// The target "ref" 2 is already filled in and followed by a comma, so `inputs` must hold at least
// one member. An action with a finish event passes its name as `leaveOn`.
std::string OneAction(const std::string& type, const std::string& inputs, const char* leaveOn = "FINISHED") {
  return R"([{"name": "S", "actions": [{"type": ")" + type + R"(", "inputs": {"stagebit": {"ref": 2}, )" + inputs +
         R"(}}], "transitions": {")" + leaveOn + R"(": "Done"}}, {"name": "Done"}])";
}

}  // namespace

// Parts that aren't given keep their value, and a single axis overrides the same axis of "vector":
// [3, 4, 5] with y = -1 and z = 2 gives (3, -1, 2).
TEST(TransformActions, SetPositionRotationAndScaleWriteTheGivenParts) {
  struct Case {
    const char* type;
    const char* inputs;
    // The space to read back in, which may differ from the one written. A world angle of 180 under
    // a parent turned by 90 is checked as a local angle of 90.
    Read read;
    // World cases follow from the parent's turn: Kid's local (1, 1) becomes (-1, 1) and, moved by
    // (10, 0), lands at (9, 1). Setting world y to 6 therefore has to give (9, 6).
    Vanto::Vector3 want;
  } cases[] = {
      {"SetPosition", R"("vector": [3, 4, 5])", Read::LocalPosition, {3, 4, 5}},
      {"SetPosition", R"("x": 7)", Read::LocalPosition, {7, 1, 0}},
      {"SetPosition", R"("vector": [3, 4, 5], "y": -1, "z": 2)", Read::LocalPosition, {3, -1, 2}},
      {"SetPosition", R"("vector": [3, 4], "space": "World")", Read::Position, {3, 4, 0}},
      {"SetPosition", R"("y": 6, "space": "World")", Read::Position, {9, 6, 0}},  // world x of Kid stays 9
      {"SetRotation", R"("z": 45)", Read::LocalRotation, {0, 0, 45}},
      {"SetRotation", R"("z": -30)", Read::LocalRotation, {0, 0, -30}},
      {"SetRotation", R"("z": 180, "space": "World")", Read::LocalRotation, {0, 0, 90}},
      {"SetRotation", R"("vector": [0, 0, 20], "z": 25)", Read::LocalRotation, {0, 0, 25}},
      {"SetScale", R"("vector": [4, 5, 6])", Read::Scale, {4, 5, 6}},
      {"SetScale", R"("y": 0.5)", Read::Scale, {2, 0.5f, 1}},
      {"SetScale", R"("vector": {"var": "v"}, "x": 9)", Read::Scale, {9, 8, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.inputs);
    VantoTest::TestApp t;
    // "v" is declared for the whole table, though one case binds it: (1, 8, 7) with x = 9 gives
    // (9, 8, 7).
    ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", OneAction(c.type, c.inputs), R"([{"name": "v", "type": "vector3", "value": [1, 8, 7]}])") +
                                   ", " + kParent + "]"))
        << ActionTest::Errors();
    EXPECT_EQ(State("Obj"), "Done");
    ExpectNear(ReadOf(*Vanto::Stagebit::Find("Parent/Kid")->GetTransform(), c.read), c.want);
  }
}

TEST(TransformActions, EveryFrameFollowsABoundValueAndNeverFinishes) {
  VantoTest::TestApp t;
  ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", OneAction("SetPosition", R"("x": {"var": "x"}, "everyFrame": true)"),
                                                  R"([{"name": "x", "type": "float", "value": 2}])") +
                                 ", " + kParent + "]"))
      << ActionTest::Errors();
  Vanto::Transform* kid = Vanto::Stagebit::Find("Parent/Kid")->GetTransform();
  // The bound value is already applied by the load, before any further frame.
  EXPECT_FLOAT_EQ(kid->LocalPosition().x, 2);
  // Changing the variable between frames has no effect on Kid by itself. The next step reads it
  // again, which shows that the binding isn't resolved just once on entry.
  ActionTest::MachineOn("Obj")->FindVariable("x", Statecraft::VarType::Float)->SetFloat(-4);
  t.Step();
  EXPECT_FLOAT_EQ(kid->LocalPosition().x, -4);
  t.Step(5);
  // "S" leaves on FINISHED, so still being there after six more frames shows that the event was
  // not sent.
  EXPECT_EQ(State("Obj"), "S");
}

TEST(TransformActions, OverTimeTheyPassTheEasedValueAndEndExactlyOnTheTarget) {
  struct Case {
    const char* type;
    // Time and finish event are appended by the loop, so they must not be repeated here.
    const char* inputs;  // over 1 s
    Vanto::Ease ease;
    Read read;
    // Both are in the space that `read` selects, and `from` must match Kid's pose in kParent:
    // local (1, 1, 0) is (9, 1, 0) in the world. An axis missing from `inputs` repeats its start
    // value in `to`.
    Vanto::Vector3 from, to;
  } cases[] = {
      {"MoveTo", R"("vector": [3.3, -2.7, 0.1])", Vanto::Ease::Linear, Read::LocalPosition, {1, 1, 0}, {3.3f, -2.7f, 0.1f}},
      {"MoveTo", R"("x": 0.7, "ease": "OutSine")", Vanto::Ease::OutSine, Read::LocalPosition, {1, 1, 0}, {0.7f, 1, 0}},
      {"MoveTo", R"("vector": [2.2, 5.1], "space": "World", "ease": "InQuad")", Vanto::Ease::InQuad, Read::Position, {9, 1, 0},
       {2.2f, 5.1f, 0}},
      {"RotateTo", R"("z": 370, "ease": "InOutSine")", Vanto::Ease::InOutSine, Read::LocalRotation, {0, 0, 10}, {0, 0, 370}},
      {"RotateTo", R"("z": -35.5)", Vanto::Ease::Linear, Read::LocalRotation, {0, 0, 10}, {0, 0, -35.5f}},
      {"ScaleTo", R"("vector": [0.3, 0.7, 1], "ease": "OutBack")", Vanto::Ease::OutBack, Read::Scale, {2, 3, 1}, {0.3f, 0.7f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.inputs);
    VantoTest::TestApp t;
    ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", OneAction(c.type, std::string(c.inputs) + R"(, "time": 1, "finishEvent": "Arrived")", "Arrived")) +
                                   ", " + kParent + "]"))
        << ActionTest::Errors();
    Vanto::Transform* kid = Vanto::Stagebit::Find("Parent/Kid")->GetTransform();
    // The loading frame entered the state and ran its first every-frame step: 1/60 s gone.
    t.Step(29);
    // 30 of 60 frames are done, hence 0.5. For the InQuad move this gives 0.25, so x is 9 + (2.2 -
    // 9) * 0.25 = 7.3 on the way.
    const float e = Vanto::Easing::Evaluate(c.ease, 0.5f);
    // The factor may exceed 1: OutBack swings past its target before settling, so the scale must
    // not be clamped to the range between start and end.
    ExpectNear(ReadOf(*kid, c.read), c.from + (c.to - c.from) * e);
    EXPECT_EQ(State("Obj"), "S");
    // The frame the finish event leads on is the frame the target is reached.
    for (int i = 0; i < 32 && State("Obj") != "Done"; ++i) t.Step();
    EXPECT_EQ(State("Obj"), "Done") << "finishEvent leads on";
    // Read right after the loop stops, so a target that arrived a frame later than the finish
    // event would be noticed.
    const Vanto::Vector3 end = ReadOf(*kid, c.read);
    if (c.read == Read::Position) {
      ExpectNear(end, c.to, 1e-5f);  // world placement goes through the parent's map
    } else {
      // Exact equality, because start + (target - start) need not give back a value such as 3.3 in
      // floating point. The action has to write the target itself on its last step.
      EXPECT_EQ(end.x, c.to.x);
      EXPECT_EQ(end.y, c.to.y);
      EXPECT_EQ(end.z, c.to.z);
    }
  }
}

TEST(TransformActions, AWorldTurnStartsFromTheAngleAsSetNotItsFoldedForm) {
  // Kid's world angle is -110 as set (folded: 250); turning to -90 is 20 degrees, not 340.
  const char* negative = R"({"name": "Parent", "rotation": [0, 0, -120],
      "children": [{"id": 2, "name": "Kid", "rotation": [0, 0, 10]}]})";
  VantoTest::TestApp t;
  ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", OneAction("RotateTo", R"("z": -90, "space": "World", "time": 1)")) + ", " +
                                 negative + "]"))
      << ActionTest::Errors();
  Vanto::Transform* kid = Vanto::Stagebit::Find("Parent/Kid")->GetTransform();
  t.Step(29);
  // Halfway from -110 to -90 is -100, which EulerAngles reports as 260. Starting from the folded
  // 250 would give 80 here. No ease is named, and the result relies on the default being linear.
  EXPECT_NEAR(kid->EulerAngles().z, 260, 1e-2f);
  // With the loading frame this makes 62 frames, two more than the second needs, so rounding can't
  // leave the turn unfinished.
  t.Step(32);
  EXPECT_EQ(State("Obj"), "Done");
  // The target of -90 also reads back folded, as 270.
  EXPECT_NEAR(kid->EulerAngles().z, 270, 1e-3f);
}

TEST(TransformActions, NoTimeAppliesTheTargetOnEntry) {
  VantoTest::TestApp t;
  // With a time of 0 there is no frame to interpolate over. Both checks follow the load directly,
  // so the scale and the FINISHED event must come from the entry itself.
  ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", OneAction("ScaleTo", R"("vector": [5, 5, 5], "time": 0)")) + ", " + kParent + "]"))
      << ActionTest::Errors();
  EXPECT_EQ(Vanto::Stagebit::Find("Parent/Kid")->GetTransform()->LocalScale(), Vanto::Vector3(5, 5, 5));
  EXPECT_EQ(State("Obj"), "Done");
}
