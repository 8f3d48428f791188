// The flow actions through small machines in a scene and the real frame loop.
#include <gtest/gtest.h>

#include "tests/statecraft/actions/ActionTestSupport.h"

using ActionTest::LoadObjects;
using ActionTest::MachineObject;
using ActionTest::State;

namespace {

// Runs small machines in a headless app and judges the flow actions by the state the machine
// reaches or by a variable it has filled. LoadObjects already runs one frame, in which the first
// state is entered, so the frame counts here start after that entry. The timing table checks each
// row from both sides: not done too early, and done by a last frame. The later tests cover what a
// single end state can't show: a delayed send dropped on leaving, the reach of a broadcast, the
// sequence of random picks and an entry cut short.
struct FlowCase {
  const char* what;
  const char* states;  // machine "M" on "Obj"; the case passes when it reaches "Done"
  // The check runs before each step, so the last frame stepped here is not itself checked for
  // being too early. With 3, the state is looked at after loading and after steps one and two, but
  // not after step three.
  int framesBefore;    // frames after loading in which it must not be done yet
  // Added to framesBefore this gives the deadline. A wait of 0.5 s is 30 frames, and 25 + 10 lets
  // it end as late as frame 35. Zero leaves no slack: the state must be reached by the end of the
  // frames before.
  int framesUntil;     // frames after those by which it must be done
};

// Headless frames are 1/60 s.
const FlowCase kFlowCases[] = {
    {"Wait finishes after its time of game time", R"([
      {"name": "A", "actions": [{"type": "Wait", "inputs": {"time": 0.5}}], "transitions": {"FINISHED": "Done"}},
      {"name": "Done"}])", 25, 10},
    {"Wait sends its finish event", R"([
      {"name": "A", "actions": [{"type": "Wait", "inputs": {"time": 0.1, "finishEvent": "Go"}}], "transitions": {"Go": "Done"}},
      {"name": "Done"}])", 4, 4},
    {"a one-second wait ends on the sixtieth frame (float deltas do not add up to 1)", R"([
      {"name": "A", "actions": [{"type": "Wait", "inputs": {"time": 1}}], "transitions": {"FINISHED": "Done"}},
      {"name": "Done"}])", 59, 0},
    {"Wait of no time finishes on entry", R"([
      {"name": "A", "actions": [{"type": "Wait", "inputs": {"time": 0}}], "transitions": {"FINISHED": "Done"}},
      {"name": "Done"}])", 0, 0},
    {"WaitFrames counts frames after entry", R"([
      {"name": "A", "actions": [{"type": "WaitFrames", "inputs": {"frames": 3}}], "transitions": {"FINISHED": "Done"}},
      {"name": "Done"}])", 2, 1},
    {"SendEvent to self at once", R"([
      {"name": "A", "actions": [{"type": "SendEvent", "inputs": {"sendEvent": "Go"}}], "transitions": {"Go": "Done"}},
      {"name": "Done"}])", 0, 0},
    {"SendEvent after a delay", R"([
      {"name": "A", "actions": [{"type": "SendEvent", "inputs": {"sendEvent": "Go", "delay": 0.25}}], "transitions": {"Go": "Done"}},
      {"name": "Done"}])", 12, 6},
    {"FinishOnEvent finishes when the event arrives", R"([
      {"name": "A", "actions": [{"type": "FinishOnEvent", "inputs": {"event": "Knock", "consume": true}},
                                {"type": "SendEvent", "inputs": {"sendEvent": "Knock", "delay": 0.1}}],
       "transitions": {"FINISHED": "Done", "Knock": "Wrong"}},
      {"name": "Wrong"}, {"name": "Done"}])", 4, 4},
    {"Time bound to a variable", R"([
      {"name": "A", "actions": [{"type": "Wait", "inputs": {"time": {"var": "t"}}}], "transitions": {"FINISHED": "Done"}},
      {"name": "Done"}])", 0, 0},
};

}  // namespace

TEST(FlowActions, WaitSendAndFinishReachTheirStateOnTime) {
  for (const FlowCase& c : kFlowCases) {
    SCOPED_TRACE(c.what);
    VantoTest::TestApp t;
    // Each row's machine gets the variable "t" with the value 0, though only the bound-time row
    // reads it. That row must therefore be done after the loading frame, like the constant zero
    // wait.
    ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", c.states, R"([{"name": "t", "type": "float", "value": 0}])") + "]"))
        << ActionTest::Errors();
    // For the one-second wait this looks at the state after 0 to 58 steps and then makes step 59.
    // With the loading frame that is the sixtieth frame, and with framesUntil at 0 the machine
    // must be done there.
    for (int i = 0; i < c.framesBefore; ++i) {
      ASSERT_NE(State("Obj"), "Done") << "frame " << i;
      t.Step();
    }
    // Stops as soon as "Done" is reached, so a row that finishes early in its window runs no
    // further frames.
    for (int i = 0; i < c.framesUntil && State("Obj") != "Done"; ++i) t.Step();
    EXPECT_EQ(State("Obj"), "Done");
  }
}

// "Leave" is due after about 3 frames and "Late" after about 12. State "B" has a transition on
// "Late", so a send that outlived state "A" would show up as "Wrong" instead of passing unnoticed.
TEST(FlowActions, LeavingTheStateCancelsADelayedSend) {
  VantoTest::TestApp t;
  ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", R"([
      {"name": "A", "actions": [{"type": "SendEvent", "inputs": {"sendEvent": "Late", "delay": 0.2}},
                                {"type": "SendEvent", "inputs": {"sendEvent": "Leave", "delay": 0.05}}],
       "transitions": {"Leave": "B"}},
      {"name": "B", "transitions": {"Late": "Wrong"}}, {"name": "Wrong"}])") + "]"));
  // Thirty frames are 0.5 s, well past the 0.2 s of the cancelled send.
  t.Step(30);
  EXPECT_EQ(State("Obj"), "B");
}

TEST(FlowActions, BroadcastReachesTheMachinesOfItsScope) {
  const std::string listener = R"([{"name": "Idle", "transitions": {"Ping": "Got"}}, {"name": "Got"}])";
  struct Case {
    const char* scope;
    // Whether the listener on the sender's own object, on its child and on an unrelated root must
    // have heard the event. excludeSelf leaves out only the sending machine, which is why "self"
    // is true even for the scope "Object".
    bool self, child, other;
  } cases[] = {{"Object", true, false, false}, {"ObjectAndChildren", true, true, false}, {"Scene", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scope);
    VantoTest::TestApp t;
    // The sender's own object carries a second, listening machine.
    std::string sender = R"({"name": "Sender", "components": [
        {"type": "Fsm", "fields": {"name": "Send", "states": [{"name": "S", "actions": [
          {"type": "BroadcastEvent", "inputs": {"scope": ")" + std::string(c.scope) + R"(", "sendEvent": "Ping", "excludeSelf": true}}]}]}},
        {"type": "Fsm", "fields": {"name": "Listen", "states": )" + listener + R"(}}],
      "children": [)" + MachineObject("Child", listener) + "]}";
    ASSERT_TRUE(LoadObjects(t, "[" + sender + ", " + MachineObject("Other", listener) + "]")) << ActionTest::Errors();
    t.Step();
    Vanto::Stagebit* s = Vanto::Stagebit::Find("Sender");
    // Looked up by machine name because the object carries two machines and State() would return
    // the first one, the sender.
    EXPECT_EQ(Statecraft::Fsm::Find(s, "Listen")->ActiveStateName() == "Got", c.self);
    EXPECT_EQ(State("Sender/Child") == "Got", c.child);
    EXPECT_EQ(State("Other") == "Got", c.other);
  }
}

TEST(FlowActions, RandomEventFollowsTheSeedWeightsAndNoRepeat) {
  // A machine that appends each pick to a string variable.
  auto run = [](std::uint64_t seed, const std::string& extra) {
    VantoTest::TestApp t;
    // Seeding has to come before loading, since the first pick is already made in the loading
    // frame.
    t.app().GetRandom().Seed(seed);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda returning a
    // string can't do.
    EXPECT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", R"([
        {"name": "Pick", "actions": [{"type": "RandomEvent", "inputs": {"events": ["A", "B", "C"])" + extra + R"(}}],
         "transitions": {"A": "GotA", "B": "GotB", "C": "GotC"}},
        {"name": "GotA", "actions": [{"type": "AppendString", "inputs": {"variable": {"var": "log"}, "add": "A"}}],
         "transitions": {"FINISHED": "Pause"}},
        {"name": "GotB", "actions": [{"type": "AppendString", "inputs": {"variable": {"var": "log"}, "add": "B"}}],
         "transitions": {"FINISHED": "Pause"}},
        {"name": "GotC", "actions": [{"type": "AppendString", "inputs": {"variable": {"var": "log"}, "add": "C"}}],
         "transitions": {"FINISHED": "Pause"}},
        {"name": "Pause", "actions": [{"type": "WaitFrames", "inputs": {"frames": 1}}], "transitions": {"FINISHED": "Pick"}}])",
                                                             R"([{"name": "log", "type": "string"}])") +
                                   "]"))
        << ActionTest::Errors();
    // "Pause" waits one frame between picks, which keeps the loop from picking endlessly within a
    // single frame and spreads the log over these 120 frames.
    t.Step(120);
    return ActionTest::Var<std::string>("Obj", "log");
  };
  const std::string a = run(7, "");
  // A long log gives the comparisons below their force: two different seeds could easily agree on
  // a handful of picks, but hardly on fifty.
  EXPECT_GE(a.size(), 50u);
  EXPECT_EQ(a, run(7, "")) << "the same seed makes the same picks";
  EXPECT_NE(a, run(8, ""));
  for (char c : {'A', 'B', 'C'}) EXPECT_NE(a.find(c), std::string::npos) << c;
  const std::string weighted = run(7, R"(, "weights": [0, 1, 0])");
  // With weights 0, 1, 0 only the middle event can be drawn, so the log must equal a string of its
  // own length made of "B" alone.
  EXPECT_EQ(weighted, std::string(weighted.size(), 'B'));
  const std::string noRepeat = run(7, R"(, "noRepeat": true)");
  // Starts at 1 because each pick is compared with the one before it. The fatal assertion stops at
  // the first repeat and prints the whole log once.
  for (std::size_t i = 1; i < noRepeat.size(); ++i) ASSERT_NE(noRepeat[i], noRepeat[i - 1]) << "at " << i << ": " << noRepeat;
}

TEST(FlowActions, AnEntryThatDeactivatesItsOwnObjectEndsTheEntry) {
  VantoTest::TestApp t;
  ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", R"([
      {"name": "A", "actions": [{"type": "SetActive", "inputs": {"activate": false}},
                                {"type": "AddInt", "inputs": {"variable": {"var": "i"}, "add": 1}}]}])",
                                                 R"([{"name": "i", "type": "int"}])") +
                                 "]"))
      << ActionTest::Errors();
  // The object has switched itself off and the search by name sees active objects only, so it is
  // taken from the scene's root list.
  auto roots = Vanto::SceneManager::GetActiveScene().GetRootStagebits();
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_FALSE(roots[0]->ActiveSelf());
  Statecraft::FsmVariable* i = roots[0]->GetComponent<Statecraft::Fsm>()->Variables().Find("i");
  // The variable has no value in the scene and starts at 0; had the second action still run, it
  // would be 1.
  EXPECT_EQ(i->GetInt(), 0) << "the state was left before its second action";
}
