// Shapes shared by the standard actions: doing a job on entry (and again every frame when
// asked), progress over a duration of game time with an ease, and the checks of inputs that
// content must give.
#pragma once

#include <string>

#include "engine/core/Fields.h"
#include "engine/tween/Ease.h"
#include "statecraft/FsmAction.h"
#include "statecraft/FsmInputs.h"

namespace Statecraft::Actions {

// Game time summed over frames. Frame deltas are floats and 1/60 is not exact, so the sum is kept
// in double and a duration counts as reached within a microsecond: sixty frames of 1/60 s make
// one second, and a one-second wait ends on the sixtieth frame, not the sixty-first.
class GameTimer {
public:
  void Restart() { elapsed_ = 0; }
  void Tick();
  double Elapsed() const { return elapsed_; }
  bool Reached(double seconds) const { return elapsed_ + 1e-6 >= seconds; }

private:
  double elapsed_ = 0;
};

// Does its job on entry and finishes; with everyFrame it repeats the job every frame instead
// and never finishes (its state is left by an event).
class EveryFrameAction : public FsmAction {
public:
  FsmBool everyFrame;
  void Reset() override { everyFrame = false; }
  void OnEnter() override {
    Run();
    if (!everyFrame.Value()) Finish();
  }
  void OnUpdate() override { Run(); }

protected:
  virtual void Run() = 0;
};

// Runs over `time` seconds of game time: Begin on entry, Apply with the eased fraction every
// frame (1 on the last), then sends finishEvent and finishes. A time of 0 applies at once.
class TimedAction : public FsmAction {
public:
  FsmFloat time;
  Vanto::Ease ease = Vanto::Ease::Linear;
  FsmEvent finishEvent;
  void Reset() override {
    time = 1.0f;
    ease = Vanto::Ease::Linear;
    finishEvent = {};
  }
  void OnEnter() override;
  void OnUpdate() override;

protected:
  // Returns false when there is nothing to act on (the action then just finishes).
  virtual bool Begin() = 0;
  virtual void Apply(float eased) = 0;
  void TimedFields(Vanto::FieldVisitor& v) {
    v("time", time);
    v("ease", ease);
    v("finishEvent", finishEvent);
  }

private:
  void Done();
  GameTimer timer_;
  bool running_ = false;
};

// Problems of inputs, for InputProblem(); each returns empty when the input is fine.
template <class T>
std::string NeedsVariable(const FsmValue<T>& input, const char* name) {
  if (input.Variable()) return {};
  return std::string("input '") + name + "' must be bound to a variable of kind " + VarTypeName(VarTypeOf<T>::value) +
         " ({\"var\": \"name\"} or {\"global\": \"name\"})";
}
inline std::string NeedsEvent(const FsmEvent& input, const char* name) {
  if (!input.IsNone()) return {};
  return std::string("input '") + name + "' needs an event name";
}
// The first non-empty problem.
inline std::string FirstProblem(std::initializer_list<std::string> problems) {
  for (const std::string& p : problems)
    if (!p.empty()) return p;
  return {};
}

}  // namespace Statecraft::Actions
