#include "framework/core/Loom.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

#include "engine/core/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"

namespace Kordo {

std::atomic<int> Loom::s_numThreads{0};
Loom* Loom::_current = nullptr;
std::mutex Loom::s_currentLock;

namespace {

Vanto::RegisterComponent<Loom> registerLoom("Loom");

// Marks the app that has had its dispatcher; owned by that app, so it goes with it.
struct LoomRun final : Vanto::EngineSystem {};

// Sets the mark; false when it was set already.
bool markRun(Vanto::App& app) {
  if (app.GetSystem<LoomRun>()) return false;
  app.AddSystem(std::make_unique<LoomRun>());
  return true;
}

// A fixed set of worker threads fed from one queue. Threads start on first use; the pool is
// joined when the process ends.
class WorkerPool {
public:
  static WorkerPool& Get() {
    static WorkerPool pool;
    return pool;
  }
  void Submit(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      if (threads_.size() < std::size_t(Loom::maxThreads) && idle_ == 0) threads_.emplace_back([this] { work(); });
    }
    cv_.notify_one();
  }
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }

private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      --idle_;
      if (jobs_.empty()) return;  // stopping and nothing left
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  int idle_ = 0;
  bool stop_ = false;
};

template <class Item>
void runAll(std::vector<Item>& items) {
  for (auto& item : items) {
    if (!item.action) continue;
    Vanto::Guarded("Loom action", [&] { item.action(item.param); });
  }
  items.clear();
}

}  // namespace

Loom::Loom() = default;

Loom::~Loom() {
  std::lock_guard lock(s_currentLock);
  if (_current == this) _current = nullptr;
}

bool Loom::initialized() {
  Vanto::App* app = Vanto::App::Current();
  return app && app->GetSystem<LoomRun>();
}

void Loom::Initialize() {
  Vanto::App* app = Vanto::App::Current();
  if (!app) return;  // not running, or not the main thread
  {
    // The common case, on every queued action: this app's dispatcher runs already. (The mark
    // would tell the same, but finding it walks the app's systems with a dynamic_cast each.)
    std::lock_guard lock(s_currentLock);
    if (_current && _current->_app == app) return;
  }
  if (!markRun(*app)) return;
  Vanto::Stagebit* go = Vanto::Stagebit::Create("Loom");
  go->AddComponent<Loom>();  // Awake makes it the current dispatcher
  go->Hidden(true);
  Vanto::Stagebit::DontDestroyOnLoad(go);
}

Loom* Loom::Current() {
  Initialize();
  std::lock_guard lock(s_currentLock);
  return _current;
}

void Loom::Awake() {
  _now = Vanto::Time::GameTime();
  Vanto::App* app = Vanto::App::Current();
  if (app) markRun(*app);
  std::lock_guard lock(s_currentLock);
  _app = app;
  _current = this;
}

void Loom::OnDisable() {
  std::lock_guard lock(s_currentLock);
  if (_current == this) _current = nullptr;
}

Loom* Loom::lockCurrent(std::unique_lock<std::mutex>& lock) {
  const Vanto::App* app = Vanto::App::Current();
  lock = std::unique_lock(s_currentLock);
  if (app && !(_current && _current->_app == app)) {
    lock.unlock();
    Initialize();
    lock.lock();
  }
  return _current;
}

// The lock is held while appending, so the dispatcher cannot go away under a worker thread.
bool Loom::enqueue(LoomTask&& task) {
  std::unique_lock<std::mutex> lock;
  Loom* loom = lockCurrent(lock);
  if (!loom) return false;
  loom->_actions.push_back(std::move(task));
  return true;
}

bool Loom::enqueueDelayed(LoomAction&& action, Vanto::Boxed&& param, float time) {
  bool onMainThread = Vanto::App::Current() != nullptr;
  std::unique_lock<std::mutex> lock;
  Loom* loom = lockCurrent(lock);
  if (!loom) return false;
  double now = onMainThread ? Vanto::Time::GameTime() : loom->_now.load();
  std::lock_guard delayedLock(loom->_delayedLock);
  loom->_delayed.push_back({now + double(time), std::move(action), std::move(param)});
  return true;
}

namespace {
constexpr const char* kDropped = "Loom: no main-thread dispatcher is running; the action is dropped";

struct WithParam {
  LoomAction action;
  Vanto::Boxed param;
  void operator()() const { action(param); }
};
static_assert(LoomTask::storesInline<WithParam>(), "an action with its parameter queues without a second allocation");

// An empty action stays empty (and is skipped when its turn comes).
LoomTask toTask(LoomAction&& action, Vanto::Boxed&& param) {
  return action ? LoomTask(WithParam{std::move(action), std::move(param)}) : LoomTask();
}
}  // namespace

void Loom::post(LoomTask&& task) {
  if (!enqueue(std::move(task))) Vanto::Debug::LogError(kDropped);
}

void Loom::postInPlace(TaskBuilder build, void* source) {
  {
    std::unique_lock<std::mutex> lock;
    if (Loom* loom = lockCurrent(lock)) {
      // Only a move that cannot throw runs under the lock; a failed allocation leaves no item.
      build(loom->_actions.emplace_back(), source);
      return;
    }
  }
  Vanto::Debug::LogError(kDropped);
}

void Loom::QueueOnMainThread(LoomAction action, Vanto::Boxed param) {
  if (!enqueue(toTask(std::move(action), std::move(param)))) Vanto::Debug::LogError(kDropped);
}

void Loom::QueueOnMainThread(LoomAction action, Vanto::Boxed param, float time) {
  bool queued = time != 0 ? enqueueDelayed(std::move(action), std::move(param), time)
                          : enqueue(toTask(std::move(action), std::move(param)));
  if (!queued) Vanto::Debug::LogError(kDropped);
}

void Loom::RunAsync(std::function<void()> action) {
  Initialize();
  // Take a worker slot with a compare-and-swap, so that racing callers never exceed the limit.
  int n = s_numThreads.load();
  for (;;) {
    if (n >= maxThreads) {
      std::this_thread::sleep_for(std::chrono::milliseconds(waitMilliseconds));
      n = s_numThreads.load();
      continue;
    }
    if (s_numThreads.compare_exchange_weak(n, n + 1)) break;
  }
  WorkerPool::Get().Submit([a = std::move(action)] {
    Vanto::Guarded("Loom.RunAsync action", [&] {
      if (a) a();
    });
    s_numThreads.fetch_sub(1);
  });
}

void Loom::Update() {
  double now = Vanto::Time::GameTime();
  _now = now;
  {
    std::lock_guard lock(s_currentLock);
    _currentActions.swap(_actions);  // runAll left it empty
  }
  // Actions queued while these run wait for the next frame.
  for (LoomTask& task : _currentActions) {
    if (task) Vanto::Guarded("Loom action", [&] { task(); });
  }
  _currentActions.clear();

  {
    std::lock_guard lock(_delayedLock);
    _currentDelayed.clear();
    std::erase_if(_delayed, [&](DelayedQueueItem& d) {
      if (d.time > now) return false;
      _currentDelayed.push_back(std::move(d));
      return true;
    });
  }
  runAll(_currentDelayed);
}

}  // namespace Kordo
