// Standard actions of flow: waiting, finishing on an event, sending and broadcasting events.
#include <algorithm>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "statecraft/Fsm.h"
#include "statecraft/actions/ActionSupport.h"

namespace Statecraft::Actions {
enum class BroadcastScope { Object, ObjectAndChildren, Scene };
}  // namespace Statecraft::Actions

// The specialization has to stand in a scope around Vanto and before its first use, hence the
// namespace closed above and opened again below. A new scope value needs a row here too.
template <>
struct Vanto::EnumNames<Statecraft::Actions::BroadcastScope> {
  static inline const std::vector<std::pair<std::string, Statecraft::Actions::BroadcastScope>> values{
      {"Object", Statecraft::Actions::BroadcastScope::Object},
      {"ObjectAndChildren", Statecraft::Actions::BroadcastScope::ObjectAndChildren},
      {"Scene", Statecraft::Actions::BroadcastScope::Scene}};
};

namespace Statecraft::Actions {

namespace {

// Counts down `delay` seconds of game time before firing once; no delay fires on entry.
class DelayedAction : public FsmAction {
public:
  FsmFloat delay;
  void Reset() override { delay = 0.0f; }
  // A negative delay counts as none and fires at once. The timer restarts on each entry, so time
  // from an earlier visit to the state does not count.
  void OnEnter() override {
    timer_.Restart();
    if (delay.Value() <= 0) Fire();
  }
  void OnUpdate() override {
    timer_.Tick();
    // The delay is read again on each update. With 0.5 and frames of 0.1 s it fires on the fifth
    // update. Firing once depends on no update following Finish, since no flag records it.
    if (timer_.Reached(delay.Value())) Fire();
  }

protected:
  virtual void Send() = 0;

private:
  // The event goes out before Finish, so a transition it causes comes ahead of the state's own
  // FINISHED. Wait and WaitFrames keep the same order in Done.
  void Fire() {
    Send();
    Finish();
  }
  GameTimer timer_;
};

class Wait : public FsmAction {
public:
  FsmFloat time;
  FsmEvent finishEvent;
  void Reset() override {
    time = 1.0f;
    finishEvent = {};
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("time", time);
    v("finishEvent", finishEvent);
  }
  void OnEnter() override {
    timer_.Restart();
    if (time.Value() <= 0) Done();
  }
  void OnUpdate() override {
    timer_.Tick();
    if (timer_.Reached(time.Value())) Done();
  }

private:
  void Done() {
    SendEvent(finishEvent);
    Finish();
  }
  GameTimer timer_;
};

class WaitFrames : public FsmAction {
public:
  FsmInt frames;
  FsmEvent finishEvent;
  void Reset() override {
    frames = 1;
    finishEvent = {};
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("frames", frames);
    v("finishEvent", finishEvent);
  }
  void OnEnter() override {
    count_ = 0;
    if (frames.Value() <= 0) Done();
  }
  void OnUpdate() override {
    // Counts before comparing, so `frames` = 1 ends on the first update and 3 on the third.
    if (++count_ >= frames.Value()) Done();
  }

private:
  void Done() {
    SendEvent(finishEvent);
    Finish();
  }
  int count_ = 0;
};

class FinishOnEvent : public FsmAction {
public:
  FsmEvent event;
  FsmEvent sendEvent;
  FsmBool consume;
  void Reset() override {
    event = {};
    sendEvent = {};
    consume = false;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("event", event);
    v("sendEvent", sendEvent);
    v("consume", consume);
  }
  // Just `event` is required; `sendEvent` may stay empty, and the action then finishes without a
  // follow-up.
  std::string InputProblem() const override { return NeedsEvent(event, "event"); }
  bool OnEvent(FsmEvent e) override {
    // Without the Finished check, a repeat of the event would send `sendEvent` a second time.
    // False lets the event travel on.
    if (e != event || Finished()) return false;
    SendEvent(sendEvent);
    Finish();
    return consume.Value();
  }
};

class SendEventAction : public DelayedAction {
public:
  FsmEventTarget eventTarget;
  FsmEvent sendEvent;
  void Reset() override {
    // This override replaces the base one, so without the call `delay` would not go back to 0.
    DelayedAction::Reset();
    eventTarget = FsmEventTarget::Self();
    sendEvent = {};
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("eventTarget", eventTarget);
    v("sendEvent", sendEvent);
    v("delay", delay);
  }
  std::string InputProblem() const override { return NeedsEvent(sendEvent, "sendEvent"); }

protected:
  // Runs from Fire, on entry or from an update. A pending event needs no cleanup on leaving the
  // state, because the countdown advances in updates alone.
  void Send() override { FsmAction::SendEvent(eventTarget, sendEvent); }
};

// A null object adds nothing. Results are held as Ref instead of plain pointers, so a machine
// destroyed after gathering can be recognized.
void CollectMachines(Vanto::Stagebit* s, bool children, std::vector<Vanto::Ref<Fsm>>& out) {
  if (!s) return;
  if (children) {
    for (Fsm* f : s->GetComponentsInChildren<Fsm>()) out.emplace_back(f);
  } else {
    for (Fsm* f : s->GetComponents<Fsm>()) out.emplace_back(f);
  }
}

class BroadcastEvent : public DelayedAction {
public:
  FsmEnum<BroadcastScope> scope;
  FsmOwnerDefault stagebit;
  FsmEvent sendEvent;
  FsmBool excludeSelf;
  void Reset() override {
    DelayedAction::Reset();
    scope = BroadcastScope::Object;
    stagebit = FsmOwnerDefault::Owner();
    sendEvent = {};
    excludeSelf = false;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("scope", scope);
    v("stagebit", stagebit);
    v("sendEvent", sendEvent);
    v("delay", delay);
    v("excludeSelf", excludeSelf);
  }
  std::string InputProblem() const override { return NeedsEvent(sendEvent, "sendEvent"); }

protected:
  void Send() override {
    // Gathered first: a machine that reacts may create or destroy others.
    std::vector<Vanto::Ref<Fsm>> machines;
    if (scope.Value() == BroadcastScope::Scene) {
      Vanto::Stagebit* owner = Owner();
      // Without an owner the active scene is used. In this scope `stagebit` plays no part; the
      // walk starts at the scene's roots, with children included.
      Vanto::Scene scene = owner ? owner->GetScene() : Vanto::SceneManager::GetActiveScene();
      for (Vanto::Stagebit* root : scene.GetRootStagebits()) CollectMachines(root, true, machines);
    } else {
      CollectMachines(stagebit.Get(Machine()), scope.Value() == BroadcastScope::ObjectAndChildren, machines);
    }
    for (auto& m : machines) {
      Fsm* f = m.Get();
      // A machine destroyed by an earlier receiver is passed over here. `excludeSelf` skips just
      // the sending machine; others on the same object still get the event.
      if (!f || (excludeSelf.Value() && f == &Machine())) continue;
      f->SendEvent(sendEvent);
    }
  }
};

class RandomEvent : public DelayedAction {
public:
  std::vector<FsmEvent> events;
  std::vector<float> weights;
  FsmBool noRepeat;
  void Reset() override {
    DelayedAction::Reset();
    events.clear();
    weights.clear();
    noRepeat = false;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("events", events);
    v("weights", weights);
    v("noRepeat", noRepeat);
    v("delay", delay);
  }
  std::string InputProblem() const override {
    if (events.empty()) return "input 'events' needs at least one event";
    for (const FsmEvent& e : events)
      if (e.IsNone()) return "input 'events' may not hold null";
    // Send copies the weights into an array of one entry per event, so a longer list would write
    // past its end. An empty list gives each event weight 1.
    if (!weights.empty() && weights.size() != events.size())
      return "input 'weights' needs one weight for each of the " + std::to_string(events.size()) + " events, got " +
             std::to_string(weights.size());
    // Written as a negation so that NaN is refused too, since it fails the comparison. Zero is
    // allowed.
    for (float w : weights)
      if (!(w >= 0)) return "input 'weights' may not hold a negative weight";
    return {};
  }

protected:
  void Send() override {
    const int n = int(events.size());
    if (n == 0) return;
    std::vector<float> w(n, 1.0f);
    if (!weights.empty()) std::copy(weights.begin(), weights.end(), w.begin());
    // A zero weight takes no share of the range drawn below. With weights 1, 2, 1 and last_ = 1
    // they become 1, 0, 1 and the total drops from 4 to 2. A single event keeps its weight, as
    // there is no other to choose.
    if (noRepeat.Value() && n > 1 && last_ >= 0) w[last_] = 0;
    float total = 0;
    for (float x : w) total += x;
    int pick = 0;
    if (total <= 0) {
      pick = Vanto::Random::Range(0, n - 1);
    } else {
      float r = Vanto::Random::Range(0.0f, total);
      // Walks the weights, taking each off r until r falls inside one. With 1, 0, 1 and r = 1.5,
      // index 0 leaves 0.5, index 1 takes nothing, and the loop ends at index 2, which needs no
      // test.
      for (pick = 0; pick < n - 1; ++pick) {
        if (r < w[pick]) break;
        r -= w[pick];
      }
      while (w[pick] <= 0 && pick > 0) --pick;  // rounding at the very end
    }
    // Stored before the event goes out, since its effects could enter this action again.
    last_ = pick;
    SendEvent(events[pick]);
  }

private:
  // -1 means nothing was picked yet. Neither Reset nor entry clears it, so `noRepeat` also looks
  // back to the pick of an earlier visit to the state.
  int last_ = -1;
};

// These objects register their actions as they are constructed during static initialization.
// ActionReference matches the group text exactly, so a different spelling would move an action out
// of the "Flow" tables.
RegisterAction<Wait> regWait("Wait", "Flow",
                             "Waits `time` seconds of game time, then sends `finishEvent` (if any) and finishes.");
RegisterAction<WaitFrames> regWaitFrames("WaitFrames", "Flow",
                                         "Waits `frames` frames after the entry frame, then sends `finishEvent` and finishes.");
RegisterAction<FinishOnEvent> regFinishOnEvent(
    "FinishOnEvent", "Flow",
    "Finishes when the machine receives `event`, sending `sendEvent` first; with `consume` the event goes no further.");
RegisterAction<SendEventAction> regSendEvent(
    "SendEvent", "Flow",
    "Sends `sendEvent` to `eventTarget` after `delay` seconds (0: at once), then finishes; leaving the state cancels it.");
RegisterAction<BroadcastEvent> regBroadcastEvent(
    "BroadcastEvent", "Flow",
    "Sends `sendEvent` to every machine of `stagebit` (`scope` Object), of it and its children (ObjectAndChildren) "
    "or of the whole scene (Scene), after `delay` seconds.");
RegisterAction<RandomEvent> regRandomEvent(
    "RandomEvent", "Flow",
    "Sends one of `events`, picked by the app's seeded random source with optional `weights`; `noRepeat` never "
    "picks the previous one twice in a row.");

}  // namespace

}  // namespace Statecraft::Actions
