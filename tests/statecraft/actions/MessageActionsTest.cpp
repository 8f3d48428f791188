// SendMessage through machines in a scene: each kind of argument, each delivery, receivers.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "statecraft/FsmVariables.h"
#include "tests/statecraft/actions/ActionTestSupport.h"

using ActionTest::LoadObjects;
using ActionTest::State;

namespace {

// Sends messages from the machine on "Mid" to probe components on three nested objects and
// compares the text the probes leave behind. Each probe method appends its object's name, the
// message and the argument to this one string, so a single comparison covers who was called, with
// what and in which order. The string outlives each test app and must be cleared before every
// load, since the send happens in the loading frame. The tests then separate three outcomes:
// delivery, a machine warning with the machine going on, and a content error that stops the load.
std::string received;  // "<object>.<message>(<argument>) " for each call

struct MessageProbe : Vanto::Component {
  // Messages are registered per instance under the names the scenes use; a method left out here
  // would count as having no receiver.
  MessageProbe() {
    RegisterMessage("Ping", &MessageProbe::Ping);
    RegisterMessage("TakeInt", &MessageProbe::TakeInt);
    RegisterMessage("TakeFloat", &MessageProbe::TakeFloat);
    RegisterMessage("TakeString", &MessageProbe::TakeString);
    RegisterMessage("TakeBool", &MessageProbe::TakeBool);
    RegisterMessage("TakeObject", &MessageProbe::TakeObject);
  }
  // The trailing space separates calls, so the expected strings must end with one too.
  void Note(const std::string& what) { received += GetStagebit()->Name() + "." + what + " "; }
  void Ping() { Note("Ping()"); }
  void TakeInt(int v) { Note("TakeInt(" + std::to_string(v) + ")"); }
  // std::to_string writes a float with six decimals, so 2.5 is noted as "2.500000".
  void TakeFloat(float v) { Note("TakeFloat(" + std::to_string(v) + ")"); }
  void TakeString(std::string v) { Note("TakeString(" + v + ")"); }
  void TakeBool(bool v) { Note(std::string("TakeBool(") + (v ? "true" : "false") + ")"); }
  // A null argument is a valid call and is noted as "none", which tells it apart from a message
  // that was never sent.
  void TakeObject(Vanto::Stagebit* v) { Note("TakeObject(" + (v ? v->Name() : std::string("none")) + ")"); }
};
// Runs during static initialisation, so the type name is known before the first test loads a scene
// that uses it.
Vanto::RegisterComponent<MessageProbe> registerProbe("TestMessageProbe");

// Parent > Mid > Child, each with a probe; Mid's machine runs the given action, then "Done".
std::string Tree(const std::string& action) {
  // A component with no fields. It stands before the machine on "Mid", and the same text is used
  // for all three objects.
  const std::string probe = R"({"type": "TestMessageProbe"})";
  return R"([{"name": "Parent", "components": [)" + probe + R"(], "children": [
    {"name": "Mid", "id": 5, "components": [)" + probe + R"(, {"type": "Fsm", "fields": {"name": "M",
      "states": [{"name": "A", "actions": [)" + action + R"(], "transitions": {"FINISHED": "Done"}}, {"name": "Done"}]}}],
     "children": [{"name": "Child", "components": [)" + probe + R"(]}]}]}])";
}

std::string Send(const std::string& inputs) { return R"({"type": "SendMessage", "inputs": {)" + inputs + "}}"; }

}  // namespace

// The "argument" input alone chooses which value is passed. The last case sets intValue as well
// and still expects only the string to arrive, and the case with "Object" but no objectValue
// expects a null object. In the bound case both the message name and the number come from
// variables, giving TakeInt(42).
TEST(MessageActions, EachKindOfArgumentReachesTheReceiver) {
  const struct Case {
    const char* inputs;
    const char* received;
  } cases[] = {
      {R"("method": "Ping")", "Mid.Ping() "},
      {R"("method": "TakeInt", "argument": "Int", "intValue": 7)", "Mid.TakeInt(7) "},
      {R"("method": "TakeFloat", "argument": "Float", "floatValue": 2.5)", "Mid.TakeFloat(2.500000) "},
      {R"("method": "TakeString", "argument": "String", "stringValue": "hello")", "Mid.TakeString(hello) "},
      {R"("method": "TakeBool", "argument": "Bool", "boolValue": true)", "Mid.TakeBool(true) "},
      {R"("method": "TakeObject", "argument": "Object", "objectValue": {"ref": 5})", "Mid.TakeObject(Mid) "},
      {R"("method": "TakeObject", "argument": "Object")", "Mid.TakeObject(none) "},
      {R"("method": {"var": "name"}, "argument": "Int", "intValue": {"var": "n"})", "Mid.TakeInt(42) "},
      {R"("method": "TakeString", "argument": "String", "stringValue": "x", "intValue": 3)", "Mid.TakeString(x) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    VantoTest::TestApp t;
    received.clear();
    std::string tree = Tree(Send(c.inputs));
    // Variables for the bound case.
    tree.replace(tree.find(R"("name": "M",)"), 12,
                 R"("name": "M", "variables": [{"name": "name", "type": "string", "value": "TakeInt"},
                                            {"name": "n", "type": "int", "value": 42}],)");
    ASSERT_TRUE(LoadObjects(t, tree)) << ActionTest::Errors();
    EXPECT_EQ(received, c.received);
    EXPECT_EQ(State("Parent/Mid"), "Done");
    // A delivered message must leave no trace in either place: not in the machine warnings and not
    // in the engine's error log.
    EXPECT_TRUE(Statecraft::FsmGlobals::Warnings().empty());
    EXPECT_EQ(ActionTest::Errors(), "");
  }
}

// The expected strings fix the order as well as the reach: "Mid" is called first, then its parent
// or its child. The object left out in each case has a probe too, so a message that went too far
// would be seen.
TEST(MessageActions, DeliveryReachesTheObjectItsParentsOrItsChildren) {
  const struct Case {
    const char* delivery;
    const char* received;
  } cases[] = {
      {"Self", "Mid.Ping() "}, {"Upwards", "Mid.Ping() Parent.Ping() "}, {"Broadcast", "Mid.Ping() Child.Ping() "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delivery);
    VantoTest::TestApp t;
    received.clear();
    ASSERT_TRUE(LoadObjects(t, Tree(Send(std::string(R"("method": "Ping", "delivery": ")") + c.delivery + "\""))))
        << ActionTest::Errors();
    EXPECT_EQ(received, c.received);
  }
}

TEST(MessageActions, AMissingReceiverIsAWarningOnlyWhenRequired) {
  const struct Case {
    const char* inputs;
    // Compared in full, not as a part of the message, so a change of wording in the action has to
    // be repeated here.
    const char* warning;  // null: none
  } cases[] = {
      {R"("method": "Nope", "requireReceiver": true)", "message 'Nope' has no receiver on 'Mid'"},
      {R"("method": "Nope")", nullptr},
      {R"("method": "Ping", "stagebit": {"var": "nobody"})", "input 'stagebit' names no object (none or destroyed), so no object to send 'Ping' to"},
      {R"("method": "TakeObject", "argument": "Object", "objectValue": "Sprites/Ball")",
       "objectValue 'Sprites/Ball' is an asset, not a scene object; 'TakeObject' not sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    VantoTest::TestApp t;
    received.clear();
    std::string tree = Tree(Send(c.inputs));
    // Declares "nobody" as an object variable with no value, so that the bound "stagebit" input
    // resolves to no object at run time.
    tree.replace(tree.find(R"("name": "M",)"), 12, R"("name": "M", "variables": [{"name": "nobody", "type": "object"}],)");
    ASSERT_TRUE(LoadObjects(t, tree)) << ActionTest::Errors();
    EXPECT_EQ(received, "");
    // None of these problems holds up the machine: the action finishes and the transition is taken
    // whether or not it warned.
    EXPECT_EQ(State("Parent/Mid"), "Done");
    const auto& warnings = Statecraft::FsmGlobals::Warnings();
    if (c.warning) {
      // Fatal, because the next line reads the first warning and must not do so on an empty list.
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0].message, c.warning);
    } else {
      EXPECT_TRUE(warnings.empty());
    }
    EXPECT_EQ(ActionTest::Errors(), "") << "the engine's own missing-receiver error is not raised";
  }
}

TEST(MessageActions, BadInputsAreContentErrorsNamingTheAction) {
  // The position that each content error has to name, from the scene file down to the action;
  // actions are counted from 1.
  const std::string prefix =
      "Scenes/A.scene.json: object 'Mid', component 'Fsm', machine 'M', state 'A', action #1 'SendMessage': ";
  const struct Case {
    const char* inputs;
    std::string error;
  } cases[] = {
      {R"("argument": "Int")", prefix + "input 'method' needs a message name"},
      {R"("method": "Ping", "delivery": "Sideways")", prefix + "field 'delivery':"},
      {R"("method": "Ping", "intValue": "seven")", prefix + "field 'intValue':"},
      {R"("method": "Ping", "reciever": true)", prefix + "unknown input 'reciever'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    VantoTest::TestApp t;
    // The load is refused as a whole, so a bad input never gets as far as a running machine.
    EXPECT_FALSE(LoadObjects(t, Tree(Send(c.inputs))));
    EXPECT_TRUE(Vanto::Debug::Contains(c.error, Vanto::LogLevel::Error)) << "expected: " << c.error << "\nlogged:\n"
                                                                         << ActionTest::Errors();
  }
}
