/*
 * Runs an app's tweens and implements the public Tween and TweenHandle calls on top of them. Add
 * puts a tween in a slot and lists it in active_; Advance then walks that list each frame, writing
 * eased values to the targets until End retires the tween. A retired slot stays listed until Sweep
 * moves it to free_, so no slot changes hands while a loop is walking the list. Completion
 * callbacks run only after their tween has ended, and may add or kill tweens themselves.
 */
#include "engine/tween/TweenSystem.h"

#include <atomic>
#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Vanto {
namespace {

// Counting starts at 1, so the system number 0 of a default handle matches no system.
std::uint32_t NextSystemId() {
  static std::atomic<std::uint32_t> next{1};
  return next++;
}

// A transform whose object, or any parent, is due to be destroyed this frame.
bool IsGoing(const Transform* t) {
  for (; t; t = t->Parent())
    if (t->IsDestroyRequested() || t->GetStagebit()->IsDestroyRequested()) return true;
  return false;
}

Vector3 Read(TweenSystem::Kind kind, const Transform* t) {
  switch (kind) {
    case TweenSystem::Kind::Position: return t->Position();
    case TweenSystem::Kind::LocalPosition:
    // LocalX reads the whole vector, but Apply uses only its x.
    case TweenSystem::Kind::LocalX: return t->LocalPosition();
    case TweenSystem::Kind::Scale: return t->LocalScale();
  }
  return {};
}

// Initialising this constant registers the factory as a side effect, so no other code has to name
// the system for an app to get one.
const bool registered = [] {
  RegisterSystemFactory([](App&) -> std::unique_ptr<EngineSystem> { return std::make_unique<TweenSystem>(); });
  return true;
}();

}  // namespace

TweenSystem::TweenSystem() : id_(NextSystemId()) {}

TweenSystem& TweenSystem::Current() {
  auto* s = App::Require().GetSystem<TweenSystem>();
  if (!s) throw NullReferenceError("The running app has no tween system.");
  return *s;
}

void TweenSystem::AfterUpdate() { Advance(Time::DeltaTime()); }

TweenHandle TweenSystem::HandleOf(std::uint32_t slot) const {
  TweenHandle h;
  h.system_ = id_;
  // Stored one up so that 0 can mean "no tween"; Find takes the 1 off again.
  h.index_ = slot + 1;
  h.generation_ = slots_[slot].generation;
  return h;
}

TweenSystem::Entry* TweenSystem::Find(TweenHandle h) {
  // The system number turns away handles from another app's system, whose slot and generation
  // could match by chance. Index 0 must be ruled out before the subtraction below.
  if (h.system_ != id_ || h.index_ == 0 || h.index_ > slots_.size()) return nullptr;
  Entry& e = slots_[h.index_ - 1];
  return e.alive && e.generation == h.generation_ ? &e : nullptr;
}

const TweenSystem::Entry* TweenSystem::Find(TweenHandle h) const {
  return const_cast<TweenSystem*>(this)->Find(h);
}

TweenHandle TweenSystem::Add(Kind kind, Transform* target, Vector3 to, float duration) {
  if (!target) throw NullReferenceError("A tween needs a target transform; none was given.");
  // Written as a negated >= so that NaN is refused too. Zero is allowed: such a tween lands on the
  // first advance that reaches the end of its delay.
  if (!(duration >= 0) || std::isinf(duration))
    throw ArgumentError("A tween's duration must be a finite number of seconds >= 0, not " + std::to_string(duration) + ".");
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = std::uint32_t(slots_.size());
    // May move every Entry, so a reference into slots_ must not be used after a call that can add
    // a tween.
    slots_.emplace_back();
  }
  Entry& e = slots_[slot];
  // The generation outlives the reset; starting again at 1 would let old handles to this slot
  // match the new tween.
  std::uint32_t generation = e.generation;
  e = Entry{};
  e.generation = generation;
  e.target = target;
  e.to = to;
  e.duration = duration;
  e.kind = kind;
  e.alive = true;
  active_.push_back(slot);
  ++live_;
  return HandleOf(slot);
}

void TweenSystem::Apply(Entry& e, Transform* t, float eased) {
  Vector3 v = e.from + (e.to - e.from) * eased;
  switch (e.kind) {
    case Kind::Position: t->Position(v); break;
    case Kind::LocalPosition: t->LocalPosition(v); break;
    case Kind::LocalX: {
      Vector3 p = t->LocalPosition();
      p.x = v.x;
      t->LocalPosition(p);
      break;
    }
    case Kind::Scale: t->LocalScale(v); break;
  }
}

Delegate<void()> TweenSystem::End(std::uint32_t slot, bool reachTarget) {
  Entry& e = slots_[slot];
  Delegate<void()> done;
  if (reachTarget) {
    // from == to makes the write land exactly on the target, free of rounding.
    if (Transform* t = e.target.Get()) {
      // With from equal to to, Apply computes to + 0 * 0, whereas from + (to - from) can be off by
      // a rounding step.
      e.from = e.to;
      Apply(e, t, 0);
    }
    // Moved out before the entry is cleared, so the caller can run it once the tween reads as
    // ended.
    done = std::move(e.onComplete);
  }
  e.alive = false;
  e.onComplete = {};
  e.target = nullptr;
  ++e.generation;
  --live_;
  dirty_ = true;
  return done;
}

void TweenSystem::Advance(float dt) {
  // Frees the slots of tweens killed since the last advance.
  if (dirty_) Sweep();
  // Only the tweens that exist now; callbacks may add more and end any.
  const std::size_t n = active_.size();
  // Walks by index because a callback can grow active_ and move its storage. The list shrinks only
  // in Sweep, so the first n positions stay valid.
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t slot = active_[i];
    Entry& e = slots_[slot];
    if (!e.alive) continue;
    Transform* t = e.target.Get();
    // Checked before the delay, so a waiting tween also ends when its target goes.
    if (!t || IsGoing(t)) {
      End(slot, false);
      continue;
    }
    e.elapsed += dt;
    if (e.elapsed < e.delay) continue;
    if (!e.started) {
      e.started = true;
      // Read only now, so changes made to the target during the delay are taken into account.
      e.from = Read(e.kind, t);
    }
    // Time past the delay counts towards the run: with a delay of 0.5 and steps of 0.3, the second
    // step gives 0.6 - 0.5 = 0.1 s of movement.
    const float run = e.elapsed - e.delay;
    // A zero duration never passes this test, which also keeps the division below from dividing by
    // zero.
    if (run < e.duration) {
      Apply(e, t, Easing::Evaluate(e.ease, run / e.duration));
      continue;
    }
    // From here on e may dangle once the callback adds a tween; the local done does not depend on
    // the slot.
    Delegate<void()> done = End(slot, true);
    if (done) Guarded("tween completion", [&] { done(); });
  }
  if (dirty_) Sweep();
}

// Compacts active_ in place and keeps creation order: with slot 5 ended, [3, 5, 7] becomes [3, 7]
// and 5 goes to free_. Must not run inside a loop over active_, since it shifts positions and
// releases slots.
void TweenSystem::Sweep() {
  std::size_t out = 0;
  for (std::uint32_t slot : active_) {
    if (slots_[slot].alive) active_[out++] = slot;
    else free_.push_back(slot);
  }
  active_.resize(out);
  dirty_ = false;
}

void TweenSystem::SetEase(TweenHandle h, Ease ease) {
  if (Entry* e = Find(h)) e->ease = ease;
}

void TweenSystem::SetDelay(TweenHandle h, float seconds) {
  if (!(seconds >= 0) || std::isinf(seconds))
    throw ArgumentError("A tween's delay must be a finite number of seconds >= 0, not " + std::to_string(seconds) + ".");
  if (Entry* e = Find(h)) e->delay = seconds;
}

void TweenSystem::SetOnComplete(TweenHandle h, Delegate<void()> callback) {
  if (Entry* e = Find(h)) e->onComplete = std::move(callback);
}

void TweenSystem::Kill(TweenHandle h, bool complete) {
  if (!Find(h)) return;
  const std::uint32_t slot = h.index_ - 1;
  Transform* t = slots_[slot].target.Get();
  // A target that is gone or going can't be completed, so the tween then ends silently even when
  // complete is set.
  const bool reach = complete && t && !IsGoing(t);
  Delegate<void()> done = End(slot, reach);
  if (done) Guarded("tween completion", [&] { done(); });
}

bool TweenSystem::IsActive(TweenHandle h) const { return Find(h) != nullptr; }

int TweenSystem::KillTweensOf(const Transform* target, bool complete) {
  // A tween whose target is gone also yields null from Get, so a null argument would otherwise
  // match it.
  if (!target) return 0;
  int n = 0;
  // Fixed up front, so tweens added by completion callbacks are left running, even those on the
  // same target.
  const std::size_t count = active_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t slot = active_[i];
    // Tested afresh for each slot, as an earlier callback may have ended this tween; those are not
    // counted in n.
    if (!slots_[slot].alive || slots_[slot].target.Get() != target) continue;
    Kill(HandleOf(slot), complete);
    ++n;
  }
  return n;
}

// The Tween front end. Handles outlive apps in tests and tools; without a running app they
// read as ended and their setters do nothing.

namespace {
// Gives null where Current throws, which lets handle calls and ActiveCount work without an app.
TweenSystem* RunningSystem() {
  App* app = App::Current();
  return app ? app->GetSystem<TweenSystem>() : nullptr;
}
}  // namespace

TweenHandle TweenHandle::SetEase(Ease ease) const {
  if (auto* s = RunningSystem()) s->SetEase(*this, ease);
  return *this;
}
TweenHandle TweenHandle::SetDelay(float seconds) const {
  if (auto* s = RunningSystem()) s->SetDelay(*this, seconds);
  return *this;
}
TweenHandle TweenHandle::OnComplete(Delegate<void()> callback) const {
  if (auto* s = RunningSystem()) s->SetOnComplete(*this, std::move(callback));
  return *this;
}
void TweenHandle::Kill(bool complete) const {
  if (auto* s = RunningSystem()) s->Kill(*this, complete);
}
bool TweenHandle::IsActive() const {
  auto* s = RunningSystem();
  return s && s->IsActive(*this);
}

TweenHandle Tween::MoveTo(Transform* target, Vector3 position, float duration) {
  return TweenSystem::Current().Add(TweenSystem::Kind::Position, target, position, duration);
}
TweenHandle Tween::LocalMoveTo(Transform* target, Vector3 localPosition, float duration) {
  return TweenSystem::Current().Add(TweenSystem::Kind::LocalPosition, target, localPosition, duration);
}
TweenHandle Tween::LocalMoveXTo(Transform* target, float x, float duration) {
  // The zeros for y and z never reach the transform, because Apply copies only x for this kind.
  return TweenSystem::Current().Add(TweenSystem::Kind::LocalX, target, Vector3{x, 0, 0}, duration);
}
TweenHandle Tween::ScaleTo(Transform* target, Vector3 localScale, float duration) {
  return TweenSystem::Current().Add(TweenSystem::Kind::Scale, target, localScale, duration);
}
int Tween::KillTweensOf(const Transform* target, bool complete) {
  // Goes through Current, so unlike killing by handle it needs a running app.
  return TweenSystem::Current().KillTweensOf(target, complete);
}
int Tween::ActiveCount() {
  auto* s = RunningSystem();
  return s ? s->ActiveCount() : 0;
}

}  // namespace Vanto
