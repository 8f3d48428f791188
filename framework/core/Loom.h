// The main-thread queue: carries work from other threads (the plugin's ad callbacks) onto the
// engine's main thread. Actions queued from any thread run in the next frame's update of the
// Loom component, or once the game time they are due at has come; they always run on the main
// thread and outside the queue locks. RunAsync runs work on a small pool of worker threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Boxed.h"
#include "engine/core/Component.h"

namespace Vanto {
class App;
}

namespace Kordo {

using LoomAction = std::function<void(const Vanto::Boxed& param)>;

// An action as the queue keeps it: a callable stored inside the task itself when it is small
// (up to inlineSize bytes, pointer-aligned, moving without throwing), so queuing it needs no
// allocation of its own; a larger one goes to the heap. It takes no argument, or a parameter
// that is then none.
class LoomTask {
public:
  // Room for an action with its parameter (LoomAction and Boxed), and so for the ads
  // callbacks' closures (the proxy and an id).
  static constexpr std::size_t inlineSize = 72;

  LoomTask() = default;
  template <class F, class D = std::decay_t<F>>
    requires(!std::is_same_v<D, LoomTask> &&
             (std::is_invocable_v<D&, const Vanto::Boxed&> || std::is_invocable_v<D&>))
  explicit LoomTask(F&& f) {
    if constexpr (fitsInline<D>()) {
      ::new (static_cast<void*>(buf_)) D(std::forward<F>(f));
      ops_ = &opsFor<D, true>;
    } else {
      ::new (static_cast<void*>(buf_)) D*(new D(std::forward<F>(f)));
      ops_ = &opsFor<D, false>;
    }
  }
  LoomTask(LoomTask&& other) noexcept : ops_(std::exchange(other.ops_, nullptr)) {
    if (ops_) ops_->relocate(buf_, other.buf_);
  }
  LoomTask& operator=(LoomTask&& other) noexcept {
    if (this != &other) {
      reset();
      ops_ = std::exchange(other.ops_, nullptr);
      if (ops_) ops_->relocate(buf_, other.buf_);
    }
    return *this;
  }
  ~LoomTask() { reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  void operator()() { ops_->invoke(buf_); }

  // Whether a callable of type D lives inside the task (and so moves without throwing).
  template <class D>
  static constexpr bool storesInline() {
    return fitsInline<D>();
  }
  // Makes an empty task hold a D moved from *source; for D that storesInline.
  template <class D>
  static void moveInto(LoomTask& to, void* source) noexcept {
    ::new (static_cast<void*>(to.buf_)) D(std::move(*static_cast<D*>(source)));
    to.ops_ = &opsFor<D, true>;
  }

private:
  struct Ops {
    void (*invoke)(void* self);
    void (*relocate)(void* to, void* from) noexcept;  // leaves `from` destroyed
    void (*destroy)(void* self) noexcept;
  };

  template <class D>
  static constexpr bool fitsInline() {
    return sizeof(D) <= inlineSize && alignof(D) <= alignof(void*) &&
           std::is_nothrow_move_constructible_v<D>;
  }
  template <class D, bool Inline>
  static D& get(void* p) {
    if constexpr (Inline) return *std::launder(static_cast<D*>(p));
    else return **std::launder(static_cast<D**>(p));
  }
  template <class D, bool Inline>
  static void invoke(void* p) {
    if constexpr (std::is_invocable_v<D&>) get<D, Inline>(p)();
    else get<D, Inline>(p)(Vanto::Boxed());
  }
  template <class D, bool Inline>
  static void relocate(void* to, void* from) noexcept {
    if constexpr (Inline) {
      D& src = get<D, true>(from);
      ::new (to) D(std::move(src));
      src.~D();
    } else {
      ::new (to) D*(*std::launder(static_cast<D**>(from)));
    }
  }
  template <class D, bool Inline>
  static void destroy(void* p) noexcept {
    if constexpr (Inline) get<D, true>(p).~D();
    else delete &get<D, false>(p);
  }
  template <class D, bool Inline>
  static constexpr Ops opsFor{&invoke<D, Inline>, &relocate<D, Inline>, &destroy<D, Inline>};

  void reset() noexcept {
    if (ops_) std::exchange(ops_, nullptr)->destroy(buf_);
  }

  alignas(void*) unsigned char buf_[inlineSize];
  const Ops* ops_ = nullptr;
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
  static void QueueOnMainThread(std::function<void()> action) { Post(std::move(action)); }

  // As QueueOnMainThread(action), in the same order as the actions queued through it: the
  // action (taking no argument, or the parameter, here none) is kept inside the queue's task,
  // so a small one (a few pointers and short texts) is queued without an allocation.
  template <class F>
  static void Post(F&& action) {
    using D = std::decay_t<F>;
    if constexpr (!LoomTask::storesInline<D>()) {
      post(LoomTask(std::forward<F>(action)));
    } else if constexpr (std::is_lvalue_reference_v<F>) {
      D copy(action);
      postInPlace(&LoomTask::moveInto<D>, &copy);
    } else {
      // Moved straight into the queue's item: the closure is not moved twice.
      postInPlace(&LoomTask::moveInto<D>, &action);
    }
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
  using TaskBuilder = void (*)(LoomTask& to, void* source) noexcept;
  static void post(LoomTask&& task);
  static void postInPlace(TaskBuilder build, void* source);
  // Append under the queue's lock; false when there is no dispatcher to take the item.
  static bool enqueue(LoomTask&& task);
  static bool enqueueDelayed(LoomAction&& action, Vanto::Boxed&& param, float time);
  // Locks s_currentLock and returns the dispatcher (made first on the main thread).
  static Loom* lockCurrent(std::unique_lock<std::mutex>& lock);

  // Guarded by s_currentLock: a callback then takes one lock, not one to find the dispatcher
  // and another to append.
  std::vector<LoomTask> _actions;
  std::vector<LoomTask> _currentActions;
  std::vector<DelayedQueueItem> _delayed;
  std::vector<DelayedQueueItem> _currentDelayed;
  std::mutex _delayedLock;
  // The game time of the last frame, for items queued from threads that cannot read the clock.
  std::atomic<double> _now{0};
  // The app whose main thread this dispatcher serves (set in Awake, compared only, never read
  // through): with it the main thread sees without a search that its dispatcher exists.
  const Vanto::App* _app = nullptr;

  static std::atomic<int> s_numThreads;
  static Loom* _current;  // guarded by s_currentLock
  static std::mutex s_currentLock;
};

}  // namespace Kordo
