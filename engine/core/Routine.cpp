/*
 * Records what each suspended coroutine waits for and steps chains of nested coroutines. Every
 * co_await passes through an await_transform, which notes the wait in the promise; CurrentWait
 * reads that note from the innermost routine, and StepRoutine clears it and resumes that routine.
 * The chain is a singly linked list through promise.inner, each frame owned by the one awaiting
 * it.
 */
#include "engine/core/Routine.h"

#include "engine/core/App.h"

namespace Vanto {
namespace {

void Mark(Routine::promise_type& p, WaitKind kind, double until = 0) {
  App* app = App::Current();
  p.wait = kind;
  p.frame = app ? app->GetClock().frameCount : 0;
  p.until = until;
}

}  // namespace

Routine::Suspend Routine::promise_type::await_transform(WaitFrame) {
  Mark(*this, WaitKind::Frame);
  return {};
}

Routine::Suspend Routine::promise_type::await_transform(WaitEndOfFrame) {
  Mark(*this, WaitKind::EndOfFrame);
  return {};
}

Routine::Suspend Routine::promise_type::await_transform(WaitSeconds w) {
  App* app = App::Current();
  // The deadline is absolute: at game time 10, a wait of 2.5 seconds stores until = 12.5.
  Mark(*this, WaitKind::Seconds, (app ? app->GetClock().time : 0) + w.seconds);
  return {};
}

Routine::Suspend Routine::promise_type::await_transform(WaitSecondsRealtime w) {
  App* app = App::Current();
  Mark(*this, WaitKind::Realtime, (app ? app->GetClock().realtimeSinceStartup : 0) + w.seconds);
  return {};
}

Routine::Suspend Routine::promise_type::await_transform(Routine inner) {
  Mark(*this, WaitKind::Inner);
  // Release empties the parameter, so its destructor does not destroy the frame that this promise
  // now owns.
  this->inner = inner.Release();
  return {};
}

void Routine::Reset() {
  if (h_) detail::DestroyRoutine(std::exchange(h_, {}));
}

namespace detail {

void DestroyRoutine(Routine::Handle h) {
  // Inner routines belong to the frame that awaits them.
  while (h) {
    // The link lives inside the frame, so it is read before destroy() frees it.
    Routine::Handle inner = h.promise().inner;
    h.destroy();
    h = inner;
  }
}

const Routine::promise_type& CurrentWait(Routine::Handle h) {
  while (h.promise().inner) h = h.promise().inner;
  return h.promise();
}

bool StepRoutine(Routine::Handle top) {
  for (;;) {
    Routine::Handle cur = top;
    while (cur.promise().inner) cur = cur.promise().inner;
    cur.promise().wait = WaitKind::None;
    cur.resume();
    if (cur.done()) {
      // Copied out because the promise is destroyed with cur below.
      std::exception_ptr error = cur.promise().error;
      if (cur == top) {
        if (error) std::rethrow_exception(error);
        return true;
      }
      Routine::Handle parent = top;
      while (parent.promise().inner != cur) parent = parent.promise().inner;
      // Unlinked before the destroy, so no later walk follows a dead handle.
      parent.promise().inner = {};
      cur.destroy();
      if (error) std::rethrow_exception(error);
      continue;  // the awaiting routine goes on at once
    }
    // It began to await an inner routine, which runs at once up to its own first wait.
    if (cur.promise().wait == WaitKind::Inner) continue;
    return false;
  }
}

}  // namespace detail
}  // namespace Vanto
