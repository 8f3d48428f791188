// The physics actions through machines on bodies in a scene and the real frame loop.
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/physics/Rigidbody2D.h"
#include "statecraft/FsmVariables.h"
#include "tests/statecraft/actions/ActionTestSupport.h"

using ActionTest::LoadObjects;
using ActionTest::MachineObject;
using ActionTest::State;

namespace {

// A unit ball with a rigid body (fields of the Rigidbody2D as JSON members) and machine "M".
std::string Ball(const std::string& name, float y, const std::string& states, const std::string& body = "",
                 const std::string& variables = "[]") {
  // The arguments are pasted in as raw JSON. `states` and `variables` must be whole arrays, while
  // `body` follows the mass value directly and so has to begin with a comma, as in `,
  // "m_GravityScale": 0`. The mass of 2 matters to the force cases, whose expected velocities are
  // divided by it.
  return R"({"name": ")" + name + R"(", "position": [0, )" + std::to_string(y) + R"(],
    "components": [{"type": "CircleCollider2D", "fields": {"m_Radius": 0.5}},
                   {"type": "Rigidbody2D", "fields": {"m_Mass": 2)" + body + R"(}},
                   {"type": "Fsm", "fields": {"name": "M", "variables": )" + variables + R"(, "states": )" + states +
         "}}]}";
}

// A wide static box at y = 0; `extra` adds JSON members (a tag, further components).
std::string Floor(bool trigger = false, const std::string& extra = "", const std::string& components = "") {
  // Both strings continue a list that is already open, so a non-empty one must start with a comma.
  // With a height of 1 the box's top lies at y = 0.5, so a ball of radius 0.5 dropped from y = 2
  // touches it after falling 1 unit.
  return R"({"name": "Floor")" + extra + R"(, "components": [{"type": "BoxCollider2D", "fields": {"m_Size": [10, 1], "m_IsTrigger": )" +
         (trigger ? "true" : "false") + "}}" + components + "]}";
}

Vanto::Rigidbody2D* BodyOf(const std::string& name) {
  // An unknown name and an object without a rigid body both give null, so a caller can't tell the
  // two apart.
  Vanto::Stagebit* s = Vanto::Stagebit::Find(name);
  return s ? s->GetComponent<Vanto::Rigidbody2D>() : nullptr;
}

}  // namespace

TEST(PhysicsActions, CollisionAndTriggerContactsBecomeMachineEvents) {
  // The ball's machine logs each event it takes and ends in "Done" when the case is met.
  const std::string log = R"([{"name": "log", "type": "string"}, {"name": "other", "type": "object"}])";
  // Builds a state that listens for one kind of contact and moves to `next` on "Hit". AppendString
  // runs on entry, not on the hit, so the log lists the step states entered: a ball that gets no
  // event still logs "Falling ". `inputs` lands inside the input object of CollisionEvent and must
  // start with a comma.
  auto step = [](const char* name, const char* kind, const char* next, const std::string& inputs = "") {
    return std::string(R"({"name": ")") + name + R"(", "actions": [
        {"type": "CollisionEvent", "inputs": {"kind": ")" + kind + R"(", "sendEvent": "Hit", "storeCollider": {"var": "other"})" +
           inputs + R"(}},
        {"type": "AppendString", "inputs": {"variable": {"var": "log"}, "add": ")" + name + R"( "}}],
       "transitions": {"Hit": ")" + next + R"("}})";
  };
  // The floor switches its collider off after a second, long after the ball has landed.
  const std::string vanishing = R"(, {"type": "Fsm", "fields": {"name": "F", "states": [
      {"name": "Wait", "actions": [{"type": "Wait", "inputs": {"time": 1}}], "transitions": {"FINISHED": "Off"}},
      {"name": "Off", "actions": [{"type": "SetColliderEnabled", "inputs": {"enabled": false}}]}]}})";
  struct Case {
    const char* what;
    std::string floor;
    std::string states;
    const char* endState;
    // The names of the step states in the order entered, with a space after each. "Done" has no
    // actions and adds nothing.
    const char* log;
    // Whether "other" must hold the floor at the end. It is false where no hit is reported, since
    // nothing is stored then.
    bool storesFloor;
  } cases[] = {
      {"a falling body hits the floor", Floor(),
       "[" + step("Falling", "CollisionEnter", "Done") + R"(, {"name": "Done"}])", "Done", "Falling ", true},
      {"the tag filter lets the floor's tag through", Floor(false, R"(, "tag": "Ground")"),
       "[" + step("Falling", "CollisionEnter", "Done", R"(, "collideTag": "Ground")") + R"(, {"name": "Done"}])", "Done",
       "Falling ", true},
      {"the tag filter holds back other tags", Floor(false, R"(, "tag": "Ground")"),
       "[" + step("Falling", "CollisionEnter", "Done", R"(, "collideTag": "Wall")") + R"(, {"name": "Done"}])",
       "Falling", "Falling ", false},
      {"a vanishing floor ends the contact", Floor(false, "", vanishing),
       "[" + step("Falling", "CollisionEnter", "Resting") + ", " + step("Resting", "CollisionExit", "Done") +
           R"(, {"name": "Done"}])",
       "Done", "Falling Resting ", true},
      {"a trigger is entered and left", Floor(true),
       "[" + step("Above", "TriggerEnter", "Inside") + ", " + step("Inside", "TriggerExit", "Done") +
           R"(, {"name": "Done"}])",
       "Done", "Above Inside ", true},
      {"a trigger gives no collision", Floor(true),
       "[" + step("Falling", "CollisionEnter", "Done") + R"(, {"name": "Done"}])", "Falling", "Falling ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantoTest::TestApp t;
    ASSERT_TRUE(LoadObjects(t, "[" + c.floor + ", " + Ball("Ball", 2, c.states, "", log) + "]")) << ActionTest::Errors();
    // 120 frames of 1/60 s are 2 s. The ball needs about 0.45 s to fall 1 unit onto the floor
    // (sqrt(2 / 9.81)) and about 0.78 s to fall the 3 units that take it clear of a trigger. The
    // vanishing floor goes after 1 s, so an expected event has time to arrive.
    t.Step(120);
    EXPECT_EQ(State("Ball"), c.endState);
    EXPECT_EQ(ActionTest::Var<std::string>("Ball", "log"), c.log);
    auto other = ActionTest::Var<Statecraft::ObjectValue>("Ball", "other");
    // Compared by identity with the object in the scene, so another object or none counts as not
    // storing the floor.
    EXPECT_EQ(other.object.Get() == Vanto::Stagebit::Find("Floor"), c.storesFloor);
    EXPECT_EQ(ActionTest::Errors(), "");
  }
}

TEST(PhysicsActions, VelocityForceAndGravityMoveTheBody) {
  struct Case {
    const char* what;
    // Action objects joined by commas. They run in list order, which "x alone keeps y" relies on:
    // the first sets (1, 2), then x = 5 leaves (5, 2).
    std::string actions;
    std::string body;  // further Rigidbody2D fields
    // Includes the frame run while loading, so the loop below steps one fewer. For the held force,
    // 60 frames are 1 s and give 4 / 2 * 1 = 2 units per second.
    int frames;
    Vanto::Vector2 velocity;
    // Wider where velocity builds up over frames. The held force adds about 2 / 60 = 0.033 per
    // frame, so 0.1 forgives a difference of up to three frames.
    float tolerance;
  } cases[] = {
      {"a velocity vector", R"({"type": "SetVelocity", "inputs": {"vector": [3, 4]}})", R"(, "m_GravityScale": 0)", 2,
       {3, 4}, 1e-4f},
      {"x alone keeps y", R"({"type": "SetVelocity", "inputs": {"vector": [1, 2]}},
                            {"type": "SetVelocity", "inputs": {"x": 5}})",
       R"(, "m_GravityScale": 0)", 2, {5, 2}, 1e-4f},
      {"an impulse changes velocity by impulse / mass", R"({"type": "AddForce", "inputs": {"force": [4, 0], "mode": "Impulse"}})",
       R"(, "m_GravityScale": 0)", 2, {2, 0}, 1e-4f},
      {"a force held for a second, whatever the frames", R"({"type": "AddForce", "inputs": {"force": [4, 0], "everyFrame": true}})",
       R"(, "m_GravityScale": 0)", 60, {2, 0}, 0.1f},
      {"gravity scale 0 stops the fall", R"({"type": "SetGravityScale", "inputs": {"gravityScale": 0}})", "", 30, {0, 0},
       1e-4f},
      {"gravity scale 2 falls twice as fast", R"({"type": "SetGravityScale", "inputs": {"gravityScale": 2}})", "", 31,
       {0, -2 * 9.81f * 0.5f}, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantoTest::TestApp t;
    // State "A" has no transitions and the scene has no floor, so neither a state change nor a
    // contact disturbs the velocity.
    ASSERT_TRUE(LoadObjects(t, "[" + Ball("Ball", 0, R"([{"name": "A", "actions": [)" + c.actions + "]}]", c.body) + "]"))
        << ActionTest::Errors();
    t.Step(c.frames - 1);
    Vanto::Vector2 v = BodyOf("Ball")->Velocity();
    EXPECT_NEAR(v.x, c.velocity.x, c.tolerance);
    EXPECT_NEAR(v.y, c.velocity.y, c.tolerance);
  }
}

// With "everyFrame" set, an action normally holds its state. Without a target it must finish
// instead, or the machine would be stuck in "A".
TEST(PhysicsActions, AMissingBodyOrColliderIsOneWarningAndTheActionFinishes) {
  const struct Case {
    const char* action;
    const char* warning;
  } cases[] = {
      {R"({"type": "SetVelocity", "inputs": {"x": 1, "everyFrame": true}})", "object 'Obj' has no Rigidbody2D"},
      {R"({"type": "AddForce", "inputs": {"force": [1, 0], "everyFrame": true}})", "object 'Obj' has no Rigidbody2D"},
      {R"({"type": "SetGravityScale", "inputs": {"everyFrame": true}})", "object 'Obj' has no Rigidbody2D"},
      {R"({"type": "SetColliderEnabled"})", "object 'Obj' has no 2D collider"},
      {R"({"type": "SetVelocity", "inputs": {"stagebit": {"var": "nobody"}, "everyFrame": true}})",
       "input 'stagebit' names no object (none or destroyed), so no Rigidbody2D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    VantoTest::TestApp t;
    // "nobody" is an object variable without a value. Binding to it passes the load, and the lack
    // of a target shows up when the action runs.
    ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", std::string(R"([{"name": "A", "actions": [)") + c.action +
                                                             R"(], "transitions": {"FINISHED": "Done"}}, {"name": "Done"}])",
                                                 R"([{"name": "nobody", "type": "object"}])") +
                                   "]"))
        << ActionTest::Errors();
    // Frames go on after the failure so that a warning repeated per frame would push the count
    // past one.
    t.Step(10);
    EXPECT_EQ(State("Obj"), "Done");
    // An assert, because the next line indexes the first entry and must not run on an empty list.
    ASSERT_EQ(Statecraft::FsmGlobals::Warnings().size(), 1u);
    EXPECT_EQ(Statecraft::FsmGlobals::Warnings()[0].message, c.warning);
    EXPECT_EQ(ActionTest::Errors(), "");
  }
}

TEST(PhysicsActions, BadInputsAreContentErrorsNamingTheAction) {
  // Errors are located from the scene file down to the action, which is counted from 1, so the
  // sole action of state "A" is #1.
  const std::string prefix = "Scenes/A.scene.json: object 'Obj', component 'Fsm', machine 'M', state 'A', action #1 ";
  const struct Case {
    const char* action;
    // The expected start of the message. Where it stops at a colon, the wording of the reason that
    // follows is left open.
    std::string error;
  } cases[] = {
      {R"({"type": "SetVelocity", "inputs": {"velocity": [1, 2]}})", prefix + "'SetVelocity': unknown input 'velocity'"},
      {R"({"type": "AddForce", "inputs": {"force": "up"}})", prefix + "'AddForce': field 'force':"},
      {R"({"type": "AddForce", "inputs": {"mode": "Shove"}})", prefix + "'AddForce': field 'mode':"},
      {R"({"type": "CollisionEvent", "inputs": {"kind": "TriggerEnter"}})",
       prefix + "'CollisionEvent': input 'sendEvent' needs an event name"},
      {R"({"type": "CollisionEvent", "inputs": {"sendEvent": "Hit", "storeCollider": "Sprites/Ball"}})",
       prefix + "'CollisionEvent': input 'storeCollider' must be bound to a variable of kind object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    VantoTest::TestApp t;
    // Unlike a missing body, these inputs make the load itself fail. This is an expectation and
    // not an assert, so the log is still searched and printed if the load succeeds.
    EXPECT_FALSE(LoadObjects(t, "[" + MachineObject("Obj", std::string(R"([{"name": "A", "actions": [)") + c.action + "]}]") + "]"));
    EXPECT_TRUE(Vanto::Debug::Contains(c.error, Vanto::LogLevel::Error)) << "expected: " << c.error << "\nlogged:\n"
                                                                         << ActionTest::Errors();
  }
}
