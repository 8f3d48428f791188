/*
 * Registers the listener component under its type name and gives an object one on demand, so a
 * caller can subscribe without first checking for it; a null object yields null.
 */
#include "framework/ui/KDEventTriggerListener.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"

namespace Kordo {

static Vanto::RegisterComponent<KDEventTriggerListener> registerListener("KDEventTriggerListener");

KDEventTriggerListener* KDEventTriggerListener::Get(Vanto::Stagebit* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<KDEventTriggerListener>()) return l;
  return go->AddComponent<KDEventTriggerListener>();
}

void KDEventTriggerListener::Fields(Vanto::FieldVisitor& v) { v("RaycasetValid", RaycasetValid); }

}  // namespace Kordo
