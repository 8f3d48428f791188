// Shared by the standard actions that work on scene objects: finding the object an input names
// (with the one warning when it is missing) and the space a position or rotation is given in.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "statecraft/FsmAction.h"
#include "statecraft/FsmInputs.h"

namespace Statecraft::Actions {

// World: in the scene's coordinates; Self: relative to the parent.
enum class Space { World, Self };

// The scene object a value holds (an object, or the object of a component); null for none, a
// destroyed object or an asset.
Vanto::Stagebit* StagebitOf(const ObjectValue& value);
ObjectValue ValueOf(Vanto::Object* object);

// The object `stagebit` names; null, after a warning, when it is none or gone. `needed` names
// what the action wanted of it, for the warning.
Vanto::Stagebit* ObjectOrWarn(const FsmAction& action, const FsmOwnerDefault& stagebit, const std::string& needed = {});

// The component of kind T on the object `stagebit` names; null, after a warning naming what
// is missing, when there is no object or no such component.
template <class T>
T* ComponentOrWarn(const FsmAction& action, const FsmOwnerDefault& stagebit, const char* what) {
  Vanto::Stagebit* s = ObjectOrWarn(action, stagebit, what);
  if (!s) return nullptr;
  T* c = s->GetComponent<T>();
  if (!c) action.LogWarning("object '" + s->Name() + "' has no " + what);
  return c;
}

}  // namespace Statecraft::Actions

template <>
struct Vanto::EnumNames<Statecraft::Actions::Space> {
  static inline const std::vector<std::pair<std::string, Statecraft::Actions::Space>> values{
      {"World", Statecraft::Actions::Space::World}, {"Self", Statecraft::Actions::Space::Self}};
};
