// The engine system that owns and advances the tweens of one app. Tweens live in slots with a
// generation count; ending a tween bumps the generation at once (its handles go stale) and
// the slot is reused after the next sweep. Tweens created during an advance (from a
// completion callback) first move in the next frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Delegate.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace Vanto {

class Transform;

class TweenSystem final : public EngineSystem {
public:
  enum class Kind : std::uint8_t { Position, LocalPosition, LocalX, Scale };

  TweenSystem();
  int Order() const override { return 100; }
  void AfterUpdate() override;

  // The system of the running app; throws when no app runs.
  static TweenSystem& Current();

  TweenHandle Add(Kind kind, Transform* target, Vector3 to, float duration);
  // Moves every live tween on by dt seconds.
  void Advance(float dt);

  void SetEase(TweenHandle h, Ease ease);
  void SetDelay(TweenHandle h, float seconds);
  void SetOnComplete(TweenHandle h, Delegate<void()> callback);
  void Kill(TweenHandle h, bool complete);
  bool IsActive(TweenHandle h) const;
  int KillTweensOf(const Transform* target, bool complete);
  int ActiveCount() const { return live_; }

private:
  struct Entry {
    Ref<Transform> target;
    Vector3 from{};
    Vector3 to{};
    float duration = 0;
    float delay = 0;
    float elapsed = 0;  // including the delay
    Delegate<void()> onComplete;
    std::uint32_t generation = 1;
    Kind kind = Kind::Position;
    Ease ease = Tween::kDefaultEase;
    bool started = false;
    bool alive = false;
  };

  Entry* Find(TweenHandle h);
  const Entry* Find(TweenHandle h) const;
  TweenHandle HandleOf(std::uint32_t slot) const;
  // Ends the tween in slot; its completion is returned to be called by the caller.
  Delegate<void()> End(std::uint32_t slot, bool reachTarget);
  void Apply(Entry& e, Transform* t, float eased);
  void Sweep();

  std::vector<Entry> slots_;
  std::vector<std::uint32_t> active_;  // slots in creation order; ended ones until the sweep
  std::vector<std::uint32_t> free_;
  std::uint32_t id_;
  int live_ = 0;
  bool dirty_ = false;
};

}  // namespace Vanto
