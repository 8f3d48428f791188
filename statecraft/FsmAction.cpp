/*
 * Keeps the registry of action classes, by name for building them and by type for naming them in
 * messages, and gives actions their link back to the machine. Finish reports to the machine's
 * count of unfinished actions, while SendEvent and LogWarning reach out through fsm_, which
 * FsmState::AddAction sets.
 */
#include "statecraft/FsmAction.h"

#include <map>
#include <unordered_map>

#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "statecraft/Fsm.h"

namespace Statecraft {

namespace {
struct Entry {
  std::type_index type;
  ActionInfo info;
};
// Built on the first call, so registrations during static initialisation find it ready. Map nodes
// do not move, which keeps the ActionInfo pointers handed out below valid as more actions are
// added.
std::map<std::string, Entry, std::less<>>& ByName() {
  static std::map<std::string, Entry, std::less<>> m;
  return m;
}
std::unordered_map<std::type_index, std::string>& ByType() {
  static std::unordered_map<std::type_index, std::string> m;
  return m;
}
}  // namespace

void FsmActionRegistry::Add(std::string name, std::type_index type, Factory make, std::string group,
                            std::string description) {
  if (ByName().count(name)) throw Vanto::KeyError("An action named \"" + name + "\" is already registered.");
  // emplace keeps an existing entry, so a type registered under two names is reported by its
  // first.
  ByType().emplace(type, name);
  ActionInfo info{name, std::move(group), std::move(description), make};
  ByName().emplace(std::move(name), Entry{type, std::move(info)});
}

FsmActionRegistry::Factory FsmActionRegistry::Find(std::string_view name) {
  auto it = ByName().find(name);
  return it == ByName().end() ? nullptr : it->second.info.make;
}

const ActionInfo* FsmActionRegistry::Info(std::string_view name) {
  auto it = ByName().find(name);
  return it == ByName().end() ? nullptr : &it->second.info;
}

std::vector<const ActionInfo*> FsmActionRegistry::All() {
  std::vector<const ActionInfo*> out;
  for (auto& [name, e] : ByName()) out.push_back(&e.info);
  return out;
}

std::string FsmActionRegistry::NameOf(const FsmAction& action) {
  // typeid looks at the object's real class, not FsmAction. An unregistered class falls back to
  // the compiler's own type name.
  auto it = ByType().find(typeid(action));
  return it == ByType().end() ? typeid(action).name() : it->second;
}

std::vector<std::string> FsmActionRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [name, e] : ByName()) out.push_back(name);
  return out;
}

void FsmAction::Finish() {
  if (finished_) return;
  finished_ = true;
  // The flag above lets an action count down once per entry; outside the active state nothing is
  // reported.
  if (fsm_ && state_ && fsm_->active_ == state_) fsm_->ActionFinished(*this);
}

Vanto::Stagebit* FsmAction::Owner() const { return fsm_ ? fsm_->GetStagebit() : nullptr; }

std::string FsmAction::ClassName() const { return FsmActionRegistry::NameOf(*this); }

// Needs an action already added to a state, as fsm_ is not checked.
void FsmAction::SendEvent(FsmEvent event) const { fsm_->SendEvent(event); }

void FsmAction::SendEvent(const FsmEventTarget& target, FsmEvent event) const {
  switch (target.GetKind()) {
    case FsmEventTarget::Kind::Self: fsm_->SendEvent(event); return;
    case FsmEventTarget::Kind::Component:
      if (Fsm* m = target.Machine()) m->SendEvent(event);
      return;
    case FsmEventTarget::Kind::NamedMachine: {
      Vanto::Stagebit* on = target.Object().Get(*fsm_);
      const std::string& name = target.FsmName().Value();
      Fsm* m = nullptr;
      // Without a name, the object's Fsm component is taken whatever it is called.
      if (on) m = target.FsmName().IsNone() || name.empty() ? on->GetComponent<Fsm>() : Fsm::Find(on, name);
      if (!m) {
        LogWarning("Could not find FSM: " + name);
        return;
      }
      m->SendEvent(event);
      return;
    }
  }
}

void FsmAction::LogWarning(std::string_view message) const {
  std::string machine = fsm_ ? fsm_->FsmName() : std::string();
  std::string state = state_ ? state_->Name() : std::string();
  std::string cls = ClassName();
  std::string place = fsm_ ? fsm_->Describe() : std::string("Fsm");
  Vanto::Debug::LogWarning(place + ", state '" + state + "', action '" + cls + "': " + std::string(message));
  if (Vanto::App::Current()) FsmGlobals::AddWarning({machine, state, cls, std::string(message)});
}

void FsmAction::RequestTriggerCallbacks() {
  // Counts an action once. Before it is attached, the request is dropped and the flag stays clear,
  // so it can be made again later.
  if (wantsTriggers_ || !fsm_) return;
  wantsTriggers_ = true;
  ++fsm_->triggerActions_;
}

}  // namespace Statecraft
