/*
 * Holds the part of a component that needs its scene object or the world. Enabling and routines
 * are passed to the running app's world, while messages are looked up in the component's own list.
 */
#include "engine/core/Component.h"

#include "engine/core/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Stagebit.h"
#include "engine/core/World.h"

namespace Vanto {

Component::Component() = default;
Component::~Component() = default;

Transform* Component::GetTransform() const { return stagebit_ ? stagebit_->GetTransform() : nullptr; }

void Component::Enabled(bool on) {
  // Setting the same value again returns early, so the world hears of real changes and not of
  // repeats.
  if (enabled_ == on) return;
  enabled_ = on;
  App::Require().GetWorld().ComponentEnabledChanged(this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && stagebit_ && stagebit_->ActiveInHierarchy() && !stagebit_->IsStaged();
}

std::string Component::ClassName() const { return ComponentRegistry::NameOf(*this); }

RoutineHandle Component::StartRoutine(Routine routine) {
  return App::Require().GetWorld().StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { App::Require().GetWorld().StopRoutine(handle); }

void Component::StopAllRoutines() { App::Require().GetWorld().StopRoutinesOf(this); }

bool Component::Invoke(std::string_view message, const Boxed& arg) {
  bool found = false;
  // A handler may destroy this component at once: stop as soon as it is gone.
  Ref<Component> self(this);
  // The size is read anew on each round and entries are reached by index, because a handler may
  // register messages and move the list in memory. Several entries may share a name, and each is
  // called in the order of registration.
  for (std::size_t i = 0; self && i < messages_.size(); ++i) {
    if (messages_[i].name != message) continue;
    auto call = messages_[i].call;  // a copy: the handler may change the list
    call(arg);
    found = true;
  }
  return found;
}

bool Component::HasMessage(std::string_view message) const {
  for (auto& m : messages_)
    if (m.name == message) return true;
  return false;
}

}  // namespace Vanto
