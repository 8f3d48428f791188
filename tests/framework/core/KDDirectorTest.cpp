/*
 * Starts a headless app whose start-up hooks build the director, its services and a launch class,
 * then steps frames and checks what the director did in them. Most tests go the same way:
 * DirectorApp writes the configuration and scenes, Start runs the hooks, and Step advances the
 * frames in which loads, input and platform notifications take effect. The singletons exist only
 * after Start, so listeners are added after it. The director's events are static and outlast an
 * app, so a test has to take its subscriptions back.
 */
#include "framework/core/KDDirector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Input.h"
#include "engine/core/Platform.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDSchedule.h"
#include "tests/engine/audio/AudioTestWav.h"
#include "tests/support/TestApp.h"

using namespace Kordo;

namespace {

struct TestLaunch : KDLaunchApp {
  // Static because start-up creates the launch object itself from the registered class, so a test
  // has no instance to ask.
  static inline int startUps = 0;
  static inline bool servicesExistedAtStartUp = false;
  void StartUp() override {
    ++startUps;
    servicesExistedAtStartUp =
        KDDirector::HasSP() && KDEventManager::HasSP() && KDSchedule::HasSP() && KDAudioManager::HasSP();
  }
};
// Both strings must equal m_AssemblyName and m_LaunchClassName in kConfig, since start-up finds
// the class by that pair. The registration happens during static initialisation, before a test
// starts an app.
RegisterLaunchClass<TestLaunch> registerTestLaunch("tests", "TestLaunch");

// Fields left out here keep their defaults, which the start-up test checks with CameraFar.
const char* kConfig = R"({"type": "KDEngineConfig", "fields": {
  "m_ReferenceResolution": [640, 1136], "m_ScreenAdaptationEnum": "FixHeight",
  "m_AssemblyName": "tests", "m_LaunchClassName": "TestLaunch"}})";

// The camera starts with perspective projection, size 1, far plane 50 and z 0. All four differ
// from what the director should leave behind, so a set-up that skipped one of them would be
// noticed.
const char* kLevelScene = R"({"objects": [
  {"id": 1, "name": "Main Camera", "tag": "MainCamera", "position": [3, 4, 0],
   "components": [{"type": "Camera", "fields": {"m_Orthographic": false, "m_OrthographicSize": 1, "m_FarClipPlane": 50}}]},
  {"id": 2, "name": "Prop"}]})";
const char* kBareScene = R"({"objects": [{"id": 1, "name": "Prop"}]})";
// The object carries the tag but no Camera component, so looking it up succeeds and only the step
// to its camera fails.
const char* kNoCameraScene = R"({"objects": [{"id": 1, "name": "Main Camera", "tag": "MainCamera", "position": [1, 1, 0]}]})";

// A headless app that runs the start-up hooks over content of the test's own.
struct DirectorApp {
  explicit DirectorApp(const char* config = kConfig, int width = 640, int height = 1136)
      : t(Options(width, height)) {
    // A null config leaves the asset out altogether, which is the missing-configuration case. The
    // content has to be in place before Start, because the start-up hooks read it.
    if (config) t.content().Write("KDEngineConfig.asset.json", config);
    t.content().Write("Scenes/Level.scene.json", kLevelScene);
    t.content().Write("Scenes/Bare.scene.json", kBareScene);
    t.content().Write("Scenes/NoCamera.scene.json", kNoCameraScene);
    // The counter is static and would otherwise carry over from an app started earlier.
    TestLaunch::startUps = 0;
  }
  static VantoTest::TestAppOptions Options(int w, int h) {
    VantoTest::TestAppOptions o;
    o.runStartupHooks = true;
    o.screenWidth = w;
    o.screenHeight = h;
    return o;
  }
  void Start() { t.app().Start(); }
  VantoTest::TestApp t;
};

// Subscribes to a static event for the length of a test.
struct Counter {
  int calls = 0;
  void hit() { ++calls; }
  // The delegate is bound to this address, so a Counter must neither move nor end while it is
  // subscribed.
  Vanto::Delegate<void()> H() { return Vanto::Delegate<void()>::From<&Counter::hit>(this); }
};
// Declare it after the Counter it serves: locals are destroyed in reverse order, so the handler
// leaves the static event before its target is gone.
struct ScopedSubscription {
  ScopedSubscription(Vanto::AtomicEvent<>& e, Vanto::Delegate<void()> h) : event(e), handler(h) { event.Subscribe(h); }
  ~ScopedSubscription() { event.Unsubscribe(handler); }
  Vanto::AtomicEvent<>& event;
  Vanto::Delegate<void()> handler;
};

}  // namespace

TEST(KDDirector, ScreenAdaptationMatchesTheAxisThatFits) {
  struct Row {
    const char* what;
    float w, h;
    ScreenAdaptationEnum mode;
    float match, uiScale, cameraSize;
  };
  const Vanto::Vector2 ref{640, 1136};
  // UI scale is reference over screen on the matched axis, and camera size is the visible height
  // in reference pixels / 200. The tall phone matches width: 640 / 1080 = 0.5926, and 2340 *
  // 0.5926 / 200 = 6.9333. The tablet is squatter than 640 x 1136, so FixHeight matches height:
  // 1136 / 1024, and 1136 / 200 = 5.68. In landscape the UI scale uses the real width, 640 / 2340,
  // while the camera size stays that of the upright phone.
  const Row rows[] = {
      {"tall phone", 1080, 2340, ScreenAdaptationEnum::FixHeight, 0, 640.0f / 1080, 6.9333f},
      {"tablet", 768, 1024, ScreenAdaptationEnum::FixHeight, 1, 1136.0f / 1024, 5.68f},
      {"16:9 phone", 1080, 1920, ScreenAdaptationEnum::FixHeight, 0, 640.0f / 1080, 5.6889f},
      {"tablet, fix width", 768, 1024, ScreenAdaptationEnum::FixWidth, 0, 640.0f / 768, 4.2667f},
      {"landscape tall phone", 2340, 1080, ScreenAdaptationEnum::FixHeight, 0, 640.0f / 2340, 6.9333f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    KDScreenAdaptation a = KDDirector::CalculateScreenAdaptation(r.w, r.h, ref, r.mode);
    EXPECT_EQ(a.matchWidthOrHeight, r.match);
    EXPECT_NEAR(a.uiScale, r.uiScale, 1e-4);
    EXPECT_NEAR(a.cameraSize, r.cameraSize, 1e-3);
  }
}

TEST(KDDirector, StartUpBuildsTheRootTheServicesAndStartsTheLaunchClass) {
  // Uses the tall phone's size from the table above. At the reference size the UI scale would be
  // 1, and a calculation that never ran could be harder to tell apart.
  DirectorApp d(kConfig, 1080, 2340);
  d.Start();
  ASSERT_TRUE(KDDirector::HasSP());
  KDDirector& dir = KDDirector::SP();
  KDDirectorGo* root = dir.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->m_Director, &dir);
  EXPECT_EQ(root->GetStagebit()->Name(), "KDDirectorGo");
  EXPECT_TRUE(root->GetStagebit()->Hidden());
  EXPECT_TRUE(root->GetStagebit()->SurvivesSceneLoad());
  EXPECT_EQ(TestLaunch::startUps, 1);
  EXPECT_TRUE(TestLaunch::servicesExistedAtStartUp);
  ASSERT_TRUE(KDAudioManager::HasSP());
  EXPECT_EQ(KDAudioManager::SP().AudioRoot(), root->GetStagebit()) << "sounds live on the root object";
  EXPECT_EQ(dir.EngineConfig().LaunchClassName(), "TestLaunch");
  EXPECT_FLOAT_EQ(dir.EngineConfig().CameraFar(), 1000) << "defaults stay where the file is silent";
  EXPECT_EQ(dir.MatchWidthOrHeight(), 0);
  EXPECT_NEAR(dir.UIScale(), 0.5926f, 1e-4);
  EXPECT_NEAR(dir.CameraSize(), 6.9333f, 1e-3);
}

TEST(KDDirector, FatalStartUpProblemsRaiseNullReferenceErrorsNamingTheFileAndFields) {
  struct Row {
    const char* what;
    const char* config;
    std::vector<std::string> says;
    // Tells how far start-up got: a missing configuration stops it before the services are made, a
    // missing launch class only afterwards.
    bool servicesCreated;
  };
  const Row rows[] = {
      {"no configuration asset", nullptr, {"Resources文件夹下没有引擎配置文件!", "\"KDEngineConfig.asset.json\""}, false},
      {"unknown launch class",
       R"({"type": "KDEngineConfig", "fields": {"m_AssemblyName": "tests", "m_LaunchClassName": "Nope"}})",
       {"你没有设置游戏启动类!", "\"KDEngineConfig.asset.json\"", "m_AssemblyName \"tests\"", "m_LaunchClassName \"Nope\""}, true},
      {"no launch class configured", R"({"type": "KDEngineConfig", "fields": {}})",
       {"你没有设置游戏启动类!", "m_LaunchClassName \"\""}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Without this a bus left by an earlier app could make HasSP below true for the wrong reason.
    KDEventManager::ReplaceSP(nullptr);
    DirectorApp d(r.config);
    try {
      d.Start();
      ADD_FAILURE() << "start-up succeeded";
    } catch (const Vanto::NullReferenceError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(r.says.front(), 0), 0u) << message;  // the engine's own words first
      for (const std::string& part : r.says) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
    EXPECT_EQ(KDEventManager::HasSP(), r.servicesCreated);
    EXPECT_EQ(TestLaunch::startUps, 0);
  }
}

TEST(KDDirector, EveryFrameRunsTheAudioManagersCleanUp) {
  DirectorApp d;
  d.t.content().Write("Sounds/blip.wav", AudioTest::ConstantWav(22050, 1102, 8000));  // 0.05 s
  d.Start();
  KDAudioManager::SP().PlaySound("Sounds/blip");
  // Makes sure the sound really started; otherwise an empty list after the frames would prove
  // nothing.
  ASSERT_NE(KDAudioManager::SP().Head(), nullptr);
  d.t.Step(6);  // frames only: nothing but the director calls the manager
  EXPECT_EQ(KDAudioManager::SP().Head(), nullptr) << "the finished one-shot is gone from the manager's list";
}

TEST(KDDirector, ActiveSceneGetsItsMainCameraSetUpThenSceneIsReady) {
  DirectorApp d(kConfig, 1080, 2340);
  d.Start();
  Counter ready;
  ScopedSubscription sub(KDDirector::SceneIsReadyMethod(), ready.H());
  KDDirector::SP().LoadScene("Level");
  // LoadScene only asks for the change. The scene becomes active, and its camera is set up, within
  // the next frame.
  d.t.Step();
  KDDirector& dir = KDDirector::SP();
  EXPECT_EQ(dir.CurScene().Name(), "Level");
  Vanto::Camera* cam = dir.MainCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->GetStagebit()->Name(), "Main Camera");
  EXPECT_TRUE(cam->Orthographic());
  EXPECT_NEAR(cam->OrthographicSize(), 6.9333f, 1e-3);
  // 1010 equals the default CameraFar of 1000 plus the 10 by which the camera is moved back from z
  // 0; x and y keep the scene's 3 and 4.
  EXPECT_FLOAT_EQ(cam->FarClipPlane(), 1010);
  EXPECT_EQ(cam->GetTransform()->Position(), Vanto::Vector3(3, 4, -10));
  EXPECT_EQ(ready.calls, 1);

  // Without a camera object, or without a camera on it, the set-up is skipped with a warning;
  // the scene is still reported ready.
  for (const char* scene : {"Bare", "NoCamera"}) {
    SCOPED_TRACE(scene);
    // Otherwise the warning for "Bare" would still be there to satisfy the check for "NoCamera".
    Vanto::Debug::ClearCaptured();
    dir.LoadScene(scene);
    d.t.Step();
    EXPECT_EQ(dir.CurScene().Name(), scene);
    EXPECT_EQ(dir.MainCamera(), nullptr);
    EXPECT_TRUE(Vanto::Debug::Contains("tagged \"MainCamera\"; its camera is not set up", Vanto::LogLevel::Warning));
  }
  EXPECT_EQ(ready.calls, 3);
  // The position is still the one in the scene, z 0 and not -10, so the skipped set-up left the
  // tagged object untouched as well.
  EXPECT_EQ(Vanto::Stagebit::FindWithTag("MainCamera")->GetTransform()->Position(), Vanto::Vector3(1, 1, 0));
}

namespace {
// Records the order of the frame's steps around a scene load with a callback.
struct Recorder : Vanto::Component {
  // Must be set before the component's first Update, which writes through it unchecked.
  std::vector<std::string>* log = nullptr;
  bool loadOnUpdate = false;
  void Update() override {
    log->push_back("update " + std::to_string(Vanto::Time::FrameCount()));
    if (loadOnUpdate) {
      // Cleared before the call so that one load is requested, and later frames log only their
      // update and late steps.
      loadOnUpdate = false;
      KDDirector::SP().LoadScene("Level", LoadSceneHandle::From<&Recorder::loaded>(this));
    }
  }
  void LateUpdate() override { log->push_back("late " + std::to_string(Vanto::Time::FrameCount())); }
  void loaded() { log->push_back("callback " + std::to_string(Vanto::Time::FrameCount())); }
};
}  // namespace

TEST(KDDirector, LoadSceneWithCallbackCallsItOnceAtTheEndOfThatFrame) {
  DirectorApp d;
  d.Start();
  d.t.Step();
  std::vector<std::string> log;
  auto* go = Vanto::Stagebit::Create("Recorder");
  // The recorder has to survive the load it asks for, or the two frames after it would leave no
  // entries.
  Vanto::Stagebit::DontDestroyOnLoad(go);
  auto* rec = go->AddComponent<Recorder>();
  rec->log = &log;
  rec->loadOnUpdate = true;
  // The next Step advances the count before Update runs, so the first logged frame is one above
  // the present value.
  const auto frame = Vanto::Time::FrameCount() + 1;
  d.t.Step(3);
  auto f = [&](const char* what, std::int64_t n) { return std::string(what) + " " + std::to_string(n); };
  EXPECT_EQ(log, (std::vector<std::string>{f("update", frame), f("late", frame), f("callback", frame),
                                           f("update", frame + 1), f("late", frame + 1), f("update", frame + 2),
                                           f("late", frame + 2)}));
  EXPECT_EQ(KDDirector::SP().CurScene().Name(), "Level") << "the load itself happens at the next frame's start";
}

TEST(KDDirector, LoadSceneWithACallbackWhoseObjectIsGoneOnlyLoads) {
  DirectorApp d;
  d.Start();
  d.t.Step();
  std::vector<std::string> log;
  auto* go = Vanto::Stagebit::Create("Recorder");
  auto* rec = go->AddComponent<Recorder>();
  rec->log = &log;
  KDDirector::SP().LoadScene("Level", LoadSceneHandle::From<&Recorder::loaded>(rec));
  Vanto::Object::Destroy(go);
  // Two frames cover both the turn the callback would have had and the load, which comes at the
  // start of the frame after it.
  d.t.Step(2);
  EXPECT_EQ(KDDirector::SP().CurScene().Name(), "Level");
  for (auto& line : log) EXPECT_EQ(line.rfind("callback", 0), std::string::npos) << line;
}

namespace {
struct FrameProbe {
  KDEventManager* bus = nullptr;
  // 99 and the -1 below are values a tick would overwrite, so a scheduler pass that never ran
  // fails the test.
  std::size_t listenersSeenByScheduler = 99;
  float dt = -1;
  void tick(float d) {
    dt = d;
    listenersSeenByScheduler = bus->ListenersOf("Gone").size();
  }
  void on(const std::string&, const KDEventArgs&) {}
};
}  // namespace

TEST(KDDirector, EveryFrameSweepsTheBusBeforeTheSchedulerPassWithScaledTime) {
  DirectorApp d;
  d.Start();
  d.t.platform().FrameDelta(0.1f);
  Vanto::Time::TimeScale(0.5f);
  FrameProbe p{&KDEventManager::SP()};
  KDEventManager::SP().AddEvent("Gone", KDEventHandler::From<&FrameProbe::on>(&p), &p);
  // Removal only marks the listener; the entry stays listed until the bus is swept. The tick
  // therefore counts 0 only if the sweep came earlier in the same frame.
  KDEventManager::SP().RemoveEvent("Gone", &p);
  KDSchedule::SP().AddScheduleEntry(KDLoopHandler::From<&FrameProbe::tick>(&p), &p);
  d.t.Step();
  EXPECT_EQ(p.listenersSeenByScheduler, 0u);
  // 0.1 s of real frame time at half speed gives 0.1 * 0.5 = 0.05.
  EXPECT_NEAR(p.dt, 0.05f, 1e-6);
  // The scale is global and would slow down tests that run later in the same process.
  Vanto::Time::TimeScale(1);
}

TEST(KDDirector, EscapeKeyRaisesTheEscapeEventOnceInItsFrame) {
  DirectorApp d;
  d.Start();
  d.t.Step();
  Counter esc;
  ScopedSubscription sub(KDDirector::EscapeButtonMethod(), esc.H());
  d.t.Step(2);
  EXPECT_EQ(esc.calls, 0);
  d.t.platform().TapKey(Vanto::KeyCode::Escape);
  d.t.Step(3);
  EXPECT_EQ(esc.calls, 1);
}

namespace {
struct AppEvents {
  std::vector<std::string> seen;
  void on(const std::string& tag, const KDEventArgs& args) {
    EXPECT_TRUE(args.empty());
    seen.push_back(tag);
  }
  // Call it after Start, when the bus exists. The listener itself serves as the target, which
  // allows one entry for each of the two tags.
  void Listen() {
    for (const char* tag : {KDDirector::Application_EnterBackground, KDDirector::Application_EnterForeground})
      KDEventManager::SP().AddEvent(tag, KDEventHandler::From<&AppEvents::on>(this), this);
  }
};
}  // namespace

TEST(KDDirector, PauseAndFocusCombinationsBecomeApplicationEvents) {
  struct Row {
    const char* what;
    bool focused;  // focus reported before the pause notification
    bool pause;
    const char* fired;  // null: nothing
  };
  const Row rows[] = {
      {"resume with focus", true, false, "Application_EnterForeground"},
      {"pause without focus", false, true, "Application_EnterBackground"},
      {"pause while focused", true, true, nullptr},
      {"resume without focus", false, false, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DirectorApp d;
    d.Start();
    d.t.Step();
    AppEvents ev;
    ev.Listen();
    // Focus goes first because the pause notification is judged by the focus last reported. Only
    // matching pairs fire: paused without focus, or resumed with it.
    d.t.platform().PushFocus(r.focused);
    d.t.platform().PushPause(r.pause);
    d.t.Step();
    if (r.fired) EXPECT_EQ(ev.seen, std::vector<std::string>{r.fired});
    else EXPECT_TRUE(ev.seen.empty());
  }
}

TEST(KDDirector, QuittingFiresEnterBackground) {
  DirectorApp d;
  d.Start();
  d.t.Step();
  AppEvents ev;
  ev.Listen();
  d.t.platform().PushQuit();
  d.t.Step();
  // Comparing the whole list also rules out a second event from the same quit.
  EXPECT_EQ(ev.seen, std::vector<std::string>{"Application_EnterBackground"});
}

namespace {
// Counts before it waits, so a frame is counted as soon as the routine gets its turn. It never
// returns by itself, and the int behind the pointer must live until the routine is stopped.
Vanto::Routine countFrames(int* frames) {
  for (;;) {
    ++*frames;
    co_await Vanto::WaitFrame{};
  }
}
}  // namespace

TEST(KDDirector, RoutinesOnTheRootOutliveSceneChangesUntilStopped) {
  DirectorApp d;
  d.Start();
  d.t.Step();
  int frames = 0;
  Vanto::RoutineHandle h = KDDirector::SP().StartRoutine(countFrames(&frames));
  KDDirector::SP().LoadScene("Level");
  d.t.Step(3);
  int afterLoad = frames;
  // A lower bound, because the routine may already count once when it is started, ahead of the
  // three frames.
  EXPECT_GE(afterLoad, 3);
  KDDirector::SP().StopRoutine(h);
  d.t.Step(2);
  EXPECT_EQ(frames, afterLoad);
}

TEST(KDDirector, StaticEventSubscriptionsFromManyThreadsAreNeverLost) {
  constexpr int kThreads = 8, kEach = 200;
  // Sized once and never grown, since the delegates hold the addresses of its elements. Thread t
  // uses its own stretch from t * 200; thread 2 with i = 5 takes element 405, so no two threads
  // share a counter.
  std::vector<Counter> counters(kThreads * kEach);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) KDDirector::EscapeButtonMethod().Subscribe(counters[std::size_t(t * kEach + i)].H());
    });
  for (auto& th : threads) th.join();
  // Exactly 8 * 200 = 1600, which also requires that earlier tests left no subscriber on this
  // static event.
  EXPECT_EQ(KDDirector::EscapeButtonMethod().Count(), std::size_t(kThreads * kEach));
  // Raised after the joins and from one thread, because Counter's plain int is not protected
  // against concurrent increments.
  KDDirector::EscapeButtonMethod().Raise();
  // The joined threads must go before new ones are added; the second join loop would otherwise
  // call join on them again, which throws.
  threads.clear();
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // H() builds a new delegate here, so unsubscribing depends on it comparing equal to the one
      // subscribed earlier.
      for (int i = 0; i < kEach; ++i) KDDirector::EscapeButtonMethod().Unsubscribe(counters[std::size_t(t * kEach + i)].H());
    });
  for (auto& th : threads) th.join();
  EXPECT_FALSE(KDDirector::EscapeButtonMethod().HasSubscribers());
  for (auto& c : counters) ASSERT_EQ(c.calls, 1);
}
