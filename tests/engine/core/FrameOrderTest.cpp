// The frame loop's fixed order, recorded over two frames that include a scene load and a
// destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

std::vector<std::string> g_log;

struct Recorder : Component {
  std::string tag = "?";
  void Awake() override { g_log.push_back(tag + ".Awake"); }
  void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
  void Start() override { g_log.push_back(tag + ".Start"); }
  void Update() override { g_log.push_back(tag + ".Update"); }
  void LateUpdate() override { g_log.push_back(tag + ".LateUpdate"); }
  void OnDisable() override { g_log.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_log.push_back(tag + ".OnDestroy"); }
  void OnApplicationFocus(bool f) override { g_log.push_back(tag + (f ? ".Focus" : ".Blur")); }
  void Fields(FieldVisitor& v) override;
};

}  // namespace

#include "engine/core/Fields.h"

void Recorder::Fields(FieldVisitor& v) { v("tag", tag); }

namespace {

RegisterComponent<Recorder> registerRecorder("FrameOrderRecorder");

struct RecordingSystem : EngineSystem {
  void FixedStep(float) override { g_log.push_back("physics"); }
  void AfterUpdate() override { g_log.push_back("tweens"); }
  void Render() override { g_log.push_back("render"); }
};

struct Spawner : Recorder {
  Routine Waits() {
    g_log.push_back("routine.begin");
    co_await WaitFrame{};
    g_log.push_back("routine.nextFrame");
    co_await WaitEndOfFrame{};
    g_log.push_back("routine.endOfFrame");
  }
  void Start() override {
    Recorder::Start();
    StartRoutine(Waits());
  }
};

}  // namespace

TEST(FrameLoop, RunsEveryStepInItsFixedOrder) {
  VantoTest::TestApp t;
  t.content().Write("Scenes/Next.scene.json",
                    R"({"objects": [{"name": "N", "components": [{"type": "FrameOrderRecorder", "fields": {"tag": "new"}}]}]})");
  // 0.03 s frames: the first frame runs one fixed step, the second two (0.06 s in all).
  t.platform().FrameDelta(0.03f);
  t.app().AddSystem(std::make_unique<RecordingSystem>());
  g_log.clear();

  Stagebit* oldObj = Stagebit::Create("Old");
  oldObj->AddComponent<Spawner>()->tag = "old";
  Stagebit* survivor = Stagebit::Create("Survivor");
  survivor->AddComponent<Recorder>()->tag = "keep";
  Stagebit::DontDestroyOnLoad(survivor);
  SceneManager::ActiveSceneChanged().Subscribe(Delegate<void(Scene, Scene)>::Lambda([](Scene from, Scene to) {
    g_log.push_back("sceneChanged " + from.Name() + "->" + to.Name());
  }));

  // Frame 1: the scene load and a focus loss are requested for frame 2.
  t.Step();
  SceneManager::LoadScene("Next");
  t.platform().PushFocus(false);
  std::vector<std::string> frame1 = g_log;
  g_log.clear();
  // Frame 2: the survivor destroys itself in Update.
  struct SelfDestroy : Component {
    void Update() override {
      g_log.push_back("destroy requested");
      Object::Destroy(GetStagebit());
    }
  };
  survivor->AddComponent<SelfDestroy>();
  g_log.clear();  // the AddComponent's own Awake/OnEnable are not part of frame 2
  t.Step();

  std::vector<std::string> expected1 = {
      "?.Awake", "?.OnEnable", "?.Awake", "?.OnEnable",  // on creation, before the tags are set
      "old.Start", "routine.begin", "keep.Start",                   // 3
      "physics",                                                    // 4 (one 0.02 step in 0.03 s)
      "old.Update", "keep.Update", "tweens",                        // 5
      "old.LateUpdate", "keep.LateUpdate",                          // 6
      "render"};                                                    // 7
  EXPECT_EQ(frame1, expected1);

  std::vector<std::string> expected2 = {
      "old.OnDisable", "old.OnDestroy",           // 1: the old scene goes (its routine with it)
      "new.Awake", "new.OnEnable",                // 1: the new one comes
      "sceneChanged ->Next",                      // 1: then the notification
      "keep.Blur", "new.Blur",                    // 2: platform events, in creation order
      "new.Start",                                // 3
      "physics", "physics",                       // 4: 0.06 s - 0.02 done = two more steps
      "keep.Update", "destroy requested", "new.Update", "tweens",  // 5
      "keep.LateUpdate", "new.LateUpdate",        // 6
      "render",                                   // 7
      "keep.OnDisable", "keep.OnDestroy"};        // 9
  // SelfDestroy was added after frame 1, so its Start runs in frame 2's step 3 (not logged).
  EXPECT_EQ(g_log, expected2);
  EXPECT_EQ(Stagebit::Find("Survivor"), nullptr);
  EXPECT_NE(Stagebit::Find("N"), nullptr);
}

TEST(FrameLoop, RoutinesResumeAfterUpdatesAndAtTheEndOfTheFrame) {
  VantoTest::TestApp t;
  t.app().AddSystem(std::make_unique<RecordingSystem>());
  g_log.clear();
  Stagebit* s = Stagebit::Create("R");
  s->AddComponent<Spawner>()->tag = "r";
  t.Step(2);
  // The routine begins in Start (frame 1), resumes after the Updates of frame 2 and finishes at
  // that frame's end, after rendering.
  std::vector<std::string> frame2(g_log.begin() + int(std::find(g_log.begin(), g_log.end(), "render") - g_log.begin()) + 1,
                                  g_log.end());
  EXPECT_EQ(frame2, (std::vector<std::string>{"physics", "r.Update", "routine.nextFrame", "tweens", "r.LateUpdate", "render",
                                              "routine.endOfFrame"}));
}
