// Stage transitions of multi-stage levels through the level scene and the bus: the camera's
// place per stage, the stage buttons' codes, clamping, the machine-driven form, the global
// "LWGlobalCurStage", and the machine-control actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDExecuteMgr.h"
#include "framework/data/KDSaveData.h"
#include "game/actions/LWFsmControl.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelScene.h"
#include "statecraft/Fsm.h"
#include "tests/support/DirectorContent.h"
#include "tests/support/TestApp.h"

namespace {

// Loads small levels written as JSON, sends ChangeStage over the event bus and checks the stage,
// the camera, the HUD events and the global variable that come out of it. The fixture starts the
// game with a launch class that does nothing, so a test decides by itself which scene is loaded. A
// HUD probe on the bus records the codes and the box events, and further tests run the same
// transition through state machines and check the actions that control them. The content must be
// written before the app starts, and the probe must leave the bus before it is destroyed.
struct NoLaunch : Kordo::KDLaunchApp {
  void StartUp() override {}
};
Kordo::RegisterLaunchClass<NoLaunch> registerNoLaunch("tests", "StageTransitionTestLaunch");

// What the transition tells the HUD: codes, and the box shown again with the switch bit.
struct HudProbe {
  std::vector<int> codes;
  int boxShown = 0;
  void OnCode(const std::string&, const Kordo::KDEventArgs& a) { codes.push_back(a.at(0).AsInt()); }
  // Counts only the pair (true, 1); hiding the box, or showing it with another second argument,
  // leaves boxShown as it was.
  void OnBox(const std::string&, const Kordo::KDEventArgs& a) {
    if (a.at(0).AsBool() && a.at(1).AsInt() == 1) ++boxShown;
  }
};

// A level of `total` stages; `extra` is more components of the level object, `objects` more
// root objects.
std::string Level(int total, int cur, const std::string& extra = "", const std::string& objects = "") {
  // The text is spliced together unparsed: `extra` follows a component and `objects` follows an
  // object, so a non-empty value of either has to begin with a comma.
  return R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Level", "components": [{"type": "LevelScene", "fields": {"m_TotalStage": )" +
         std::to_string(total) + R"(, "m_CurStage": )" + std::to_string(cur) + "}}" + extra + "]}" + objects + "]}";
}

class StageTransitionTest : public ::testing::Test {
protected:
  static VantoTest::TestAppOptions Options() {
    VantoTest::TestAppOptions o;
    // Options are fixed when the member `t` is built, which is before SetUp runs; setting them
    // there would come too late.
    o.runStartupHooks = true;
    return o;
  }
  void SetUp() override {
    // Director content and the globals file go in before Start, so that the launch class and
    // "LWGlobalCurStage" are there when the game comes up.
    VantoTest::WriteDirectorContent(t.content(), "tests", "StageTransitionTestLaunch");
    t.content().Write("Statecraft/Globals.json", R"({"variables": [{"name": "LWGlobalCurStage", "type": "int"}]})");
    t.app().Start();
    Kordo::KDExecuteMgr::SP().Init(Game::LWExecuteTag::TagMaxNum);
    // Saves go to the test's own data directory, and the user data is initialised only after this
    // is set.
    Kordo::KDSaveData::SP().Directory(t.data().Str());
    Game::LWUserDataManager::SP().Init();
    // The address of `hud` is passed as the owner as well as the target, which lets TearDown drop
    // both handlers with one RemoveAllEvent.
    bus().AddEvent(Game::LWEvent::LWUI_GameUI_UpdateStageBtn, Kordo::KDEventHandler::From<&HudProbe::OnCode>(&hud), &hud);
    bus().AddEvent(Game::LWEvent::LWUI_GameUI_VisbleStageBtnBox, Kordo::KDEventHandler::From<&HudProbe::OnBox>(&hud), &hud);
  }
  void TearDown() override {
    // `hud` is declared after `t` and so is destroyed before it; handlers left on the bus would
    // point at a dead probe while the app shuts down.
    bus().RemoveAllEvent(&hud);
    Kordo::KDSaveData::SP().Directory("");
  }
  // Scenes are cached by name: each content gets a name of its own.
  bool Load(const std::string& scene, const std::string& name = "L") {
    t.content().Write("Scenes/" + name + ".scene.json", scene);
    Kordo::KDDirector::SP().LoadScene(name);
    // One frame lets the requested scene become active. A scene that can't be built leaves another
    // name active, so the result is false, which the bad-input test relies on.
    t.Step(1);
    return Vanto::SceneManager::GetActiveScene().Name() == name;
  }
  static Kordo::KDEventManager& bus() { return Kordo::KDEventManager::SP(); }
  static void ChangeStage(Kordo::KDEventArgs args) { bus().ExecuteEvent(Game::LWEvent::ChangeStage, args); }
  static float CameraX() { return Vanto::Stagebit::Find("Main Camera")->GetTransform()->Position().x; }
  static int Stage() { return Vanto::Stagebit::Find("Level")->GetComponent<Game::LevelScene>()->CurStage(); }
  // The pointer from Find is used unchecked: the globals file written in SetUp has to declare this
  // variable as an int.
  static int GlobalStage() { return Statecraft::FsmGlobals::Find("LWGlobalCurStage", Statecraft::VarType::Int)->GetInt(); }

  VantoTest::TestApp t{Options()};
  HudProbe hud;
};

}  // namespace

TEST_F(StageTransitionTest, ThreeStagesPlaceTheCameraAndSendTheButtonCodes) {
  ASSERT_TRUE(Load(Level(3, 1)));
  // Loading alone sends one code, 0 for the first stage, before any ChangeStage.
  EXPECT_EQ(hud.codes, std::vector<int>{0});
  EXPECT_FLOAT_EQ(CameraX(), 0);
  EXPECT_EQ(GlobalStage(), 1);
  // One argument is a relative step, while a leading 0 makes the second argument the absolute
  // stage. Stages lie 8.55 apart, so stage 3 puts the camera at 2 * 8.55 = 17.1. In this level of
  // three the codes are 0 for the first stage, 1 for the middle one and 2 for the last.
  struct Step {
    Kordo::KDEventArgs args;
    int stage;
    float x;
    int code;
  } steps[] = {
      {{1}, 2, 8.55f, 1},      // the HUD's next button
      {{1}, 3, 17.1f, 2},
      {{1}, 3, 17.1f, 2},      // past the last: clamped, yet the transition runs again
      {{-1}, 2, 8.55f, 1},     // previous
      {{0, 7}, 3, 17.1f, 2},   // an absolute stage past the end
      {{0, -2}, 1, 0.0f, 0},   // and before the start
  };
  // The rows build on each other: each starts from the stage the row before left, so they can't be
  // reordered without new expected values.
  for (const Step& s : steps) {
    // Cleared per row, so the comparison proves that exactly one code was sent and not just that
    // the last one was right.
    hud.codes.clear();
    const int shown = hud.boxShown;
    ChangeStage(s.args);
    EXPECT_EQ(Stage(), s.stage);
    EXPECT_NEAR(CameraX(), s.x, 1e-4);
    EXPECT_EQ(hud.codes, std::vector<int>{s.code});
    EXPECT_EQ(hud.boxShown, shown + 1) << "the box is shown again when the camera has arrived";
    EXPECT_EQ(GlobalStage(), s.stage);
  }
}

TEST_F(StageTransitionTest, ALevelOfOneStageSendsNoSwitchingAndIgnoresChangeStage) {
  ASSERT_TRUE(Load(Level(1, 1)));
  // -1 is the code for a level with nothing to switch to. The list still holds this single entry
  // after both requests, the absolute and the relative one, so neither ran a transition.
  EXPECT_EQ(hud.codes, std::vector<int>{-1});
  ChangeStage({0, 2});
  ChangeStage({1});
  EXPECT_EQ(Stage(), 1);
  EXPECT_FLOAT_EQ(CameraX(), 0);
  EXPECT_EQ(hud.codes, std::vector<int>{-1});
}

TEST_F(StageTransitionTest, TheMachineFormJumpsOnlyWhenItsMachineSaysSo) {
  // The level's machine covers the screen for a while, then calls TransformMiddle on the level
  // object and returns to waiting; every switch re-enters "StartStageTransform".
  const std::string fsm = R"(, {"type": "LWStageTransitionStatecraft"},
    {"type": "Fsm", "fields": {"name": "Stages", "variables": [{"name": "runs", "type": "int"}], "states": [
      {"name": "Idle"},
      {"name": "StartStageTransform", "actions": [
        {"type": "AddInt", "inputs": {"variable": {"var": "runs"}, "add": 1}},
        {"type": "WaitFrames", "inputs": {"frames": 3}}], "transitions": {"FINISHED": "Middle"}},
      {"name": "Middle", "actions": [{"type": "SendMessage", "inputs": {"method": "TransformMiddle"}}],
       "transitions": {"FINISHED": "Idle"}}]}})";
  ASSERT_TRUE(Load(Level(3, 1, fsm))) << Vanto::Debug::Captured().back().message;
  Statecraft::Fsm* machine = Statecraft::Fsm::Find(Vanto::Stagebit::Find("Level"), "Stages");
  ASSERT_NE(machine, nullptr);
  // Drops the code sent at load; the emptiness check after ChangeStage would fail on it otherwise.
  hud.codes.clear();
  const int shown = hud.boxShown;
  ChangeStage({1});
  EXPECT_EQ(machine->ActiveStateName(), "StartStageTransform");
  // Stage and global change at once, inside the event, while the camera and the HUD wait for
  // TransformMiddle.
  EXPECT_EQ(Stage(), 2);
  EXPECT_EQ(GlobalStage(), 2);
  EXPECT_FLOAT_EQ(CameraX(), 0) << "the camera waits for the machine";
  EXPECT_TRUE(hud.codes.empty());
  // Five frames outlast the machine's wait of three and leave room for "Middle" to send its
  // message and fall back to "Idle".
  t.Step(5);
  EXPECT_NEAR(CameraX(), 8.55f, 1e-4);
  EXPECT_EQ(hud.codes, std::vector<int>{1});
  EXPECT_EQ(hud.boxShown, shown + 1);
  EXPECT_EQ(machine->ActiveStateName(), "Idle");
  // On the last stage a further step clamps and re-enters the machine's state all the same.
  ChangeStage({0, 3});
  // The machine needs to be back in "Idle" before the next request, so that the next entry is
  // counted as a run of its own.
  t.Step(5);
  ChangeStage({1});
  t.Step(5);
  EXPECT_EQ(Stage(), 3);
  // Three entries: 1 to 2, 2 to 3, and the clamped step on stage 3. A transition skipped for lack
  // of a stage change would leave 2.
  EXPECT_EQ(machine->Variables().Find("runs")->GetInt(), 3);
}

TEST_F(StageTransitionTest, MachineControlActions) {
  // A switch machine on another object, a machine that has not started (inactive object), a
  // stage setter and a machine that resumes where it was.
  const std::string objects = R"(,
    {"id": 10, "name": "Door", "components": [{"type": "Fsm", "id": 11, "fields": {"states": [{"name": "Shut"}, {"name": "Open"}]}}]},
    {"id": 12, "name": "Later", "active": false, "components": [{"type": "Fsm", "id": 13, "fields": {"states": [{"name": "A"}, {"name": "B"}]}}]},
    {"name": "Keeper", "components": [{"type": "Fsm", "fields": {"states": [
      {"name": "First", "actions": [{"type": "LWInitState"}], "transitions": {"Go": "Second"}}, {"name": "Second"}]}}]},
    {"name": "Script", "components": [{"type": "Fsm", "fields": {"states": [
      {"name": "S", "actions": [
        {"type": "LWFsmChangeState", "inputs": {"FsmComponent": {"ref": 11}, "StateName": "Open"}},
        {"type": "LWFsmChangeState", "inputs": {"FsmComponent": {"ref": 13}, "StateName": "B"}},
        {"type": "LWFsmChangeState", "inputs": {"StateName": "Nowhere"}},
        {"type": "LWSetStage", "inputs": {"Stage": 3}}]}]}}]})";
  ASSERT_TRUE(Load(Level(3, 1, "", objects))) << Vanto::Debug::Captured().back().message;
  EXPECT_EQ(Vanto::Stagebit::Find("Door")->GetComponent<Statecraft::Fsm>()->ActiveStateName(), "Open");
  // The stage setter is the last of four actions. That it ran shows the list went on past the
  // third one, which names no machine and a state that doesn't exist.
  EXPECT_EQ(Stage(), 3) << "LWSetStage sends ChangeStage (0, 3)";
  // The machine that had not started starts in the state it was switched to.
  auto roots = Vanto::SceneManager::GetActiveScene().GetRootStagebits();
  // "Later" is inactive and Stagebit::Find reaches active objects only, so it is picked out of the
  // scene's root objects by name.
  Vanto::Stagebit* later = nullptr;
  for (auto* r : roots) later = r->Name() == "Later" ? r : later;
  ASSERT_NE(later, nullptr);
  later->SetActive(true);
  t.Step();
  EXPECT_EQ(later->GetComponent<Statecraft::Fsm>()->ActiveStateName(), "B");
  // LWInitState: deactivating and reactivating resumes instead of restarting.
  Vanto::Stagebit* keeper = Vanto::Stagebit::Find("Keeper");
  Statecraft::Fsm* k = keeper->GetComponent<Statecraft::Fsm>();
  // Leaves the start state first; resuming and restarting would look the same if the machine were
  // still in "First".
  k->SendEvent("Go");
  keeper->SetActive(false);
  keeper->SetActive(true);
  t.Step();
  EXPECT_EQ(k->ActiveStateName(), "Second");
}

TEST_F(StageTransitionTest, TheControllerRegistersEachMachineOnce) {
  ASSERT_TRUE(Load(Level(1, 1, R"(, {"type": "LWFsmController"},
      {"type": "Fsm", "fields": {"states": [{"name": "A"}, {"name": "B"}]}})")));
  Game::LWFsmController* c = Game::LWFsmController::SP();
  ASSERT_NE(c, nullptr);
  Statecraft::Fsm* m = Vanto::Stagebit::Find("Level")->GetComponent<Statecraft::Fsm>();
  // Before AddFsm the request is dropped without an exception, so the machine keeps its start
  // state "A".
  c->ChangeFSMState(m, "B");
  EXPECT_EQ(m->ActiveStateName(), "A") << "an unregistered machine is left alone";
  c->AddFsm(m);
  // A second registration throws instead of being ignored, and the first one survives it, as Has
  // and the state change below show.
  EXPECT_THROW(c->AddFsm(m), Vanto::KeyError);
  EXPECT_TRUE(c->Has(m));
  c->ChangeFSMState(m, "B");
  EXPECT_EQ(m->ActiveStateName(), "B");
  c->RemoveFsm(m);
  EXPECT_FALSE(c->Has(m));
}

TEST_F(StageTransitionTest, BadInputsOfTheGameActionsAreContentErrors) {
  // The rows cover an unknown input name, text where an int belongs, a variable of the wrong type
  // and a number where a state name belongs.
  struct Case {
    const char* action;
    const char* message;
  } cases[] = {
      {R"({"type": "LWSetStage", "inputs": {"Stag": 2}})", "action #1 'LWSetStage': unknown input 'Stag'"},
      {R"({"type": "LWSetStage", "inputs": {"Stage": "two"}})", "action #1 'LWSetStage': field 'Stage'"},
      {R"({"type": "LWSetStage", "inputs": {"Stage": {"var": "f"}}})", "variable \"f\" is float, not int"},
      {R"({"type": "LWFsmChangeState", "inputs": {"StateName": 3}})", "action #1 'LWFsmChangeState': field 'StateName'"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // "Bad1", "Bad2" and so on: with a repeated name the cached scene of an earlier row would be
    // used and its content never parsed.
    const std::string name = "Bad" + std::to_string(++n);
    // Messages of the row before would otherwise satisfy the Contains checks of this one.
    Vanto::Debug::ClearCaptured();
    const std::string objects = R"(, {"name": "Obj", "components": [{"type": "Fsm", "fields": {"name": "M",
        "variables": [{"name": "f", "type": "float"}], "states": [{"name": "S", "actions": [)" + std::string(c.action) + "]}]}}]}";
    EXPECT_FALSE(Load(Level(1, 1, "", objects), name));
    // The error has to lead from the scene file down to the state; the cause after it is checked
    // separately, since its wording differs per row.
    const std::string want = "Scenes/" + name + ".scene.json: object 'Obj', component 'Fsm', machine 'M', state 'S', ";
    EXPECT_TRUE(Vanto::Debug::Contains(want, Vanto::LogLevel::Error));
    std::string errors;
    for (const auto& e : Vanto::Debug::Captured()) errors += e.message + "\n";
    EXPECT_TRUE(Vanto::Debug::Contains(c.message, Vanto::LogLevel::Error)) << errors;
  }
}
