// The main-thread queue: carries work from other threads (the plugin's ad callbacks) onto the
// engine's main thread. Actions queued from any thread run in the next frame's update of the
// Loom component, or once the game time they are due at has come; they always run on the main
// thread and outside the queue locks. RunAsync runs work on a small pool of worker threads.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Boxed.h"
#include "engine/core/Component.h"

namespace Vanto {
class App;
}

namespace Kordo {

using LoomAction = std::function<void(const Vanto::Boxed& param)>;

struct NoDelayedQueueItem {
  LoomAction action;
  Vanto::Boxed param;
};

struct DelayedQueueItem {
  // Game time in seconds at which the item is due (double: a float loses whole frames after a
  // few hours of play).
  double time = 0;
  LoomAction action;
  Vanto::Boxed param;
};

class Loom : public Vanto::Component {
public:
  static constexpr int maxThreads = 8;
  // How long RunAsync sleeps before looking again for a free worker.
  static constexpr int waitMilliseconds = 100;

  Loom();
  ~Loom() override;

  // Initialize, then the active dispatcher (null when none runs, or from a thread without an app
  // before the main thread created it).
  static Loom* Current();
  // Creates the dispatcher on its own hidden, persistent object, once per running app, on the main
  // thread; later calls (also after the dispatcher was disabled) create nothing.
  static void Initialize();

  static void QueueOnMainThread(LoomAction action) { QueueOnMainThread(std::move(action), {}); }
  static void QueueOnMainThread(LoomAction action, Vanto::Boxed param);
  static void QueueOnMainThread(LoomAction action, Vanto::Boxed param, float time);
  static void QueueOnMainThread(std::function<void()> action) {
    QueueOnMainThread([a = std::move(action)](const Vanto::Boxed&) { a(); }, {});
  }

  // Runs the action on a worker thread, at most maxThreads at once: the caller sleeps in steps
  // of waitMilliseconds while all are busy.
  static void RunAsync(std::function<void()> action);

  // Worker actions now running (or handed to a worker and about to run).
  static int numThreads() { return s_numThreads.load(); }
  // Whether the running app has had its dispatcher (main thread).
  static bool initialized();

  void Awake() override;
  void OnDisable() override;
  void Update() override;

private:
  // Appends under the queue's lock; false when there is no dispatcher to take it.
  static bool enqueue(NoDelayedQueueItem item, bool delayed, float time);

  std::vector<NoDelayedQueueItem> _actions;
  std::vector<DelayedQueueItem> _delayed;
  std::vector<DelayedQueueItem> _currentDelayed;
  std::vector<NoDelayedQueueItem> _currentActions;
  std::mutex _actionsLock;
  std::mutex _delayedLock;
  // The game time of the last frame, for items queued from threads that cannot read the clock.
  std::atomic<double> _now{0};

  static std::atomic<int> s_numThreads;
  static Loom* _current;  // guarded by s_currentLock
  static std::mutex s_currentLock;
};

}  // namespace Kordo
