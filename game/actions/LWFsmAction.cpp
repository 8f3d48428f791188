// The base of the game's state actions.
#include "game/actions/LWFsmAction.h"

#include "statecraft/Fsm.h"

namespace Game {

void LWFsmAction::SendGameEvent(const char* tag, const Kordo::KDEventArgs& args) {
  Kordo::KDEventManager::SP().ExecuteEvent(tag, args);
}

Statecraft::FsmVariable* LWFsmAction::FindVariable(std::string_view name, Statecraft::VarType type) const {
  Statecraft::FsmVariable* v = Machine().FindVariable(name, type);
  if (!v) LogWarning("Could not find variable: " + std::string(name));
  return v;
}

}  // namespace Game
