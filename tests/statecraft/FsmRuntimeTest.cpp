// The machine's running rules: start, FINISHED, event filters, queued events, state switches,
// restart on enable, the loop guard and trigger forwarding.
#include <gtest/gtest.h>

#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "tests/statecraft/FsmTestSupport.h"

using namespace Statecraft;
using StatecraftTest::LoadMachine;
using StatecraftTest::Log;
using Strings = std::vector<std::string>;

namespace {

// Builds the JSON of one probe action. The second argument is spliced in as raw JSON members after
// the tag, so it must come without braces or a leading comma: Probe("a", "\"Count\": 1") gives
// inputs with Tag "a" and Count 1. Neither argument is escaped.
std::string Probe(const std::string& tag, const std::string& extra = "") {
  return R"({"type": "TestProbe", "inputs": {"Tag": ")" + tag + "\"" + (extra.empty() ? "" : ", " + extra) + "}}";
}

}  // namespace

// The start state is settled only when the machine initialises, so content, StartState and
// SetState can each still decide it up to then, the last one winning. In the third case the
// content says B, the code says C, and only C is entered.
TEST(Fsm, StartEntersTheStartStateAndAStartChangedBeforeInitialisationHolds) {
  struct Case {
    const char* description;
    const char* startInContent;  // null: none given
    // A leading "!" means the change goes through SetState with the mark cut off; otherwise it
    // goes through StartState.
    const char* changedTo;       // null: no change before start
    const char* expected;
  };
  const Case cases[] = {
      {"the first state by default", nullptr, nullptr, "A"},
      {"the start state of the content", "B", nullptr, "B"},
      {"a start changed before start", "B", "C", "C"},
      {"SetState before start changes the start", nullptr, "!C", "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    VantoTest::TestApp t;
    std::string start = c.startInContent ? std::string(R"("startState": ")") + c.startInContent + "\", " : "";
    std::string graph = "{" + start + R"("states": [
      {"name": "A", "actions": [)" + Probe("A", R"("FinishOnEnter": false)") + R"(]},
      {"name": "B", "actions": [)" + Probe("B", R"("FinishOnEnter": false)") + R"(]},
      {"name": "C", "actions": [)" + Probe("C", R"("FinishOnEnter": false)") + R"(]}]})";
    // Build the object unstarted, change the start, then let it start.
    t.content().Write("Scenes/S.scene.json",
                      R"({"objects": [{"name": "Obj", "active": false, "components": [{"type": "Fsm", "fields": )" + graph + "}]}]}");
    // The object is inactive in the scene, so this frame loads it without starting its machine.
    // That leaves the gap in which the start can be changed.
    Vanto::SceneManager::LoadScene("S");
    t.Step();
    auto* obj = Vanto::Stagebit::Find("Obj");
    if (!obj) {  // inactive objects are not found by name; take the scene's root
      // The scene holds a single object, so the last root is the one wanted.
      for (auto* r : Vanto::SceneManager::GetActiveScene().GetRootStagebits()) obj = r;
    }
    ASSERT_NE(obj, nullptr);
    Fsm* fsm = obj->GetComponent<Fsm>();
    EXPECT_FALSE(fsm->Initialised());
    if (c.changedTo) {
      std::string to = c.changedTo;
      if (to[0] == '!') fsm->SetState(to.substr(1));
      else fsm->StartState(to);
    }
    Log().clear();
    obj->SetActive(true);
    t.Step();
    EXPECT_TRUE(fsm->Initialised());
    EXPECT_EQ(fsm->ActiveStateName(), c.expected);
    // Comparing the whole log also shows that no other state was entered on the way. The probes
    // never finish and have no FramesToFinish, so the frame adds no entries of its own.
    EXPECT_EQ(Log(), Strings{std::string("enter ") + c.expected});
  }
}

// FINISHED waits for the slowest action, and a state without actions counts as finished at once.
// Done has no transitions, so a machine that got there stays for the check.
TEST(Fsm, FinishedFiresWhenEveryActionOfTheStateHasFinished) {
  struct Case {
    const char* description;
    std::string actions;
    int frames;
    const char* expected;
  };
  const Case cases[] = {
      {"all finish on entry", Probe("a") + "," + Probe("b"), 1, "Done"},
      {"one never finishes", Probe("a") + "," + Probe("b", R"("FinishOnEnter": false)"), 3, "Wait"},
      {"a state without actions", "", 1, "Done"},
      {"the last finishes in its third frame: not yet", Probe("a") + "," + Probe("b", R"("FinishOnEnter": false, "FramesToFinish": 3)"), 1, "Wait"},
      {"the last finishes in its third frame", Probe("a") + "," + Probe("b", R"("FinishOnEnter": false, "FramesToFinish": 3)"), 2, "Done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    VantoTest::TestApp t;
    Fsm* fsm = LoadMachine(t, R"({"states": [
      {"name": "Wait", "actions": [)" + c.actions + R"(], "transitions": {"FINISHED": "Done"}},
      {"name": "Done"}]})");
    ASSERT_NE(fsm, nullptr);
    // A probe with FramesToFinish 3 has counted 1 when LoadMachine returns. One more frame makes 2
    // and the state is still Wait; two more make 3 and the machine moves to Done.
    t.Step(c.frames);  // LoadMachine ran the first frame: entry, then the first every-frame step
    EXPECT_EQ(fsm->ActiveStateName(), c.expected);
  }
}

// An action that returns true from OnEvent stops the event before the transitions see it. The
// eater takes Open, so Idle stays active although it has a transition for it; Close is let through
// by both probes and switches the state.
TEST(Fsm, AnEventFilterConsumesItsEventAndLetsOthersPass) {
  VantoTest::TestApp t;
  Fsm* fsm = LoadMachine(t, R"({"states": [
    {"name": "Idle", "actions": [)" + Probe("eater", R"("FinishOnEnter": false, "Eat": "Open")") + "," +
                                 Probe("other", R"("FinishOnEnter": false)") + R"(],
     "transitions": {"Open": "Opened", "Close": "Closed"}},
    {"name": "Opened"}, {"name": "Closed"}]})");
  ASSERT_NE(fsm, nullptr);
  // Sent from outside a step, an event is handled before SendEvent returns, so the state can be
  // checked without running a frame.
  fsm->SendEvent("Open");
  EXPECT_EQ(fsm->ActiveStateName(), "Idle");
  fsm->SendEvent("Close");
  EXPECT_EQ(fsm->ActiveStateName(), "Closed");
  EXPECT_EQ(Log(), (Strings{"enter eater", "enter other", "ate Open", "exit eater", "exit other"}));
}

// The first action asks for a change while the second has yet to be entered. The log must show
// "enter a2" before "exit a1": every action of a state gets its entry before the state is left, so
// exits always pair with entries.
TEST(Fsm, EventsAndSwitchesFromInsideAStepAreHandledAfterTheStep) {
  struct Case {
    const char* description;
    std::string firstAction;
    Strings expected;
    const char* finalState;
  };
  const Case cases[] = {
      {"an event sent by an entry",
       Probe("a1", R"("SendOnEnter": "Go", "FinishOnEnter": false)"),
       {"enter a1", "enter a2", "exit a1", "exit a2", "enter b"},
       "B"},
      {"a state switch asked by an entry",
       Probe("a1", R"("SwitchOnEnter": "C", "FinishOnEnter": false)"),
       {"enter a1", "enter a2", "exit a1", "exit a2", "enter c"},
       "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    VantoTest::TestApp t;
    Fsm* fsm = LoadMachine(t, R"({"states": [
      {"name": "A", "actions": [)" + c.firstAction + "," + Probe("a2", R"("FinishOnEnter": false)") + R"(],
       "transitions": {"Go": "B"}},
      {"name": "B", "actions": [)" + Probe("b", R"("FinishOnEnter": false)") + R"(]},
      {"name": "C", "actions": [)" + Probe("c", R"("FinishOnEnter": false)") + R"(]}]})");
    ASSERT_NE(fsm, nullptr);
    // The frame run by LoadMachine is enough: the queued event or switch is handled in the same
    // frame as the entry that asked for it.
    EXPECT_EQ(Log(), c.expected);
    EXPECT_EQ(fsm->ActiveStateName(), c.finalState);
  }
}

// Switching is immediate and complete, even to the state that is already active. Reset is a global
// transition, so it leads out of B although B declares none.
TEST(Fsm, SetStateRunsTheExitStepsThenTheEntrySteps) {
  VantoTest::TestApp t;
  Fsm* fsm = LoadMachine(t, R"({"states": [
    {"name": "A", "actions": [)" + Probe("a") + R"(]},
    {"name": "B", "actions": [)" + Probe("b") + R"(]}],
    "globalTransitions": {"Reset": "A"}})");
  ASSERT_NE(fsm, nullptr);
  Log().clear();
  fsm->SetState("B");
  fsm->SetState("B");  // switching to the active state re-enters it
  fsm->SendEvent("Reset");
  EXPECT_EQ(Log(), (Strings{"exit a", "enter b", "exit b", "enter b", "exit b", "enter a"}));
  // An unknown name is refused before the active state is left, so A is still active afterwards.
  EXPECT_THROW(fsm->SetState("Nowhere"), Vanto::ArgumentError);
  EXPECT_EQ(fsm->ActiveStateName(), "A");
}

// The machine is moved from its start state A to B, then its object is switched off and on. With
// the flag it leaves B and enters A again; without it B goes on with neither an exit nor an entry.
TEST(Fsm, ReactivatingTheObjectRestartsOrResumesByTheFlag) {
  struct Case {
    bool restart;
    Strings expected;
    const char* state;
  };
  const Case cases[] = {
      {true, {"exit b", "enter a"}, "A"},
      {false, {}, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.restart ? "restart" : "resume");
    VantoTest::TestApp t;
    Fsm* fsm = LoadMachine(t, std::string(R"({"restartOnEnable": )") + (c.restart ? "true" : "false") + R"(, "states": [
      {"name": "A", "actions": [)" + Probe("a", R"("FinishOnEnter": false, "FramesToFinish": 100)") + R"(], "transitions": {"Go": "B"}},
      {"name": "B", "actions": [)" + Probe("b", R"("FinishOnEnter": false, "FramesToFinish": 100)") + R"(]}]})");
    ASSERT_NE(fsm, nullptr);
    fsm->SendEvent("Go");
    Log().clear();
    fsm->GetStagebit()->SetActive(false);
    fsm->SendEvent("Go");  // ignored while inactive
    fsm->GetStagebit()->SetActive(true);
    t.Step();
    // Every-frame steps of the state run again after the reactivation.
    Strings expected = c.expected;
    // The one frame after the reactivation adds one every-frame step, from the state that should
    // now be active: "frame a" after a restart, "frame b" after a resume.
    expected.push_back(std::string("frame ") + (c.restart ? "a" : "b"));
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(fsm->ActiveStateName(), c.state);
  }
}

// Neither state has actions, so each finishes at once and hands over to the other within a single
// step. From Ping, an even number of switches leads back to Ping, which is why the stop after 1000
// names that state.
TEST(Fsm, AnEndlessLoopOfTransitionsIsStoppedWithAnErrorNamingMachineAndState) {
  VantoTest::TestApp t;
  Fsm* fsm = LoadMachine(t, R"({"name": "Looper", "states": [
    {"name": "Ping", "transitions": {"FINISHED": "Pong"}},
    {"name": "Pong", "transitions": {"FINISHED": "Ping"}}]})");
  ASSERT_NE(fsm, nullptr);
  EXPECT_TRUE(Vanto::Debug::Contains("Fsm 'Looper' on 'Obj': more than 1000 transitions in one step, stopped in state 'Ping'",
                                     Vanto::LogLevel::Error));
  // The machine stays usable: a later step runs normally.
  fsm->SetState("Pong");
  t.Step();
  // Only a non-empty name is asked for, because Pong sets off the same loop again and the test is
  // about the machine still answering.
  EXPECT_FALSE(fsm->ActiveStateName().empty());
}

// Both probes of A finish on entry, but A has no FINISHED transition and stays active, so a
// finished action still gets the notifications it asked for. After the switch to B, the action
// that asked is no longer in the active state and hears nothing.
TEST(Fsm, TriggerNotificationsReachOnlyTheActiveStatesActionsThatAskForThem) {
  VantoTest::TestApp t;
  Fsm* fsm = LoadMachine(t, R"({"states": [
    {"name": "A", "actions": [)" + Probe("asks", R"("Triggers": true)") + "," + Probe("quiet") + R"(], "transitions": {"Go": "B"}},
    {"name": "B", "actions": [)" + Probe("b") + R"(]}]})");
  ASSERT_NE(fsm, nullptr);
  Log().clear();
  // A null collider will do here, since the probe logs the call without looking at its argument.
  fsm->OnTriggerStay2D(nullptr);
  fsm->OnTriggerExit2D(nullptr);
  EXPECT_EQ(Log(), (Strings{"stay asks", "leave asks"}));
  fsm->SendEvent("Go");
  Log().clear();
  fsm->OnTriggerStay2D(nullptr);
  EXPECT_TRUE(Log().empty());
}
