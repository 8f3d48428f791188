// The shared shapes of the standard actions.
#include "statecraft/actions/ActionSupport.h"

#include "engine/core/Time.h"

namespace Statecraft::Actions {

void GameTimer::Tick() { elapsed_ += Vanto::Time::DeltaTime(); }

void TimedAction::OnEnter() {
  timer_.Restart();
  running_ = Begin();
  if (!running_) {
    Finish();
    return;
  }
  if (time.Value() <= 0) {
    Apply(1);
    Done();
  }
}

void TimedAction::OnUpdate() {
  if (!running_) return;
  timer_.Tick();
  const float t = timer_.Reached(time.Value()) ? 1.0f : float(timer_.Elapsed() / time.Value());
  Apply(t >= 1 ? 1.0f : Vanto::Easing::Evaluate(ease, t));
  if (t >= 1) Done();
}

void TimedAction::Done() {
  running_ = false;
  // The event first: when it leads elsewhere, the state's FINISHED no longer applies.
  SendEvent(finishEvent);
  Finish();
}

}  // namespace Statecraft::Actions
