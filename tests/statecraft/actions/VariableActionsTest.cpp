// The variable actions through small machines in a scene and the real frame loop, and the
// content errors of bad inputs.
#include <gtest/gtest.h>

#include "tests/statecraft/actions/ActionTestSupport.h"

using ActionTest::LoadObjects;
using ActionTest::MachineObject;
using ActionTest::State;

namespace {

// Starting values that the rows below count from: i is 5, f is 1.5, b is false and s is "Key". The
// variables o and v are declared without a value, and the rows about none rely on o holding no
// object. Changing a value here changes the expected result of each row that reads it.
const char* kVariables = R"([
  {"name": "i", "type": "int", "value": 5}, {"name": "f", "type": "float", "value": 1.5},
  {"name": "b", "type": "bool", "value": false}, {"name": "s", "type": "string", "value": "Key"},
  {"name": "o", "type": "object"}, {"name": "v", "type": "vector3"}])";

// One state "A" running the actions; the case then checks a variable or the state reached.
struct ValueCase {
  const char* what;
  // A complete JSON array, pasted unquoted into the scene text, so a slip here fails the load
  // rather than a check.
  const char* actions;
  const char* transitions;  // from "A"; states "Yes", "No", "Less", "More" exist
  const char* expectState;  // "" to skip
  const char* var;          // "" to skip
  const char* expect;       // the variable's value as JSON
};

// A row checks a state, a variable or both. The transitions map the events an action sends to
// states, so the state reached tells which event was sent: in "IntSwitch match" i is 5, the second
// entry of compareTo, which pairs with the second event "Y" and leads to "Yes". In the tolerance
// row 1.5 and 1.55 are 0.05 apart, within 0.1, so they count as equal. The float results, such as
// 1.5 + 0.5 = 2.0, are exact in binary, which lets them be compared without a margin.
const ValueCase kCases[] = {
    {"SetInt", R"([{"type": "SetInt", "inputs": {"variable": {"var": "i"}, "value": 9}}])", "{}", "", "i", "9"},
    {"SetFloat from another variable", R"([{"type": "SetFloat", "inputs": {"variable": {"var": "f"}, "value": 2.25}}])", "{}", "",
     "f", "2.25"},
    {"SetBool", R"([{"type": "SetBool", "inputs": {"variable": {"var": "b"}, "value": true}}])", "{}", "", "b", "true"},
    {"SetString", R"([{"type": "SetString", "inputs": {"variable": {"var": "s"}, "value": "Door"}}])", "{}", "", "s", "\"Door\""},
    {"SetVector3", R"([{"type": "SetVector3", "inputs": {"variable": {"var": "v"}, "value": [1, 2, 3]}}])", "{}", "", "v",
     "[1.0, 2.0, 3.0]"},
    {"AddInt", R"([{"type": "AddInt", "inputs": {"variable": {"var": "i"}, "add": -7}}])", "{}", "", "i", "-2"},
    {"AddFloat", R"([{"type": "AddFloat", "inputs": {"variable": {"var": "f"}, "add": 0.5}}])", "{}", "", "f", "2.0"},
    {"AddInt every frame", R"([{"type": "AddInt", "inputs": {"variable": {"var": "i"}, "add": 1, "everyFrame": true}}])", "{}", "",
     "i", "10"},  // the load frame's entry and frame step, then three frames
    {"AppendString", R"([{"type": "AppendString", "inputs": {"variable": {"var": "s"}, "add": "hole"}}])", "{}", "", "s",
     "\"Keyhole\""},
    {"ToggleBool", R"([{"type": "ToggleBool", "inputs": {"variable": {"var": "b"}}}])", "{}", "", "b", "true"},
    {"CompareInt equal", R"([{"type": "CompareInt", "inputs": {"a": {"var": "i"}, "b": 5, "equal": "Y", "less": "L", "greater": "G"}}])",
     R"({"Y": "Yes", "L": "Less", "G": "More"})", "Yes", "", ""},
    {"CompareInt less", R"([{"type": "CompareInt", "inputs": {"a": {"var": "i"}, "b": 6, "equal": "Y", "less": "L", "greater": "G"}}])",
     R"({"Y": "Yes", "L": "Less", "G": "More"})", "Less", "", ""},
    {"CompareFloat within tolerance", R"([{"type": "CompareFloat", "inputs": {"a": {"var": "f"}, "b": 1.55, "tolerance": 0.1, "equal": "Y", "greater": "G"}}])",
     R"({"Y": "Yes", "G": "More"})", "Yes", "", ""},
    {"CompareFloat greater", R"([{"type": "CompareFloat", "inputs": {"a": {"var": "f"}, "b": 1.0, "equal": "Y", "greater": "G"}}])",
     R"({"Y": "Yes", "G": "More"})", "More", "", ""},
    {"CompareString ignoring case", R"([{"type": "CompareString", "inputs": {"a": {"var": "s"}, "b": "KEY", "ignoreCase": true, "equal": "Y", "notEqual": "N"}}])",
     R"({"Y": "Yes", "N": "No"})", "Yes", "", ""},
    {"CompareString with case", R"([{"type": "CompareString", "inputs": {"a": {"var": "s"}, "b": "KEY", "equal": "Y", "notEqual": "N", "storeResult": {"var": "b"}}}])",
     R"({"Y": "Yes", "N": "No"})", "No", "b", "false"},
    {"CompareObject of two nones", R"([{"type": "CompareObject", "inputs": {"a": {"var": "o"}, "b": null, "equal": "Y", "notEqual": "N"}}])",
     R"({"Y": "Yes", "N": "No"})", "Yes", "", ""},
    {"TestBool", R"([{"type": "TestBool", "inputs": {"value": {"var": "b"}, "isTrue": "Y", "isFalse": "N"}}])", R"({"Y": "Yes", "N": "No"})",
     "No", "", ""},
    {"TestString", R"([{"type": "TestString", "inputs": {"value": {"var": "s"}, "isEmpty": "Y", "isNotEmpty": "N"}}])",
     R"({"Y": "Yes", "N": "No"})", "No", "", ""},
    {"TestObject of none", R"([{"type": "TestObject", "inputs": {"value": {"var": "o"}, "isNone": "Y", "isNotNone": "N"}}])",
     R"({"Y": "Yes", "N": "No"})", "Yes", "", ""},
    {"TestObject of an asset", R"([{"type": "TestObject", "inputs": {"value": "Sprites/apple", "isNone": "Y", "isNotNone": "N"}}])",
     R"({"Y": "Yes", "N": "No"})", "No", "", ""},
    {"IntSwitch match", R"([{"type": "IntSwitch", "inputs": {"value": {"var": "i"}, "compareTo": [1, 5], "sendEvent": ["N", "Y"], "defaultEvent": "L"}}])",
     R"({"Y": "Yes", "N": "No", "L": "Less"})", "Yes", "", ""},
    {"IntSwitch default", R"([{"type": "IntSwitch", "inputs": {"value": 3, "compareTo": [1, 5], "sendEvent": ["N", "Y"], "defaultEvent": "L"}}])",
     R"({"Y": "Yes", "N": "No", "L": "Less"})", "Less", "", ""},
    {"RandomInt of a single value", R"([{"type": "RandomInt", "inputs": {"min": 4, "max": 4, "storeResult": {"var": "i"}}}])", "{}", "",
     "i", "4"},
    {"an action chain: set, add, compare", R"([{"type": "SetInt", "inputs": {"variable": {"var": "i"}, "value": 1}},
        {"type": "AddInt", "inputs": {"variable": {"var": "i"}, "add": 2}},
        {"type": "CompareInt", "inputs": {"a": {"var": "i"}, "b": 3, "equal": "Y", "less": "L", "greater": "G"}}])",
     R"({"Y": "Yes", "L": "Less", "G": "More"})", "Yes", "i", "3"},
};

}  // namespace

TEST(VariableActions, SetAddCompareTestAndSwitch) {
  // The rows share one test, but a new app and a new machine are built for each, so no row sees a
  // variable changed by an earlier one.
  for (const ValueCase& c : kCases) {
    SCOPED_TRACE(c.what);
    VantoTest::TestApp t;
    // The four target states have neither actions nor transitions, so a machine that reaches one
    // stays there and the check after the last frame still finds it.
    const std::string states = std::string(R"([{"name": "A", "actions": )") + c.actions + R"(, "transitions": )" +
                               c.transitions + R"(}, {"name": "Yes"}, {"name": "No"}, {"name": "Less"}, {"name": "More"}])";
    // A failed load ends the whole test, later rows included, because the lookups below need a
    // machine on "Obj".
    ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", states, kVariables) + "]")) << ActionTest::Errors();
    // The number of frames is part of the expected values. In "AddInt every frame" i goes from 5
    // to 7 during the load and gains one in each of these three frames, giving 10.
    t.Step(3);
    // Only the first character is looked at, so a row that skips a check must give an empty text
    // and not a null pointer. The same goes for var.
    if (*c.expectState) {
      EXPECT_EQ(State("Obj"), c.expectState);
    }
    if (*c.var) {
      Statecraft::FsmVariable* v = ActionTest::MachineOn("Obj")->Variables().Find(c.var);
      ASSERT_NE(v, nullptr);
      Vanto::ContentContext ctx;
      // Both sides are compared as parsed JSON, so the spacing in the expected text does not
      // matter, while a string needs its own escaped quotes.
      EXPECT_EQ(v->WriteValue(ctx), Vanto::Json::parse(c.expect));
    }
  }
}

// Plays the same machine three times with a chosen seed and compares the sequences of integers;
// the floats are checked for their range only.
TEST(VariableActions, RandomNumbersStayInRangeAndFollowTheSeed) {
  // The lambda returns a value, and the ASSERT macros work only in functions returning void, hence
  // the EXPECT on the load.
  auto run = [](std::uint64_t seed) {
    VantoTest::TestApp t;
    // Seeding has to come before the load, since the state is entered and its actions run during
    // the load frame, which already draws numbers.
    t.app().GetRandom().Seed(seed);
    EXPECT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", R"([{"name": "A", "actions": [
        {"type": "RandomInt", "inputs": {"min": -2, "max": 2, "storeResult": {"var": "i"}, "everyFrame": true}},
        {"type": "RandomFloat", "inputs": {"min": 0.5, "max": 0.75, "storeResult": {"var": "f"}, "everyFrame": true}},
        {"type": "AppendString", "inputs": {"variable": {"var": "s"}, "add": ".", "everyFrame": true}}]}])",
                                                             kVariables) +
                                   "]"));
    std::vector<int> ints;
    for (int i = 0; i < 200; ++i) {
      // One frame at a time, because an everyFrame action overwrites the stored number and a
      // larger step would hide the draws in between.
      t.Step();
      const int v = ActionTest::Var<int>("Obj", "i");
      const float f = ActionTest::Var<float>("Obj", "f");
      // The integer range includes both ends, while the float range below leaves out its upper
      // end: 2 is a valid draw, 0.75 is not.
      EXPECT_TRUE(v >= -2 && v <= 2) << v;
      EXPECT_TRUE(f >= 0.5f && f < 0.75f) << f;
      ints.push_back(v);
    }
    return ints;
  };
  // Seed 11 run twice must give the same 200 integers, and seed 12 must give others.
  const auto a = run(11);
  EXPECT_EQ(a, run(11));
  EXPECT_NE(a, run(12));
  // Each of the five integers has to turn up, which shows that both ends, -2 and 2, can really be
  // drawn. With even odds, 200 draws miss a given value with a chance of 0.8 to the power 200, so
  // a miss points to the range and not to bad luck.
  for (int want = -2; want <= 2; ++want) EXPECT_NE(std::find(a.begin(), a.end(), want), a.end()) << want;
}

// Bad inputs are content errors that name the file, machine, state and action.
TEST(VariableActions, BadInputsAreContentErrorsNamingThePlace) {
  struct Case {
    const char* what;
    // A single action object, not an array as in the table above, because it is placed behind
    // another action.
    const char* action;
    // A part of the expected message, searched for within the whole error text, so the wording
    // around it may change.
    const char* message;
  } cases[] = {
      {"unknown action", R"({"type": "SetIntt", "inputs": {}})", "unknown action 'SetIntt'"},
      {"unknown input", R"({"type": "SetInt", "inputs": {"variable": {"var": "i"}, "valu": 3}})", "unknown input 'valu'"},
      {"constant of the wrong kind", R"({"type": "SetInt", "inputs": {"variable": {"var": "i"}, "value": "three"}})",
       "field 'value'"},
      {"variable of another kind", R"({"type": "SetInt", "inputs": {"variable": {"var": "f"}, "value": 3}})",
       "variable \"f\" is float, not int"},
      {"unknown variable", R"({"type": "AddInt", "inputs": {"variable": {"var": "nope"}, "add": 1}})", "nope"},
      {"a constant where a variable is required", R"({"type": "SetInt", "inputs": {"variable": 3, "value": 3}})",
       "input 'variable' must be bound to a variable of kind int"},
      {"required variable left out", R"({"type": "RandomInt", "inputs": {"min": 1}})",
       "input 'storeResult' must be bound to a variable of kind int"},
      {"required event left out", R"({"type": "SendEvent", "inputs": {"delay": 1}})", "input 'sendEvent' needs an event name"},
      {"switch lists of different lengths", R"({"type": "IntSwitch", "inputs": {"compareTo": [1, 2], "sendEvent": ["A"]}})",
       "need the same number of entries, got 2 and 1"},
      {"weights that do not match the events", R"({"type": "RandomEvent", "inputs": {"events": ["A", "B"], "weights": [1]}})",
       "one weight for each of the 2 events"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VantoTest::TestApp t;
    // The bad action stands second in the second state, behind a Wait that takes its defaults. A
    // report that always named the first state or the first action would therefore fail the check
    // of the place.
    const std::string states = std::string(R"([{"name": "Start"}, {"name": "Shut", "actions": [{"type": "Wait"}, )") + c.action + "]}]";
    // The load itself must fail, not just log something. The last argument names the scene, which
    // is how "Bad" gets into the expected file name.
    EXPECT_FALSE(LoadObjects(t, "[" + MachineObject("Door", states, kVariables) + "]", "Bad"));
    // Actions are counted from 1 in messages, so the second entry of the array is #2.
    const std::string place = "Scenes/Bad.scene.json: object 'Door', component 'Fsm', machine 'M', state 'Shut', action #2";
    const std::string errors = ActionTest::Errors();
    // Place and reason are checked apart, so a failure shows which of the two is missing; the full
    // error text is printed with it.
    EXPECT_NE(errors.find(place), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
  }
}
