// A thin wrapper over the animator of its object: plays, stops and freezes states, and reports
// the end of a clip and named events to subscribers. The clips call onKDAnimateComplete and
// onKDEvent through animation events placed under these names.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Object.h"

namespace Vanto {
class Animator;
}

namespace Kordo {

class KDAnimatorCtrl : public Vanto::Component {
public:
  KDAnimatorCtrl();

  void Play(const std::string& name) { Play(name, 0, 0); }
  void Play(const std::string& name, int layer, float normalizedTime);
  void Stop();
  void Pasue();
  void Resume();
  // Freeze on the first / the last frame of a state.
  void StopBegain(const std::string& name);
  void StopEnd(const std::string& name);

  void onKDAnimateComplete();
  void onKDEvent(std::string eventName);

  const std::string& ClipName() const { return m_clipName; }
  Vanto::Animator* animator() const { return m_animator.Get(); }

  void Start() override;
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Delegate<void(const std::string&)> onComplete;
  Vanto::Delegate<void(const std::string&)> onLoopComplete;
  Vanto::Delegate<void(const std::string&, const std::string&)> onEvent;

private:
  Vanto::Animator* require();
  void freeze(const std::string& name, float normalizedTime);

  bool m_IsAutoPlay = false;
  Vanto::Ref<Vanto::Animator> m_animator;
  std::string m_clipName;
};

}  // namespace Kordo
