/*
 * Plays animator states by name and turns a clip's end and its named events into delegate calls
 * that carry m_clipName. Stopping and resuming only switch the animator's Enabled flag, so a
 * stopped state can go on from where it was.
 */
#include "framework/ui/KDAnimatorCtrl.h"

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"

namespace Kordo {

static Vanto::RegisterComponent<KDAnimatorCtrl> registerAnimatorCtrl("KDAnimatorCtrl");

KDAnimatorCtrl::KDAnimatorCtrl() {
  RegisterMessage("onKDAnimateComplete", &KDAnimatorCtrl::onKDAnimateComplete);
  RegisterMessage("onKDEvent", &KDAnimatorCtrl::onKDEvent);
}

void KDAnimatorCtrl::Fields(Vanto::FieldVisitor& v) { v("m_IsAutoPlay", m_IsAutoPlay); }

void KDAnimatorCtrl::Start() {
  m_animator = GetComponent<Vanto::Animator>();
  Vanto::Animator* a = m_animator.Get();
  if (!a) return;
  a->Enabled(m_IsAutoPlay);
  // Autoplay does not pass through Play, so the name for the callbacks is taken from the state
  // running on layer 0.
  if (m_IsAutoPlay && a->LayerCount() > 0) m_clipName = a->GetCurrentStateInfo(0).clip;
}

// Calls may come before Start (a panel playing at once after it is loaded).
Vanto::Animator* KDAnimatorCtrl::require() {
  if (!m_animator) m_animator = GetComponent<Vanto::Animator>();
  Vanto::Animator* a = m_animator.Get();
  if (!a) throw Vanto::NullReferenceError("KDAnimatorCtrl on \"" + GetStagebit()->Name() + "\": no Animator on its object");
  return a;
}

void KDAnimatorCtrl::Play(const std::string& name, int layer, float normalizedTime) {
  Vanto::Animator* a = require();
  m_clipName = name;
  a->Play(name, layer, normalizedTime);
  a->Enabled(true);
}

void KDAnimatorCtrl::Stop() { require()->Enabled(false); }
void KDAnimatorCtrl::Pasue() { require()->Enabled(false); }
void KDAnimatorCtrl::Resume() { require()->Enabled(true); }

void KDAnimatorCtrl::freeze(const std::string& name, float normalizedTime) {
  Vanto::Animator* a = require();
  a->Play(name, 0, normalizedTime);
  // The zero-length update applies the pose now; once the animator is disabled, no later frame
  // would do it.
  a->Update(0.0f);
  a->Enabled(false);
}

// Normalized time runs from 0 at the start of a state to 1 at its end.
void KDAnimatorCtrl::StopBegain(const std::string& name) { freeze(name, 0); }
void KDAnimatorCtrl::StopEnd(const std::string& name) { freeze(name, 1); }

void KDAnimatorCtrl::onKDAnimateComplete() {
  Vanto::Animator* a = require();
  // A looping clip reports each round and must keep running, so it leaves before the animator is
  // disabled.
  if (a->LayerCount() > 0 && a->GetCurrentStateInfo(0).loop) {
    if (onLoopComplete) onLoopComplete(m_clipName);
    return;
  }
  // Disabled before the callback, so that a subscriber playing another state from onComplete
  // leaves it running.
  a->Enabled(false);
  if (onComplete) onComplete(m_clipName);
}

void KDAnimatorCtrl::onKDEvent(std::string eventName) {
  if (onEvent) onEvent(m_clipName, eventName);
}

}  // namespace Kordo
