/*
 * Event records reach the event system through a handle, so the selection and the current module
 * are looked up at each call and not stored in the event. If the system is gone, reads give null
 * and selecting does nothing.
 */
#include "engine/events/EventData.h"

#include "engine/core/Stagebit.h"
#include "engine/events/EventSystem.h"
#include "engine/events/Raycaster.h"

namespace Vanto {

bool RaycastResult::IsValid() const { return stagebit && module; }

BaseEventData::BaseEventData(EventSystem* system) : system_(system) {}

EventSystem* BaseEventData::GetEventSystem() const { return system_.Get(); }

BaseInputModule* BaseEventData::CurrentInputModule() const {
  EventSystem* s = system_.Get();
  return s ? s->CurrentInputModule() : nullptr;
}

Stagebit* BaseEventData::SelectedStagebit() const {
  EventSystem* s = system_.Get();
  return s ? s->CurrentSelectedStagebit() : nullptr;
}

void BaseEventData::SelectedStagebit(Stagebit* obj) {
  if (EventSystem* s = system_.Get()) s->SetSelectedStagebit(obj, this);
}

void PointerEventData::PointerPress(Stagebit* s) {
  // Setting the same object again must not overwrite the last press. Null counts as a change:
  // after A then null, LastPress is A; a following B makes LastPress null.
  if (pointerPress_.Get() == s) return;
  lastPress_ = pointerPress_;
  pointerPress_ = s;
}

Camera* PointerEventData::EnterEventCamera() const {
  BaseRaycaster* r = pointerCurrentRaycast.module.Get();
  return r ? r->EventCamera() : nullptr;
}

Camera* PointerEventData::PressEventCamera() const {
  BaseRaycaster* r = pointerPressRaycast.module.Get();
  return r ? r->EventCamera() : nullptr;
}

}  // namespace Vanto
