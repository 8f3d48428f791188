// The game flow actions through machines in a level scene and the real input path: winning and
// losing, touch bans, taps, destroying, the stage box, distances and body types.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDExecuteMgr.h"
#include "framework/data/KDSaveData.h"
#include "framework/input/KD2DRaycaster.h"
#include "framework/input/KDInputModule.h"
#include "framework/ui/KDUIEvent.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "statecraft/Fsm.h"
#include "tests/support/DirectorContent.h"
#include "tests/support/TestApp.h"

namespace {

struct NoLaunch : Kordo::KDLaunchApp {
  void StartUp() override {}
};
Kordo::RegisterLaunchClass<NoLaunch> registerNoLaunch("tests", "GameFlowTestLaunch");

// Every bus event the flow actions send, as "tag args...".
struct BusLog {
  std::vector<std::string> seen;
  void On(const std::string& tag, const Kordo::KDEventArgs& args) {
    std::string s = tag;
    for (const auto& a : args) s += " " + a.ToString();
    seen.push_back(s);
  }
};

// Each test gets its own running app. Load writes a scene whose "Obj" holds the machine under
// test, the test drives it through SendEvent or TapCentre, and the outcome is read from the bus
// log, the machine or the objects.
class GameFlow : public ::testing::Test {
protected:
  static VantoTest::TestAppOptions Options() {
    VantoTest::TestAppOptions o;
    o.runStartupHooks = true;
    return o;
  }
  void SetUp() override {
    VantoTest::WriteDirectorContent(t.content(), "tests", "GameFlowTestLaunch");
    t.app().Start();
    Kordo::KDExecuteMgr::SP().Init(Game::LWExecuteTag::TagMaxNum);
    Kordo::KDSaveData::SP().Directory(t.data().Str());
    Game::LWUserDataManager::SP().Init();
    // Only these tags reach the log, so an exact comparison of bus.seen says nothing about other
    // events. The last argument is the key by which TearDown removes all the handlers at once.
    for (const char* tag : {Game::LWEvent::GameTouchBan, Game::LWEvent::LevelWin, Game::LWEvent::GameOver,
                            Kordo::KDUIEvent::UIUserData, Kordo::KDUIEvent::UIShow, Game::LWEvent::LWUI_GameUI_VisbleStageBtnBox})
      Kordo::KDEventManager::SP().AddEvent(tag, Kordo::KDEventHandler::From<&BusLog::On>(&bus), &bus);
  }
  void TearDown() override {
    // Members are destroyed in reverse order, bus before t, so the handlers must go now: an event
    // sent while the app is torn down would otherwise reach a dead log.
    Kordo::KDEventManager::SP().RemoveAllEvent(&bus);
    // Lifts the global ban that TouchBansLocalAndGlobal leaves on, so it can't outlast the test.
    if (auto* m = Kordo::KDInputModule::Current()) m->Ban(false);
    Kordo::KDSaveData::SP().Directory("");
  }
  // A level scene with one machine "M" on "Obj" (a 1 x 1 box collider at the centre) running
  // `states`; scenes are cached by name, so each load names its own.
  bool Load(const std::string& states, const std::string& extra = "") {
    const std::string name = "Flow" + std::to_string(++loads);
    // The extra text lands inside Obj's components array, after the machine. Starting it with a
    // comma adds a component, as for Rigidbody2D; starting it with "]" closes that array and opens
    // another field, as for children, whose own closing bracket is then the one in the tail.
    t.content().Write("Scenes/" + name + ".scene.json", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "Level", "components": [{"type": "LevelScene"}]},
      {"name": "Obj", "components": [{"type": "BoxCollider2D"}, {"type": "Fsm", "fields": {"name": "M",
        "variables": [{"name": "d", "type": "float"}, {"name": "a", "type": "vector3", "value": [0, 0, 5]},
                      {"name": "b", "type": "vector3", "value": [3, 4, -5]}], "states": )" + states + "}}" + extra + "]}]}");
    bus.seen.clear();
    Kordo::KDDirector::SP().LoadScene(name);
    t.Step(1);
    return Vanto::SceneManager::GetActiveScene().Name() == name;
  }
  // Looked up on each call, since a load brings a new Obj and an old pointer would go stale. Null
  // when there is no Obj or it has no machine.
  static Statecraft::Fsm* M() {
    Vanto::Stagebit* s = Vanto::Stagebit::Find("Obj");
    return s ? s->GetComponent<Statecraft::Fsm>() : nullptr;
  }
  static Kordo::KD2DRaycaster* Raycaster() {
    return Kordo::KDDirector::SP().MainCamera()->GetComponent<Kordo::KD2DRaycaster>();
  }
  // Projects the world origin, where Obj's box is centred, to the screen and taps there. The step
  // between down and up gives press and release a frame each.
  void TapCentre() {
    const Vanto::Vector2 p = Kordo::KDDirector::SP().MainCamera()->WorldToScreenPoint({0, 0, 0}).XY();
    t.platform().TouchDown(0, p);
    t.Step();
    t.platform().TouchUp(0);
    t.Step();
  }

  VantoTest::TestApp t{Options()};
  BusLog bus;
  int loads = 0;
};

}  // namespace

// A win with a sprite sends it as user data before KDUIShow 3, a win without one skips that event,
// and a loss sends no LevelWin and shows 4.
TEST_F(GameFlow, WinAndLoseSendTheirEventsInOrderAndStopTouchesOnTheScene) {
  struct Case {
    const char* action;
    std::vector<std::string> events;
  } cases[] = {
      {R"({"type": "LWGameWin", "inputs": {"sprite": "Sprites/Stage1"}})",
       {"GameTouchBan false", "LevelWin", "KDUIUserData 3 Sprites/Stage1", "KDUIShow 3", "GameOver"}},
      {R"({"type": "LWGameWin"})", {"GameTouchBan false", "LevelWin", "KDUIShow 3", "GameOver"}},
      {R"({"type": "LWGameLose"})", {"GameTouchBan false", "KDUIShow 4", "GameOver"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ASSERT_TRUE(Load(std::string(R"([{"name": "Play", "transitions": {"End": "Over"}}, {"name": "Over", "actions": [)") +
                     c.action + "]}]"))
        << Vanto::Debug::Captured().back().message;
    ASSERT_TRUE(Raycaster()->Enabled());
    const std::size_t start = bus.seen.size();  // after the level's own start (HUD, guide, stage box)
    // No step follows: the transition and the actions of "Over" run inside SendEvent, so the
    // events are in the log when it returns.
    M()->SendEvent("End");
    EXPECT_EQ(std::vector<std::string>(bus.seen.begin() + std::ptrdiff_t(start), bus.seen.end()), c.events);
    EXPECT_FALSE(Raycaster()->Enabled());
  }
}

TEST_F(GameFlow, TouchBansLocalAndGlobal) {
  ASSERT_TRUE(Load(R"([{"name": "S", "transitions": {"Local": "L", "Free": "F", "Global": "G"}},
      {"name": "L", "actions": [{"type": "LWTouchBan", "inputs": {"Ban": true}}], "transitions": {"Free": "F", "Global": "G"}},
      {"name": "F", "actions": [{"type": "LWTouchBan", "inputs": {"Ban": false}}], "transitions": {"Local": "L", "Global": "G"}},
      {"name": "G", "actions": [{"type": "LWTouchBan", "inputs": {"IsGlobal": true, "Ban": true}}]}])"));
  // The event's argument is the opposite of Ban, telling whether touches are allowed: a ban of
  // true sends false. With IsGlobal the ban is read from the input module instead of the
  // raycaster.
  M()->SendEvent("Local");
  EXPECT_FALSE(Raycaster()->Enabled());
  EXPECT_EQ(bus.seen.back(), "GameTouchBan false");
  M()->SendEvent("Free");
  EXPECT_TRUE(Raycaster()->Enabled());
  EXPECT_EQ(bus.seen.back(), "GameTouchBan true");
  M()->SendEvent("Global");
  EXPECT_TRUE(Kordo::KDInputModule::Current()->Ban());
}

TEST_F(GameFlow, ATapReachesTheMachineOnlyWhileItsStateListens) {
  ASSERT_TRUE(Load(R"([{"name": "Wait", "actions": [{"type": "LWClickEvent", "inputs": {"Event": "Tapped"}}],
                          "transitions": {"Tapped": "Got"}},
                         {"name": "Got", "actions": [{"type": "AddFloat", "inputs": {"variable": {"var": "d"}, "add": 1}}],
                          "transitions": {"Again": "Wait"}}])"));
  // The variable d counts entries into "Got": 1 after the first tap, still 1 after the second, and
  // 2 once "Again" has put the machine back in "Wait" and the third tap lands.
  TapCentre();
  EXPECT_EQ(M()->ActiveStateName(), "Got");
  TapCentre();  // the state that listened is left: the object lets the tap through
  EXPECT_FLOAT_EQ(M()->Variables().Find("d")->GetFloat(), 1);
  M()->SendEvent("Again");
  TapCentre();
  EXPECT_EQ(M()->ActiveStateName(), "Got");
  EXPECT_FLOAT_EQ(M()->Variables().Find("d")->GetFloat(), 2);
}

TEST_F(GameFlow, DestroyStageBoxDistanceAndBodyType) {
  ASSERT_TRUE(Load(R"([{"name": "S", "actions": [
        {"type": "LWCameraVisbleStageBox", "inputs": {"Visble": false}},
        {"type": "LWVector2Distance", "inputs": {"oneVariable": {"var": "a"}, "towVariable": {"var": "b"}, "storeDistance": {"var": "d"}}},
        {"type": "SetBodyType", "inputs": {"BodyType": "Kinematic"}},
        {"type": "LWDestroySelf", "inputs": {"delay": 0.5}}], "transitions": {"FINISHED": "Done"}}, {"name": "Done"}])",
                   R"(, {"type": "Rigidbody2D"})"));
  // The action runs during the load, among the level's own start events, so the whole log is
  // searched rather than its last entry.
  EXPECT_NE(std::find(bus.seen.begin(), bus.seen.end(), "LWUI_GameUI_VisbleStageBtnBox false 2"), bus.seen.end());
  // With a at (0, 0, 5) and b at (3, 4, -5), the distance over x and y is 5; counting z would give
  // about 11.2.
  EXPECT_FLOAT_EQ(M()->Variables().Find("d")->GetFloat(), 5);
  EXPECT_EQ(Vanto::Stagebit::Find("Obj")->GetComponent<Vanto::Rigidbody2D>()->BodyType(), Vanto::BodyType2D::Kinematic);
  // The pending destruction does not hold the state: LWDestroySelf finishes at once and its delay
  // runs on after "Done" is entered.
  EXPECT_EQ(M()->ActiveStateName(), "Done") << "every action finished";
  // At 60 frames a second the delay of 0.5 is 30 steps, so 25 stop short of it and 35 go past.
  t.Step(25);
  EXPECT_NE(Vanto::Stagebit::Find("Obj"), nullptr);
  t.Step(10);
  EXPECT_EQ(Vanto::Stagebit::Find("Obj"), nullptr) << "gone half a second later";
}

TEST_F(GameFlow, GetPositionFollowsAMovingObjectSoADistanceCanBeMeasured) {
  // "Obj" sits at (0, 0) under no parent; "Child" is (1, 2) inside it.
  ASSERT_TRUE(Load(R"([{"name": "S", "actions": [
        {"type": "LWGetPosition", "inputs": {"storeVector": {"var": "a"}, "everyFrame": true}},
        {"type": "LWGetPosition", "inputs": {"stagebit": {"ref": 9}, "space": "Self", "storeVector": {"var": "b"}}},
        {"type": "LWVector2Distance", "inputs": {"oneVariable": {"var": "a"}, "towVariable": {"var": "b"}, "storeDistance": {"var": "d"}, "everyFrame": true}}]}])",
                   R"(], "children": [{"id": 9, "name": "Child", "position": [1, 2, 0]})"));
  auto vec = [](const char* n) { return M()->Variables().Find(n)->Value<Vanto::Vector3>(); };
  EXPECT_FLOAT_EQ(vec("a").x, 0);
  EXPECT_FLOAT_EQ(vec("a").z, 0) << "the stored vector is the position, not the variable's old value";
  EXPECT_FLOAT_EQ(vec("b").y, 2) << "Self: relative to the parent";
  Vanto::Stagebit::Find("Obj")->GetTransform()->LocalPosition({3, 4, 0});
  t.Step(1);
  EXPECT_FLOAT_EQ(vec("a").x, 3) << "every frame";
  EXPECT_FLOAT_EQ(vec("b").x, 1) << "read once, and local";
  // From a at (3, 4) to b at (1, 2) is hypot(2, 2), about 2.83; a value left from the load would
  // be hypot(1, 2), about 2.24.
  EXPECT_FLOAT_EQ(M()->Variables().Find("d")->GetFloat(), std::hypot(2.0f, 2.0f));
}

TEST_F(GameFlow, SetBodyTypeWithoutABodyWaitsAndSaysWhereOncePerEntry) {
  auto errors = [] {
    int n = 0;
    for (const auto& e : Vanto::Debug::Captured())
      n += e.level == Vanto::LogLevel::Error && e.message.find("SetBodyType") != std::string::npos;
    return n;
  };
  Vanto::Debug::ClearCaptured();
  ASSERT_TRUE(Load(R"([{"name": "S", "actions": [{"type": "SetBodyType", "inputs": {"BodyType": "Static"}}],
                          "transitions": {"FINISHED": "Done", "Again": "S"}}, {"name": "Done"}])"));
  // With no body the action stays unfinished, so FINISHED is not sent and the machine remains in
  // "S" through these frames.
  t.Step(3);
  EXPECT_EQ(M()->ActiveStateName(), "S");
  EXPECT_EQ(errors(), 1) << "not once a frame";
  EXPECT_TRUE(Vanto::Debug::Contains("'M'", Vanto::LogLevel::Error));
  EXPECT_TRUE(Vanto::Debug::Contains("state 'S'", Vanto::LogLevel::Error));
  EXPECT_TRUE(Vanto::Debug::Contains("\"Obj\" has no Rigidbody2D", Vanto::LogLevel::Error));
  // "Again" leads from "S" back to "S"; leaving and entering it anew is what allows the second
  // report.
  M()->SendEvent("Again");
  t.Step(1);
  EXPECT_EQ(errors(), 2) << "a new entry is a new report";
}
