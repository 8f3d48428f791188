// The level timers, the animator actions and the sound actions through machines in a level scene
// started by the director.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDExecuteMgr.h"
#include "framework/data/KDSaveData.h"
#include "game/actions/LWSchedule.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "statecraft/Fsm.h"
#include "tests/engine/audio/AudioTestWav.h"
#include "tests/support/DirectorContent.h"
#include "tests/support/TestApp.h"

namespace {

// Runs machines with timer, animator and sound actions inside a minimal level scene and checks
// their state, counters and side effects as game time passes. The fixture writes the sound and
// animation content, starts the game with a launch class that does nothing and loads a newly named
// scene per call. Tests then move time on in whole frames, send events to machines found by object
// name, and read the result from the machine, the animator or the audio manager. Loading already
// takes one frame, so start states have been entered when a test begins to count.
struct NoLaunch : Kordo::KDLaunchApp {
  void StartUp() override {}
};
Kordo::RegisterLaunchClass<NoLaunch> registerNoLaunch("tests", "TimedActionsTestLaunch");

class LevelActions : public ::testing::Test {
protected:
  static VantoTest::TestAppOptions Options() {
    VantoTest::TestAppOptions o;
    o.runStartupHooks = true;
    return o;
  }
  void SetUp() override {
    VantoTest::WriteDirectorContent(t.content(), "tests", "TimedActionsTestLaunch");
    // All content is written before Start; the scenes themselves follow in Load, which needs the
    // director to be running.
    t.content().Write("Sounds/hum.wav", AudioTest::ConstantWav(22050, 22050, 8000));
    // The scale runs from 1 to 3 over one second, so a pose can be told from its size: half the
    // clip gives 2.
    t.content().Write("Anim/T/Grow.anim.json", R"({"length": 1, "curves": [{"property": "scale", "keys": [[0, 1], [1, 3]]}]})");
    t.content().Write("Anim/T/Pulse.controller.json", R"({"layers": [{"name": "Base", "default": "Grow",
        "states": [{"name": "Grow", "clip": "Anim/T/Grow"}]}]})");
    t.app().Start();
    Kordo::KDExecuteMgr::SP().Init(Game::LWExecuteTag::TagMaxNum);
    Kordo::KDSaveData::SP().Directory(t.data().Str());
    Game::LWUserDataManager::SP().Init();
  }
  void TearDown() override { Kordo::KDSaveData::SP().Directory(""); }
  // Root objects (a JSON list's members) in a level scene; each load gets a scene of its own.
  bool Load(const std::string& objects) {
    // A new name per call, because a test may load twice with different content; the eat/not-eat
    // test does so in a loop.
    const std::string name = "Timed" + std::to_string(++loads);
    t.content().Write("Scenes/" + name + ".scene.json", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "Level", "components": [{"type": "LevelScene"}]}, )" + objects + "]}");
    Kordo::KDDirector::SP().LoadScene(name);
    t.Step(1);
    return Vanto::SceneManager::GetActiveScene().Name() == name;
  }
  static Statecraft::Fsm* M(const char* object, const char* name = "M") {
    // Find sees active objects only, and Count uses the result unchecked, so the object has to be
    // alive and active.
    return Statecraft::Fsm::Find(Vanto::Stagebit::Find(object), name);
  }
  static int Count(const char* object) { return M(object)->Variables().Find("n")->GetInt(); }
  // Steps whole seconds at 60 frames a second.
  void Seconds(float s) { t.Step(int(s * 60 + 0.5f)); }

  // The app takes its options at construction, before SetUp, which is why Options is static.
  VantoTest::TestApp t{Options()};
  int loads = 0;
};

// A machine that counts the ticks of its timer in "n": "Start" runs `schedule` and moves to
// "Idle" when it finishes; every "Tick" passes through "Count".
std::string Counter(const char* name, const std::string& schedule, const std::string& more = "") {
  // The fixed object id 5 is what other objects' "ref" inputs point at, so a scene can hold one
  // such counter. "Count" falls back to "Idle" and not to "Start", since entering "Start" again
  // would register the timer a second time. `more` needs a leading comma when it isn't empty.
  return std::string(R"({"id": 5, "name": ")") + name + R"(", "components": [{"type": "Fsm", "fields": {"name": "M",
    "variables": [{"name": "n", "type": "int"}], "states": [
      {"name": "Start", "actions": [{"type": "LWSchedule", "inputs": )" + schedule + R"(}], "transitions": {"FINISHED": "Idle", "Tick": "Count"}},
      {"name": "Idle", "transitions": {"Tick": "Count", "Leave": "Gone"}},
      {"name": "Gone"},
      {"name": "Count", "actions": [{"type": "AddInt", "inputs": {"variable": {"var": "n"}, "add": 1}}], "transitions": {"FINISHED": "Idle"}}]}}]})" +
         more;
}

}  // namespace

TEST_F(LevelActions, ATimerWithExitRemoveEndsWithItsState) {
  ASSERT_TRUE(Load(R"({"name": "Obj", "components": [{"type": "Fsm", "fields": {"name": "M", "states": [
      {"name": "Run", "actions": [{"type": "LWSchedule", "inputs": {"ID": 1, "Interval": 2, "Event": "Tick"}}],
       "transitions": {"Tick": "Done"}},
      {"name": "Done", "transitions": {"Tick": "Wrong"}}, {"name": "Wrong"}]}}]})"));
  // 1.9 s is 114 frames, short of the 2 s interval even with the frame spent in Load; the next 12
  // frames carry it past.
  Seconds(1.9f);
  EXPECT_EQ(M("Obj")->ActiveStateName(), "Run");
  Seconds(0.2f);
  EXPECT_EQ(M("Obj")->ActiveStateName(), "Done");
  // Long enough for two more ticks. A surviving timer would send "Tick" to "Done", whose
  // transition leads to "Wrong".
  Seconds(5);
  EXPECT_EQ(M("Obj")->ActiveStateName(), "Done") << "no tick after the state exited";
  // The timer is gone from the component as well, so its ID is free again.
  EXPECT_FALSE(Vanto::Stagebit::Find("Obj")->GetComponent<Game::LWScheduleCom>()->Has(1));
}

TEST_F(LevelActions, AKeptTimerTicksInLaterStatesUntilPausedAndResumesByItsID) {
  ASSERT_TRUE(Load(Counter("Obj", R"({"ID": 7, "Interval": 1, "ExitRemove": false, "Event": "Tick"})") + R"(,
    {"name": "Remote", "components": [{"type": "Fsm", "fields": {"name": "M", "states": [
      {"name": "Wait", "transitions": {"Pause": "P", "Resume": "R"}},
      {"name": "P", "actions": [{"type": "LWSchedulePause", "inputs": {"stagebit": {"ref": 5}, "ID": 7}}], "transitions": {"FINISHED": "Wait"}},
      {"name": "R", "actions": [{"type": "LWScheduleResume", "inputs": {"stagebit": {"ref": 5}, "ID": 7}}], "transitions": {"FINISHED": "Wait"}}]}}]})"));
  // Ticks are due at 1, 2 and 3 s; the extra 0.05 s keeps the check clear of the frame in which
  // the third one falls.
  Seconds(3.05f);
  EXPECT_EQ(Count("Obj"), 3);
  // The pause comes from another object's machine, which reaches the timer through the object's id
  // and the timer's ID 7.
  M("Remote")->SendEvent("Pause");
  // Three intervals pass without a tick, so a timer that merely dropped one would be noticed.
  Seconds(3);
  EXPECT_EQ(Count("Obj"), 3) << "paused";
  M("Remote")->SendEvent("Resume");
  // Two more ticks and not five: the time spent paused is not made up for, and 3 + 2 = 5.
  Seconds(2.05f);
  EXPECT_EQ(Count("Obj"), 5);
}

TEST_F(LevelActions, APausedTimerWaitsForResumeAndDestroyingItsObjectStopsIt) {
  // The misspelt key "Pasued" is the input's name here. The timer is registered but holds still,
  // so the 2 s below, four intervals long, count nothing.
  ASSERT_TRUE(Load(Counter("Obj", R"({"ID": 2, "Interval": 0.5, "Pasued": true, "ExitRemove": false, "Event": "Tick"})")));
  Seconds(2);
  EXPECT_EQ(Count("Obj"), 0);
  Vanto::Stagebit::Find("Obj")->GetComponent<Game::LWScheduleCom>()->Resume(2);
  // From the resume on, 0.5 s intervals give ticks at 0.5 and 1.0 s; 1.02 s takes in both and
  // stays well short of a third.
  Seconds(1.02f);
  EXPECT_EQ(Count("Obj"), 2);
  Vanto::Debug::ClearCaptured();
  // The timer is running at this point, so the two seconds that follow would bring four more ticks
  // if it outlived its object.
  Vanto::Object::Destroy(Vanto::Stagebit::Find("Obj"));
  Seconds(2);  // the timer went with the object: nothing is called on what is gone
  EXPECT_FALSE(Vanto::Debug::Contains("", Vanto::LogLevel::Error));
}

TEST_F(LevelActions, ATakenIDIsAnErrorAndLeavesTheStateWaiting) {
  ASSERT_TRUE(Load(Counter("Obj", R"({"ID": 3, "Interval": 10, "ExitRemove": false, "Event": "Tick"})")));
  Vanto::Debug::ClearCaptured();
  // Entering "Start" again runs LWSchedule a second time. The error keeps the action from
  // finishing, so no FINISHED moves the machine on to "Idle".
  M("Obj")->SetState("Start");  // the kept timer still holds ID 3
  EXPECT_EQ(M("Obj")->ActiveStateName(), "Start");
  EXPECT_TRUE(Vanto::Debug::Contains("a timer with ID 3 is registered already", Vanto::LogLevel::Error));
}

TEST_F(LevelActions, AnEventToStateSwitchesAnotherMachineAndMayEatTheEvent) {
  // The door opens in both rounds. Only the listener's own transition differs: an eaten event
  // never reaches "animDone" and the machine stays in "Listen".
  for (bool eat : {true, false}) {
    SCOPED_TRACE(eat);
    ASSERT_TRUE(Load(std::string(R"({"name": "Door", "components": [{"type": "Fsm", "id": 9, "fields": {"name": "M",
        "states": [{"name": "Shut"}, {"name": "Open"}]}}]},
      {"name": "Obj", "components": [{"type": "Fsm", "fields": {"name": "M", "states": [
        {"name": "Listen", "actions": [{"type": "LWAnimatorEventToState", "inputs": {"FsmComponent": {"ref": 9}, "StateName": "Open",
          "listenerEvent": "animDone", "eatEvents": )") + (eat ? "true" : "false") + R"(}}], "transitions": {"animDone": "Moved"}},
        {"name": "Moved"}]}}]})"));
    // The event goes to the listener and not to the door, which has no transitions and can change
    // only through the action.
    M("Obj")->SendEvent("animDone");
    EXPECT_EQ(M("Door")->ActiveStateName(), "Open");
    EXPECT_EQ(M("Obj")->ActiveStateName(), eat ? "Listen" : "Moved");
  }
}

TEST_F(LevelActions, AnimatorStopFreezesAPoseAndPlayBringsItBack) {
  ASSERT_TRUE(Load(R"({"name": "Obj", "components": [{"type": "Animator", "fields": {"controller": "Anim/T/Pulse"}},
      {"type": "Fsm", "fields": {"name": "M", "states": [
        {"name": "Idle", "transitions": {"Stop": "Stop", "Start": "StopStart", "Play": "Play"}},
        {"name": "Stop", "actions": [{"type": "LWAnimatorStop", "inputs": {"stateName": "Grow", "normalizedTime": 0.5}}], "transitions": {"Play": "Play", "Start": "StopStart"}},
        {"name": "StopStart", "actions": [{"type": "LWAnimatorStopStart", "inputs": {"stateName": "Grow"}}], "transitions": {"Play": "Play"}},
        {"name": "Play", "actions": [{"type": "LWAnimatorPlay", "inputs": {"stateName": "Grow", "normalizedTime": 0}}], "transitions": {"Stop": "Stop"}}]}}]})"));
  Vanto::Stagebit* obj = Vanto::Stagebit::Find("Obj");
  auto* anim = obj->GetComponent<Vanto::Animator>();
  // Read through the transform each time, so it gives the pose the animator last wrote.
  auto scale = [&] { return obj->GetTransform()->LocalScale().x; };
  M("Obj")->SendEvent("Stop");
  // Stopping disables the animator, which is what holds the pose for the 30 frames below.
  EXPECT_FALSE(anim->Enabled());
  EXPECT_NEAR(scale(), 2, 1e-3) << "the pose at half the clip, shown at once";
  t.Step(30);
  EXPECT_NEAR(scale(), 2, 1e-3) << "frozen";
  // The animator is still disabled here; the first pose, scale 1, has to be written all the same.
  M("Obj")->SendEvent("Start");
  EXPECT_NEAR(scale(), 1, 1e-3) << "the first pose";
  M("Obj")->SendEvent("Play");
  EXPECT_TRUE(anim->Enabled());
  // Half a second from time 0 brings the scale to about 2. The bound of 1.5 leaves room for a
  // frame or two but can't be met by the frozen first pose.
  t.Step(30);
  EXPECT_GT(scale(), 1.5f) << "moving again";
}

TEST_F(LevelActions, ALoopedSoundPlaysOnceAndStopsOnExitWhenAsked) {
  ASSERT_TRUE(Load(R"({"name": "Obj", "components": [{"type": "Fsm", "fields": {"name": "M", "states": [
      {"name": "Hum", "actions": [{"type": "LWAudioPlay", "inputs": {"audioClip": "Sounds/hum", "isLoop": true, "stopOnExit": true}}],
       "transitions": {"Again": "Hum", "Quiet": "Quiet", "Keep": "Keep"}},
      {"name": "Quiet", "transitions": {"Hum": "Hum"}},
      {"name": "Keep", "actions": [{"type": "LWAudioPlay", "inputs": {"audioClip": "Sounds/hum", "isLoop": true}}],
       "transitions": {"Stop": "Stop"}},
      {"name": "Stop", "actions": [{"type": "LWAudioStop", "inputs": {"audioClip": "Sounds/hum"}}]}]}}]})"));
  auto& audio = Kordo::KDAudioManager::SP();
  // Loops are keyed by the clip's bare name, "hum", not by its path "Sounds/hum".
  EXPECT_EQ(audio.Loops().count("hum"), 1u);
  M("Obj")->SendEvent("Again");  // re-entered: no second copy
  EXPECT_EQ(audio.Loops().size(), 1u);
  // "Quiet" has no sound action, so only stopOnExit of the state being left can have removed the
  // loop.
  M("Obj")->SendEvent("Quiet");
  EXPECT_EQ(audio.Loops().count("hum"), 0u) << "stopped on exit";
  M("Obj")->SendEvent("Hum");
  // Leaving "Hum" stops its loop and "Keep" starts one without stopOnExit, so the loop present
  // afterwards belongs to "Keep".
  M("Obj")->SendEvent("Keep");  // the loop of "Keep" plays on after its state is left
  EXPECT_EQ(audio.Loops().count("hum"), 1u);
  // "Keep" would let its loop run on, so its end is the work of LWAudioStop, which finds it by
  // clip.
  M("Obj")->SendEvent("Stop");
  EXPECT_EQ(audio.Loops().count("hum"), 0u);
}

TEST_F(LevelActions, ADelayedSoundPlaysAfterItsStateWasLeft) {
  ASSERT_TRUE(Load(R"({"name": "Obj", "components": [{"type": "Fsm", "fields": {"name": "M", "states": [
      {"name": "Ring", "actions": [{"type": "LWAudioPlay", "inputs": {"audioClip": "Sounds/hum", "delayTime": 1}}],
       "transitions": {"Leave": "Gone"}},
      {"name": "Gone"}]}}]})"));
  // Left at once, with nearly the whole delay still to run, so the sound can't depend on the state
  // being active.
  M("Obj")->SendEvent("Leave");
  auto& audio = Kordo::KDAudioManager::SP();
  // 0.9 s and 0.2 s bracket the one-second delay: 54 frames are too few and 66 are enough.
  Seconds(0.9f);
  EXPECT_EQ(audio.Head(), nullptr) << "not yet";
  Seconds(0.2f);
  EXPECT_NE(audio.Head(), nullptr) << "one second after the entry, though the state is gone";
}
