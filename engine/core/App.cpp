/*
 * Builds the app, keeps its time and runs its frames. The constructor makes this app current, then
 * creates the systems from the registered factories and attaches the platform; Start runs the
 * hooks and requests the first scene. Each Step first settles the time values in Advance, and the
 * numbered steps after it read them. A quit request is a flag: the frame that sees it runs to its
 * end, components are told once, and RunUntilQuit then stops.
 */
#include "engine/core/App.h"

#include <algorithm>
#include <atomic>
#include <random>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/SceneTable.h"
#include "engine/core/World.h"
#include "engine/platform/null/NullPlatform.h"

namespace Vanto {
namespace {

// One value per thread: an app made current on one thread is not seen by App::Current on another.
thread_local App* g_current = nullptr;

// A static inside a function is built on its first use, so static initialisers in other source
// files can register before this file's own globals are set up. Hooks below relies on the same.
std::vector<SystemFactory>& Factories() {
  static std::vector<SystemFactory> f;
  return f;
}

std::vector<std::pair<int, void (*)()>>& Hooks() {
  static std::vector<std::pair<int, void (*)()>> h;
  return h;
}

}  // namespace

void RegisterSystemFactory(SystemFactory factory) { Factories().push_back(factory); }

void RegisterStartupHook(void (*hook)(), int order) { Hooks().emplace_back(order, hook); }

App::App(AppOptions options)
    : platform_(options.platform ? std::move(options.platform) : std::make_unique<NullPlatform>()),
      world_(std::make_unique<World>()),
      cache_(std::make_unique<ResourceCache>()),
      scenes_(std::make_unique<SceneTable>()),
      firstScene_(std::move(options.firstScene)),
      runStartupHooks_(options.runStartupHooks) {
  static std::atomic<std::uint64_t> serials{0};
  serial_ = ++serials;
  if (options.randomSeed) random_.Seed(*options.randomSeed);
  else if (!platform_->IsHeadless()) random_.Seed((std::uint64_t(std::random_device{}()) << 32) | std::random_device{}());
  previous_ = g_current;
  // Set before the factories run, so App::Current already answers while the systems are being
  // built. The stable sort then keeps systems of equal Order in registration order.
  g_current = this;
  for (SystemFactory f : Factories())
    if (auto s = f(*this)) systems_.push_back(std::move(s));
  std::stable_sort(systems_.begin(), systems_.end(), [](auto& a, auto& b) { return a->Order() < b->Order(); });
  startNow_ = platform_->NowSeconds();
  platform_->Attach(*this);
  // What the first frame's subscribers were set up for is no change.
  screenW_ = platform_->Device().screenWidth;
  screenH_ = platform_->Device().screenHeight;
  safeArea_ = platform_->Device().safeArea;
}

App::~App() {
  // The objects go first, while the systems still exist and this app is current, so code run by
  // their destruction can still reach both. The app that was current before this one comes back
  // last.
  g_current = this;
  world_->DestroyAll();
  systems_.clear();
  g_current = previous_;
}

App* App::Current() { return g_current; }

App& App::Require() {
  if (!g_current) throw NullReferenceError("No App is running.");
  return *g_current;
}

void App::AddSystem(std::unique_ptr<EngineSystem> system) {
  systems_.push_back(std::move(system));
  std::stable_sort(systems_.begin(), systems_.end(), [](auto& a, auto& b) { return a->Order() < b->Order(); });
}

void App::Start() {
  if (started_) return;
  started_ = true;
  if (runStartupHooks_) {
    // Sorting a copy leaves the shared list in registration order for later apps, and a hook that
    // registers another does not disturb this loop.
    auto hooks = Hooks();
    std::stable_sort(hooks.begin(), hooks.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // Start-up errors are not caught here: a failed start must reach the caller.
    for (auto& [order, hook] : hooks) hook();
  }
  if (!firstScene_.empty()) SceneManager::LoadScene(firstScene_);
}

void App::Advance() {
  double now = platform_->NowSeconds();
  float raw;
  if (auto fixed = platform_->FixedFrameDelta()) raw = *fixed;
  else raw = lastNow_ < 0 ? 1.0f / 60.0f : float(now - lastNow_);
  lastNow_ = now;
  raw = std::clamp(raw, 0.0f, clock_.maximumDeltaTime);
  // The hook is given the number this frame is about to get, since frameCount is raised below. Its
  // answer is clamped again, so a replayed step obeys the same limits as a measured one.
  if (frameHook_) raw = std::clamp(frameHook_->FrameDelta(clock_.frameCount + 1, raw), 0.0f, clock_.maximumDeltaTime);
  clock_.frameCount += 1;
  clock_.unscaledDeltaTime = raw;
  // Scaled time drives the game and unscaled time ignores timeScale: with raw 0.02 and timeScale
  // 0.5, deltaTime is 0.01 and unscaledDeltaTime stays 0.02.
  clock_.deltaTime = raw * clock_.timeScale;
  clock_.unscaledTime += raw;
  clock_.time += clock_.deltaTime;
  // With a fixed frame step this follows the summed steps instead of the platform's clock, so it
  // does not depend on how fast the machine runs.
  clock_.realtimeSinceStartup = platform_->FixedFrameDelta() ? clock_.unscaledTime : now - startNow_;
}

void App::DeliverNotifications(const AppNotifications& notes) {
  if (notes.focus) {
    focused_ = *notes.focus;
    bool f = *notes.focus;
    world_->ForEachActiveComponent([&](Component* c) {
      Guarded([&] { return c->ClassName() + ".OnApplicationFocus"; }, [&] { c->OnApplicationFocus(f); });
    });
  }
  if (notes.pause) {
    bool p = *notes.pause;
    world_->ForEachActiveComponent([&](Component* c) {
      Guarded([&] { return c->ClassName() + ".OnApplicationPause"; }, [&] { c->OnApplicationPause(p); });
    });
  }
  if (notes.quit) quitRequested_ = true;
}

void App::CheckScreen() {
  const DeviceInfo& d = platform_->Device();
  bool changed = d.screenWidth != screenW_ || d.screenHeight != screenH_ || !(d.safeArea == safeArea_);
  // The new values are stored before the event is raised, so one change is reported once.
  screenW_ = d.screenWidth;
  screenH_ = d.screenHeight;
  safeArea_ = d.safeArea;
  if (changed && screenChanged_.HasSubscribers()) screenChanged_.Raise();
}

void App::Step() {
  // Made current again on each step, as another app may have been created or stepped on this
  // thread in between.
  g_current = this;
  if (!started_) Start();
  Advance();
  // 1. The scene load requested in the previous frame.
  ProcessSceneLoad();
  // 2. Platform events into the input state.
  input_.ClearFrameEdges();
  AppNotifications notes;
  platform_->PollEvents(input_, notes);
  if (frameHook_) frameHook_->FrameInput(clock_.frameCount, input_, notes);
  DeliverNotifications(notes);
  CheckScreen();
  // 3. Start of every component that has not started.
  world_->RunStarts();
  // 4. Fixed steps (physics), as many as the elapsed game time needs.
  fixedAccumulator_ += clock_.deltaTime;
  int steps = 0;
  // With fixedDeltaTime 0.02 and 0.05 accumulated, two steps run and 0.01 waits for the next
  // frame. The small tolerance lets a step run when rounding leaves the sum just short of it.
  while (fixedAccumulator_ + 1e-6f >= clock_.fixedDeltaTime && steps < 16) {
    fixedAccumulator_ -= clock_.fixedDeltaTime;
    ++steps;
    for (auto& s : systems_) s->FixedStep(clock_.fixedDeltaTime);
  }
  // At the limit of 16 steps the rest is dropped, so one very long frame does not burden the
  // frames after it.
  if (steps == 16) fixedAccumulator_ = 0;
  // 5. Update, then routines waiting for a frame or for seconds, then tweens and the like.
  world_->RunUpdates();
  world_->ResumeRoutines(false);
  for (auto& s : systems_) s->AfterUpdate();
  // 6. LateUpdate (the framework's per-frame driver is one of them).
  world_->RunLateUpdates();
  // 7. Rendering.
  for (auto& s : systems_) s->Render();
  // 8. Routines waiting for the end of the frame.
  world_->ResumeRoutines(true);
  // 9. Destructions requested during the frame.
  world_->ProcessDestructions();
  // A negative value means no release is due. It is reset before the work, so each request is
  // carried out once, and the heap is trimmed just when something was released.
  if (releaseCopiesAt_ >= 0 && clock_.frameCount >= releaseCopiesAt_) {
    releaseCopiesAt_ = -1;
    if (Resources::ReleaseCopiesUnusedSince(sceneLoadFrame_) > 0) TrimHeap();
  }
  if (quitRequested_ && !quitDelivered_) {
    quitDelivered_ = true;
    world_->ForEachActiveComponent([&](Component* c) {
      Guarded([&] { return c->ClassName() + ".OnApplicationQuit"; }, [&] { c->OnApplicationQuit(); });
    });
  }
  platform_->WaitForNextFrame();
}

void App::TrimHeap() {
#if defined(__GLIBC__)
  // malloc_trim is a glibc extension; with other C libraries this function does nothing.
  malloc_trim(0);
#endif
}

void App::Run(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

std::int64_t App::RunUntilQuit(std::int64_t maxFrames) {
  std::int64_t n = 0;
  // A negative maxFrames means no limit, and 0 returns at once without a step.
  while (!quitRequested_ && (maxFrames < 0 || n < maxFrames)) {
    Step();
    ++n;
  }
  return n;
}

}  // namespace Vanto
