// Finding the objects the standard actions work on.
#include "statecraft/actions/ObjectSupport.h"

#include "statecraft/Fsm.h"

namespace Statecraft::Actions {

// Converts between input values and scene objects: a value that holds a component gives the
// component's object, and a lookup that fails gives null, which ObjectOrWarn reports in the name
// of the calling action.
Vanto::Stagebit* StagebitOf(const ObjectValue& value) {
  if (auto* s = value.As<Vanto::Stagebit>()) return s;
  if (auto* c = value.As<Vanto::Component>()) return c->GetStagebit();
  return nullptr;
}

// Null is allowed and gives a value without an object; a failed search clears its variable this
// way.
ObjectValue ValueOf(Vanto::Object* object) {
  ObjectValue v;
  v.object = object;
  return v;
}

Vanto::Stagebit* ObjectOrWarn(const FsmAction& action, const FsmOwnerDefault& stagebit, const std::string& needed) {
  Vanto::Stagebit* s = stagebit.Get(action.Machine());
  if (!s)
    action.LogWarning("input 'stagebit' names no object (none or destroyed)" +
                      (needed.empty() ? std::string() : ", so no " + needed));
  return s;
}

}  // namespace Statecraft::Actions
