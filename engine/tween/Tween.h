// Tweens: move or scale a transform towards a target value over a duration of game time, with
// an ease, an optional delay and a completion callback. Every app has one TweenSystem, which
// advances all tweens in the frame's after-update step (after Update and the routines):
//   Tween::LocalMoveXTo(t, 0, 0.5f).SetEase(Ease::OutSine).OnComplete(done);
// A tween reads its start value when it starts moving (after its delay), lands exactly on the
// target, and calls its completion once. It ends silently, without calling back, when it is
// killed or when its target is destroyed (a destruction requested this frame counts).
#pragma once

#include <cstdint>

#include "engine/core/Delegate.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace Vanto {

class Transform;

// A weak handle to one tween; it reads as inactive once the tween completed or was killed, and
// never reaches a newer tween that reuses the slot.
class TweenHandle {
public:
  TweenHandle() = default;

  // Setters are meant for the moment of creation; on an ended tween they do nothing.
  TweenHandle SetEase(Ease ease) const;
  TweenHandle SetDelay(float seconds) const;
  TweenHandle OnComplete(Delegate<void()> callback) const;

  // Ends the tween where it is; with complete, it first jumps to the target and calls back.
  void Kill(bool complete = false) const;
  // Exists and has not ended.
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }

  friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

private:
  friend class TweenSystem;
  std::uint32_t system_ = 0;
  std::uint32_t index_ = 0;  // slot + 1
  std::uint32_t generation_ = 0;
};

class Tween {
public:
  // World position.
  static TweenHandle MoveTo(Transform* target, Vector3 position, float duration);
  static TweenHandle LocalMoveTo(Transform* target, Vector3 localPosition, float duration);
  // Local x only; y and z stay free for others to change meanwhile.
  static TweenHandle LocalMoveXTo(Transform* target, float x, float duration);
  static TweenHandle ScaleTo(Transform* target, Vector3 localScale, float duration);
  static TweenHandle ScaleTo(Transform* target, float uniformScale, float duration) {
    return ScaleTo(target, Vector3{uniformScale, uniformScale, uniformScale}, duration);
  }

  // Kills every tween of the target; returns how many.
  static int KillTweensOf(const Transform* target, bool complete = false);
  // Tweens of the running app that have not ended.
  static int ActiveCount();

  // The ease a tween has when none is set.
  static constexpr Ease kDefaultEase = Ease::OutQuad;
};

}  // namespace Vanto
