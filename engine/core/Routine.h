// Routines: C++20 coroutines run on a component, resumed by the frame loop. A routine runs at
// once up to its first wait; then `co_await WaitFrame{}` resumes it in the next frame's update
// step, `WaitEndOfFrame{}` after rendering of this frame, `WaitSeconds{s}` once s seconds of
// game time have passed (never in the frame it started waiting), and `co_await OtherRoutine()`
// once the inner routine has finished.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace Vanto {

struct WaitFrame {};
struct WaitEndOfFrame {};
struct WaitSeconds {
  float seconds = 0;
};
struct WaitSecondsRealtime {
  float seconds = 0;
};

struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

enum class WaitKind { None, Frame, EndOfFrame, Seconds, Realtime, Inner };

class Routine {
public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct Suspend {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;        // game or real time for the timed waits
    std::int64_t frame = 0;  // frame in which the wait began
    Handle inner{};          // the routine awaited, owned by this frame
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    Suspend await_transform(WaitFrame);
    Suspend await_transform(WaitEndOfFrame);
    Suspend await_transform(WaitSeconds w);
    Suspend await_transform(WaitSecondsRealtime w);
    Suspend await_transform(Routine inner);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return bool(h_); }
  Handle Release() { return std::exchange(h_, {}); }

private:
  explicit Routine(Handle h) : h_(h) {}
  void Reset();
  Handle h_{};
};

namespace detail {
// Steps a routine: resumes its innermost awaited routine, or itself when that finished.
// Returns true when the whole routine finished; rethrows what it threw.
bool StepRoutine(Routine::Handle h);
// The wait that decides when the routine (or its innermost inner routine) resumes next.
const Routine::promise_type& CurrentWait(Routine::Handle h);
void DestroyRoutine(Routine::Handle h);
}  // namespace detail

}  // namespace Vanto
