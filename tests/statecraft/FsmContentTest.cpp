// Machines from content: variables and globals behind inputs, event targets, content errors,
// cloning and the graph export.
#include <gtest/gtest.h>

#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "statecraft/FsmDot.h"
#include "tests/statecraft/FsmTestSupport.h"

using namespace Statecraft;
using StatecraftTest::LoadMachine;
using StatecraftTest::Log;

namespace {

// Writes a float into its input and reads an int input into a string output: enough to show
// that inputs bound to variables share the variable's storage.
struct CopyAction : FsmAction {
  // The three inputs take a constant or a binding to a variable from content, and the code in
  // OnEnter is the same for both: what is behind the input decides where a write ends up.
  FsmInt Source;
  FsmInt Target;
  FsmFloat Store;
  // Store begins as none, so an action whose content gives no Store has nowhere to put the float.
  // Content that names a variable for it replaces that state.
  void Reset() override { Store.SetNone(); }
  void Fields(Vanto::FieldVisitor& v) override {
    v("Source", Source);
    v("Target", Target);
    v("Store", Store);
  }
  void OnEnter() override {
    // With Source bound to a variable holding 3, the variable behind Target holds 30 after this
    // line. Nothing is copied back later, so a test can read the variable as soon as the entry is
    // over.
    Target.Value(Source.Value() * 10);
    Store.Value(2.5f);  // ignored when unset
    Finish();
  }
};
// Content creates the action by this registered name, not by the C++ type name, so the two "type"
// strings in the scenes below must match it.
RegisterAction<CopyAction> regCopy("TestCopy");

// Sends its event once per entry and finishes in the same entry, so several of these in one state
// address several targets in one step.
struct SendTo : FsmAction {
  FsmEventTarget Target;
  FsmEvent Event;
  void Fields(Vanto::FieldVisitor& v) override {
    v("Target", Target);
    v("Event", Event);
  }
  void OnEnter() override {
    SendEvent(Target, Event);
    Finish();
  }
};
RegisterAction<SendTo> regSendTo("TestSendTo");

}  // namespace

// Three copies run in the entry of A: seed 3 gives result 30, the global Stage 4 gives Out 40, and
// the constant 7 shows that an action with neither Target nor Store bound runs without harm to the
// others.
TEST(FsmContent, InputsBoundToMachineAndGlobalVariablesUseTheirStorage) {
  VantoTest::TestApp t;
  // The globals are written before the machine is loaded, because its inputs name Stage and Out
  // and an unknown global is a content error.
  t.content().Write("Statecraft/Globals.json",
                    R"({"variables": [{"name": "Stage", "type": "int", "value": 4}, {"name": "Out", "type": "int"}]})");
  Fsm* fsm = LoadMachine(t, R"({"variables": [{"name": "seed", "type": "int", "value": 3}, {"name": "result", "type": "int"},
                                              {"name": "f", "type": "float"}],
    "states": [{"name": "A", "actions": [
      {"type": "TestCopy", "inputs": {"Source": {"var": "seed"}, "Target": {"var": "result"}, "Store": {"var": "f"}}},
      {"type": "TestCopy", "inputs": {"Source": {"global": "Stage"}, "Target": {"global": "Out"}}},
      {"type": "TestCopy", "inputs": {"Source": 7}}
    ]}]})");
  ASSERT_NE(fsm, nullptr);
  EXPECT_EQ(fsm->FindVariable("result", VarType::Int)->GetInt(), 30);
  EXPECT_EQ(fsm->FindVariable("f", VarType::Float)->GetFloat(), 2.5f);
  EXPECT_EQ(FsmGlobals::Find("Out", VarType::Int)->GetInt(), 40);
  EXPECT_EQ(fsm->FindVariable("result", VarType::Float), nullptr) << "variables are found by name and kind";

  // Code writing the variables is seen by the bound inputs on the next entry.
  fsm->FindVariable("seed", VarType::Int)->SetInt(5);
  FsmGlobals::Find("Stage", VarType::Int)->SetInt(6);
  // Changing a variable runs no action by itself. A has no transitions, so it is still active
  // here, and switching to it again repeats its entry: 5 becomes 50 and 6 becomes 60.
  fsm->SetState("A");
  EXPECT_EQ(fsm->FindVariable("result", VarType::Int)->GetInt(), 50);
  EXPECT_EQ(FsmGlobals::Find("Out", VarType::Int)->GetInt(), 60);
}

TEST(FsmContent, TheGamesGlobalsHoldTheCurrentStage) {
  VantoTest::TestAppOptions o;
  // Loads the game's own content instead of a globals file written by the test, so this fails when
  // the game's content no longer declares the variable as an int.
  o.useGameContent = true;
  VantoTest::TestApp t(o);
  EXPECT_NE(FsmGlobals::Find("LWGlobalCurStage", VarType::Int), nullptr);
}

// One entry of the sender tries three ways to address a machine: an object with a machine name, a
// direct reference to the component with id 4, and a name that the object has no machine for. The
// first two must switch Door and Lamp, which sit on the same object and are told apart only by the
// target.
TEST(FsmContent, EventTargetsReachNamedMachinesAndComponentsAndWarnWhenMissing) {
  VantoTest::TestApp t;
  t.content().Write("Scenes/T.scene.json", R"({"objects": [
    {"id": 1, "name": "Sender", "components": [{"type": "Fsm", "fields": {"name": "S", "states": [{"name": "A", "actions": [
      {"type": "TestSendTo", "inputs": {"Target": {"object": {"ref": 2}, "fsmName": "Door"}, "Event": "Open"}},
      {"type": "TestSendTo", "inputs": {"Target": {"fsm": {"ref": 4}}, "Event": "Open"}},
      {"type": "TestSendTo", "inputs": {"Target": {"object": {"ref": 2}, "fsmName": "Nope"}, "Event": "Open"}}]}]}}]},
    {"id": 2, "name": "Receiver", "components": [
      {"type": "Fsm", "fields": {"name": "Door", "states": [{"name": "Shut", "actions": [{"type": "TestProbe", "inputs": {"FinishOnEnter": false}}], "transitions": {"Open": "Open"}}, {"name": "Open"}]}},
      {"type": "Fsm", "id": 4, "fields": {"name": "Lamp", "states": [{"name": "Off", "actions": [{"type": "TestProbe", "inputs": {"FinishOnEnter": false}}], "transitions": {"Open": "On"}}, {"name": "On"}]}}]}]})");
  // The scene is loaded directly because LoadMachine writes a scene with a single object, and this
  // test needs a sender and a receiver.
  Vanto::SceneManager::LoadScene("T");
  t.Step();
  auto* receiver = Vanto::Stagebit::Find("Receiver");
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(Fsm::Find(receiver, "Door")->ActiveStateName(), "Open");
  EXPECT_EQ(Fsm::Find(receiver, "Lamp")->ActiveStateName(), "On");
  // Exactly one warning: the two targets that were found add none. It carries the name of the
  // sending machine S, which is where a content author has to look for the wrong target.
  ASSERT_EQ(FsmGlobals::Warnings().size(), 1u);
  EXPECT_EQ(FsmGlobals::Warnings()[0].message, "Could not find FSM: Nope");
  EXPECT_EQ(FsmGlobals::Warnings()[0].machine, "S");
  EXPECT_TRUE(Vanto::Debug::Contains("Could not find FSM: Nope", Vanto::LogLevel::Warning));
}

// Each case holds one mistake in an otherwise valid graph and the message it must log. The message
// narrows down as far as the mistake allows: errors in an action name the state and the action,
// counted from 1, while a bad start state or global transition belongs to no state and follows the
// machine's name directly.
TEST(FsmContent, ContentErrorsNameFileMachineStateAndCause) {
  struct Case {
    const char* description;
    std::string graph;
    std::string message;
  };
  // The parts of this prefix come from LoadMachine: the scene name "Bad" passed below, its object
  // "Obj" and its component type. The machine name M is set in the graph of each case.
  const std::string prefix = "Scenes/Bad.scene.json: object 'Obj', component 'Fsm', machine 'M'";
  const Case cases[] = {
      {"unknown action", R"({"name": "M", "states": [{"name": "A", "actions": [{"type": "NoSuchAction"}]}]})",
       prefix + ", state 'A', action #1 'NoSuchAction': unknown action 'NoSuchAction'"},
      {"unknown input", R"({"name": "M", "states": [{"name": "A", "actions": [{"type": "TestProbe", "inputs": {"Tga": "x"}}]}]})",
       prefix + ", state 'A', action #1 'TestProbe': unknown input 'Tga'"},
      {"wrong kind of constant", R"({"name": "M", "states": [{"name": "A", "actions": [{"type": "TestProbe", "inputs": {"Count": "x"}}]}]})",
       prefix + ", state 'A', action #1 'TestProbe': field 'Count':"},
      {"unknown variable", R"({"name": "M", "states": [{"name": "A", "actions": [{"type": "TestProbe", "inputs": {"Count": {"var": "n"}}}]}]})",
       prefix + ", state 'A', action #1 'TestProbe': field 'Count': unknown variable \"n\""},
      {"variable of another kind", R"({"name": "M", "variables": [{"name": "n", "type": "float"}], "states": [{"name": "A", "actions": [{"type": "TestProbe", "inputs": {"Count": {"var": "n"}}}]}]})",
       prefix + ", state 'A', action #1 'TestProbe': field 'Count': variable \"n\" is float, not int"},
      {"unknown global", R"({"name": "M", "states": [{"name": "A", "actions": [{"type": "TestProbe", "inputs": {"Count": {"global": "g"}}}]}]})",
       prefix + ", state 'A', action #1 'TestProbe': field 'Count': unknown global variable \"g\""},
      {"transition to an unknown state", R"({"name": "M", "states": [{"name": "A", "transitions": {"Go": "Z"}}]})",
       prefix + ", state 'A': transition on 'Go' leads to unknown state 'Z'"},
      {"unknown start state", R"({"name": "M", "startState": "Z", "states": [{"name": "A"}]})",
       prefix + ": unknown start state 'Z'"},
      {"global transition to an unknown state", R"({"name": "M", "globalTransitions": {"Go": "Z"}, "states": [{"name": "A"}]})",
       prefix + ": transition on 'Go' leads to unknown state 'Z'"},
      {"state declared twice", R"({"name": "M", "states": [{"name": "A"}, {"name": "A"}]})",
       prefix + ": state 'A' is declared twice"},
      {"unknown variable type", R"({"name": "M", "variables": [{"name": "v", "type": "colour"}], "states": []})",
       prefix + ": variable 'v': unknown type \"colour\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // A new app for each case, made inside the loop, keeps the errors and objects of one case out
    // of the next.
    VantoTest::TestApp t;
    Fsm* fsm = LoadMachine(t, c.graph, "Bad");
    EXPECT_EQ(fsm, nullptr);
    // The expected text may be only the start of what is logged: the case with a wrong constant
    // stops at "field 'Count':" and leaves the rest of the wording free.
    bool found = Vanto::Debug::Contains(c.message, Vanto::LogLevel::Error);
    std::string logged;
    for (auto& e : Vanto::Debug::Captured()) logged += e.message + "\n";
    EXPECT_TRUE(found) << "expected: " << c.message << "\nlogged:\n" << logged;
  }
}

// The original enters A once, which takes n from 2 to 3, and moves on to B. The clone must carry
// over the value 3 but not the active state: it enters A itself, reaches 4 and also ends in B. A
// value of 3 would mean that the clone never ran its own start.
TEST(FsmContent, AClonedMachineHasTheSameGraphAndStartsAfresh) {
  VantoTest::TestApp t;
  Fsm* fsm = LoadMachine(t, R"({"name": "M", "restartOnEnable": false, "variables": [{"name": "n", "type": "int", "value": 2}],
    "states": [{"name": "A", "actions": [{"type": "TestProbe", "inputs": {"Tag": "a", "Count": {"var": "n"}}}],
                "transitions": {"FINISHED": "B"}},
               {"name": "B", "actions": [{"type": "TestProbe", "inputs": {"Tag": "b", "FinishOnEnter": false}}]}],
    "globalTransitions": {"Back": "A"}})");
  ASSERT_NE(fsm, nullptr);
  Vanto::Stagebit* copy = Vanto::Instantiate(fsm->GetStagebit());
  // The clone runs its start in this frame. The original stays in B, whose probe has no Count, so
  // the step does not change its variable.
  t.Step();
  Fsm* clone = copy->GetComponent<Fsm>();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->FsmName(), "M");
  EXPECT_FALSE(clone->RestartOnEnable());
  EXPECT_EQ(clone->ActiveStateName(), "B");
  EXPECT_EQ(clone->FindVariable("n", VarType::Int)->GetInt(), 4) << "copied 3, then its own entry of A added 1";
  // Comparing the exported text covers the whole graph at once, including the global transition,
  // which neither machine has used.
  EXPECT_EQ(ToDot(GraphOf(*clone)), ToDot(GraphOf(*fsm)));
}

// The graph is built straight from JSON, so no app, scene or running machine is needed. The quotes
// in a state's name must come out escaped wherever the name is used, as source and as target of an
// edge, or the DOT text would break off inside the name.
TEST(FsmContent, TheGraphExportShowsStatesTransitionsAndEvents) {
  Vanto::Json fields = Vanto::Json::parse(R"({"name": "Door", "startState": "Shut", "events": ["Knock"],
    "globalTransitions": {"Reset": "Shut"},
    "states": [{"name": "Shut", "actions": [{"type": "TestProbe"}], "transitions": {"Open": "Open \"wide\""}},
               {"name": "Open \"wide\"", "transitions": {"FINISHED": "Shut"}}]})");
  std::string dot = ToDot(GraphFromJson(fields));
  EXPECT_NE(dot.find("digraph \"Door\""), std::string::npos) << dot;
  EXPECT_NE(dot.find("\"Shut\" -> \"Open \\\"wide\\\"\" [label=\"Open\"]"), std::string::npos) << dot;
  EXPECT_NE(dot.find("\"Open \\\"wide\\\"\" -> \"Shut\" [label=\"FINISHED\"]"), std::string::npos) << dot;
  EXPECT_NE(dot.find("\"Reset\""), std::string::npos) << dot;
  // Knock is declared but used by no transition, and it must still appear in the export.
  EXPECT_NE(dot.find("Knock"), std::string::npos) << dot;
  EXPECT_NE(dot.find("TestProbe"), std::string::npos) << dot;
}
