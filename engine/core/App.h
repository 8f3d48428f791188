// The app: owns the platform, the objects, the scenes, time and input, the resource cache and
// the engine systems of the later folders (physics, tweens, rendering, audio), and runs the
// frame loop in its fixed order (docs/architecture.md):
//   1 pending scene load   2 platform events   3 Start   4 fixed physics steps
//   5 Update, routines (frame, seconds), systems' after-update (tweens)
//   6 LateUpdate   7 rendering   8 end-of-frame routines   9 destructions
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/Platform.h"
#include "engine/core/RememberedCast.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace Vanto {

class World;
class Asset;
struct ResourceCache;
struct SceneTable;

// A subsystem that takes part in the frame loop. Systems are created by factories registered
// at static initialisation, once per App, in ascending Order().
class EngineSystem {
public:
  virtual ~EngineSystem() = default;
  virtual int Order() const { return 0; }
  virtual void FixedStep(float /*dt*/) {}
  virtual void AfterUpdate() {}
  virtual void Render() {}
  virtual void SceneLoaded() {}
};

using SystemFactory = std::unique_ptr<EngineSystem> (*)(App&);
void RegisterSystemFactory(SystemFactory factory);
// Functions run by App::Start before the first scene loads (the framework's start-up hook).
void RegisterStartupHook(void (*hook)(), int order = 0);

// Sees, and may replace, what each frame is made of: its time step (before the frame runs) and
// the platform's input and notifications (after they are polled). Recording and replaying a
// run are hooks.
class FrameHook {
public:
  virtual ~FrameHook() = default;
  virtual float FrameDelta(std::int64_t frame, float measured) {
    (void)frame;
    return measured;
  }
  virtual void FrameInput(std::int64_t frame, InputState& input, AppNotifications& notes) = 0;
};

struct AppOptions {
  std::unique_ptr<Platform> platform;  // the null platform when empty
  std::string firstScene;              // loaded by Start
  bool runStartupHooks = true;
  // The random source's seed; none: fixed on a headless platform, from the device otherwise.
  std::optional<std::uint64_t> randomSeed;
};

class App {
public:
  explicit App(AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The app that is running on this thread's engine, or null.
  static App* Current();
  // A number no other app of the process had: a new app may reuse an old one's address, so
  // per-run state is keyed by this.
  std::uint64_t Serial() const { return serial_; }
  static App& Require();

  // Runs the start-up hooks and requests the first scene.
  void Start();
  // One frame in the fixed order.
  void Step();
  void Run(int frames);
  // Steps until Quit (or maxFrames when >= 0); returns the number of frames run.
  std::int64_t RunUntilQuit(std::int64_t maxFrames = -1);
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  bool Focused() const { return focused_; }

  World& GetWorld() { return *world_; }
  Platform& GetPlatform() { return *platform_; }
  Clock& GetClock() { return clock_; }
  InputState& GetInput() { return input_; }
  bool MultiTouch() const { return multiTouch_; }
  void MultiTouch(bool on) { multiTouch_ = on; }
  ResourceCache& Cache() { return *cache_; }
  RandomSource& GetRandom() { return random_; }
  // Null: none. The hook must outlive the app's frames.
  void SetFrameHook(FrameHook* hook) { frameHook_ = hook; }
  SceneTable& Scenes() { return *scenes_; }

  template <class T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = detail::RememberedCast<T>(s.get())) return t;
    return nullptr;
  }
  void AddSystem(std::unique_ptr<EngineSystem> system);

  // Carries out a pending scene load now (step 1 of the frame).
  void ProcessSceneLoad();
  // Raised in step 2 of a frame whose platform reports another screen size or safe area than
  // the frame before (a resized window, fullscreen toggled, a device turned).
  Event<>& ScreenChanged() { return screenChanged_; }

private:
  void Advance();
  // Hands the free pages of the heap back to the system (freed pictures leave holes in it).
  static void TrimHeap();
  void DeliverNotifications(const AppNotifications& notes);
  void CheckScreen();

  std::unique_ptr<Platform> platform_;
  std::unique_ptr<World> world_;
  std::unique_ptr<ResourceCache> cache_;
  std::unique_ptr<SceneTable> scenes_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  Clock clock_;
  InputState input_;
  RandomSource random_;
  std::string firstScene_;
  bool runStartupHooks_ = true;
  bool started_ = false;
  bool quitRequested_ = false;
  bool quitDelivered_ = false;
  bool focused_ = true;
  bool multiTouch_ = true;
  double lastNow_ = -1;
  double startNow_ = 0;
  float fixedAccumulator_ = 0;
  App* previous_ = nullptr;
  Event<> screenChanged_;
  FrameHook* frameHook_ = nullptr;
  int screenW_ = 0, screenH_ = 0;
  Rect safeArea_{};
  std::uint64_t serial_ = 0;
  static constexpr std::int64_t kCopiesGraceFrames = 30;
  std::int64_t sceneLoadFrame_ = 0;
  std::int64_t releaseCopiesAt_ = -1;  // the frame after a scene load that drops unused copies
};

}  // namespace Vanto
