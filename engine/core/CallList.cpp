/*
 * Carries out calls that content describes by name. Each call looks up its target and component
 * when it is invoked, so a missing one is logged and the list goes on with the next call.
 */
#include "engine/core/CallList.h"

#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"

namespace Vanto {

void BoundCall::Fields(FieldVisitor& v) {
  v("target", target);
  v("component", component);
  v("method", method);
  v("arg", arg);
}

void BoundCall::Invoke() const {
  Stagebit* s = target.Get();
  if (!s) {
    Debug::LogError("A bound call of \"" + method + "\" has no target (it was destroyed or never set).");
    return;
  }
  if (component.empty()) {
    s->SendMessage(method, arg, true);
    return;
  }
  Component* c = s->GetComponent(component);
  if (!c) {
    Debug::LogError("A bound call of \"" + method + "\" finds no " + component + " on '" + s->Name() + "'.");
    return;
  }
  // Component::Invoke reports an unknown name just by returning false, so the name is checked
  // first to get an error into the log.
  if (!c->HasMessage(method)) {
    Debug::LogError(component + " on '" + s->Name() + "' has no message \"" + method + "\".");
    return;
  }
  Guarded([&] { return component + "." + method + " on '" + s->Name() + "'"; }, [&] { c->Invoke(method, arg); });
}

void CallList::Invoke() const {
  auto copy = calls;  // a call may change the list it came from
  for (auto& c : copy) c.Invoke();
}

}  // namespace Vanto
