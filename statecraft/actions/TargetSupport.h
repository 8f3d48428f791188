// The object or component an action works on, with the one warning the standard actions give
// when the object is none or lacks what they need (the action then just finishes).
#pragma once

#include <string>

#include "engine/core/Stagebit.h"
#include "statecraft/FsmAction.h"
#include "statecraft/FsmInputs.h"

namespace Statecraft::Actions {

// The object gameObject means; null after a warning when it is none or gone. `needed` names
// what the action wanted of it, for the warning.
inline Vanto::Stagebit* TargetObject(const FsmAction& action, const FsmOwnerDefault& gameObject,
                                     const std::string& needed) {
  Vanto::Stagebit* s = gameObject.Get(action.Machine());
  if (!s) action.LogWarning("gameObject is none (no " + needed + ")");
  return s;
}

// The first T on gameObject; null after a warning naming the missing component.
template <class T>
T* TargetComponent(const FsmAction& action, const FsmOwnerDefault& gameObject, const std::string& typeName) {
  Vanto::Stagebit* s = TargetObject(action, gameObject, typeName);
  if (!s) return nullptr;
  T* c = s->GetComponent<T>();
  if (!c) action.LogWarning("'" + s->Name() + "' has no " + typeName);
  return c;
}

}  // namespace Statecraft::Actions
