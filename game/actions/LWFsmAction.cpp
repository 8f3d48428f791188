// The base of the game's state actions.
#include "game/actions/LWFsmAction.h"

#include "statecraft/Fsm.h"

namespace Game {

void LWFsmAction::SendGameEvent(const char* tag, const Kordo::KDEventArgs& args) {
  Kordo::KDEventManager::SP().ExecuteEvent(tag, args);
}

// Callers must check for null, as a missing variable only logs a warning.
Statecraft::FsmVariable* LWFsmAction::FindVariable(std::string_view name, Statecraft::VarType type) const {
  Statecraft::FsmVariable* v = Machine().FindVariable(name, type);
  if (!v) LogWarning("Could not find variable: " + std::string(name));
  return v;
}

void LWFsmAction::Listen(Vanto::Ref<Kordo::KDEventTriggerListener>& cache, Vanto::Stagebit* on, const ClickHandler& onClick) {
  // When `on` is another object than last time, the cache moves to that object's listener. A null
  // object gives no listener, and nothing is subscribed.
  Kordo::KDEventTriggerListener* l = Cached(cache, on, true);
  if (!l) return;
  l->RaycasetValid = true;
  l->OnClick.Unsubscribe(onClick);  // one subscription, however often the state is entered
  l->OnClick.Subscribe(onClick);
}

// Works from the cache alone, so it reaches the listener Listen used, even if the action's input
// has changed since, and adds none.
void LWFsmAction::StopListening(Vanto::Ref<Kordo::KDEventTriggerListener>& cache, const ClickHandler& onClick) {
  Kordo::KDEventTriggerListener* l = cache.Get();
  if (!l) return;
  l->RaycasetValid = false;
  l->OnClick.Unsubscribe(onClick);
}

}  // namespace Game
