// The base of the game's state actions. The conventions every one of them follows:
// - inputs are Statecraft's typed inputs, so content sets each to a constant or binds it to a
//   machine or global variable; a mistake in them is a content error at load;
// - defaults given by member initialisers hold for every new use of the action; defaults given
//   in Reset() are the reset step's, set before content reads the inputs;
// - components an action finds at run time (a listener, an animator) are cached in the action
//   and live as long as it does, across entries of its state (Cached below).
// Game actions register with RegisterGameAction, so the docs and tools list them as "Game".
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Stagebit.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDEventTriggerListener.h"
#include "statecraft/FsmAction.h"
#include "statecraft/FsmInputs.h"

namespace Game {

class LWFsmAction : public Statecraft::FsmAction {
protected:
  // Sends a game event on the bus; it is delivered before this returns.
  static void SendGameEvent(const char* tag, const Kordo::KDEventArgs& args = {});
  // The machine variable of that name and kind; null after the warning "Could not find
  // variable: <name>".
  Statecraft::FsmVariable* FindVariable(std::string_view name, Statecraft::VarType type) const;
  // The component of kind T on `on`, kept in `cache` while that object lives; with add it is
  // added when the object has none.
  template <class T>
  static T* Cached(Vanto::Ref<T>& cache, Vanto::Stagebit* on, bool add = false) {
    if (T* c = cache.Get(); c && c->GetStagebit() == on) return c;
    T* c = on ? on->GetComponent<T>() : nullptr;
    if (!c && on && add) c = on->AddComponent<T>();
    cache = c;
    return c;
  }
  // Touch gating: the object catches taps only while a state that listens to it is active.
  // Listen takes the object's click listener (cached, added when it has none), makes it valid
  // for raycasts and subscribes `onClick`; StopListening undoes both.
  using ClickHandler = Kordo::VoidDelegate1::Handler;
  static void Listen(Vanto::Ref<Kordo::KDEventTriggerListener>& cache, Vanto::Stagebit* on, const ClickHandler& onClick);
  static void StopListening(Vanto::Ref<Kordo::KDEventTriggerListener>& cache, const ClickHandler& onClick);
};

// static RegisterGameAction<LWSetStage> reg("LWSetStage", "Asks the level scene to go to `Stage`.");
template <class T>
struct RegisterGameAction : Statecraft::RegisterAction<T> {
  RegisterGameAction(const char* name, const char* description) : Statecraft::RegisterAction<T>(name, "Game", description) {}
};

}  // namespace Game
