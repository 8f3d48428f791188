/*
 * Works out which objects a pointer leaves and enters, and sends them the matching events.
 * Enabling or disabling a module makes the event system on the same object rebuild its module
 * list. Between calls the state lives in the pointer record: pointerEnter is the object last
 * entered, and hovered lists the objects still owed an exit. The axis and base event records
 * belong to the module and are reused from one request to the next.
 */
#include "engine/events/BaseInputModule.h"

#include <cmath>

#include "engine/core/Stagebit.h"
#include "engine/events/EventHandlers.h"
#include "engine/events/EventSystem.h"

namespace Vanto {

EventSystem* BaseInputModule::GetEventSystem() const { return GetComponent<EventSystem>(); }

void BaseInputModule::OnEnable() {
  if (EventSystem* es = GetEventSystem()) es->UpdateModules();
}

void BaseInputModule::OnDisable() {
  if (EventSystem* es = GetEventSystem()) {
    // Leave the list before the system looks: this module no longer counts as enabled.
    es->UpdateModules();
  }
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone) {
  // Squared lengths are compared, which saves a square root. With a dead zone of 0.6, (0.3, 0.4)
  // gives 0.25 < 0.36 and so None, while (0.5, 0.5) gives 0.5 and passes.
  if (Vector2{x, y}.SqrMagnitude() < deadZone * deadZone) return MoveDirection::None;
  // A tie goes to the vertical axis, so (0.5, 0.5) is Up.
  if (std::fabs(x) > std::fabs(y)) return x > 0 ? MoveDirection::Right : MoveDirection::Left;
  return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& candidates) {
  for (const RaycastResult& r : candidates)
    if (r.stagebit) return r;
  // An empty result has no object, so its IsValid is false.
  return {};
}

Stagebit* BaseInputModule::FindCommonRoot(Stagebit* a, Stagebit* b) {
  if (!a || !b) return nullptr;
  for (Transform* ta = a->GetTransform(); ta; ta = ta->Parent())
    for (Transform* tb = b->GetTransform(); tb; tb = tb->Parent())
      if (ta == tb) return ta->GetStagebit();
  return nullptr;
}

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, Stagebit* newEnter) {
  if (!newEnter || !data.pointerEnter) {
    // Walks a copy, because an exit handler receives the record and could change its hover list
    // during the loop.
    auto hovered = data.hovered;
    for (auto& h : hovered) EventDispatch::Execute<IPointerExitHandler>(h.Get(), data);
    data.hovered.clear();
    if (!newEnter) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (data.pointerEnter.Get() == newEnter) return;

  // With A and B both children of P, going from A to B exits A and enters B, and P hears nothing.
  // Going from A to P only exits A. Without a common root both walks run to the top of the
  // hierarchy.
  Stagebit* root = FindCommonRoot(data.pointerEnter.Get(), newEnter);
  // Exit from the old object up to the common root, which the pointer has not left.
  for (Stagebit* s = data.pointerEnter.Get(); s && s != root;) {
    EventDispatch::Execute<IPointerExitHandler>(s, data);
    data.hovered.erase(std::remove(data.hovered.begin(), data.hovered.end(), Ref<Stagebit>(s)), data.hovered.end());
    Transform* p = s->GetTransform()->Parent();
    s = p ? p->GetStagebit() : nullptr;
  }
  // Set between the two walks: exit handlers still see the old object here, enter handlers the new
  // one.
  data.pointerEnter = newEnter;
  for (Stagebit* s = newEnter; s && s != root;) {
    EventDispatch::Execute<IPointerEnterHandler>(s, data);
    data.hovered.emplace_back(s);
    Transform* p = s->GetTransform()->Parent();
    s = p ? p->GetStagebit() : nullptr;
  }
}

void BaseInputModule::ExitEnteredUpwards(PointerEventData& data) {
  // Stops at the first object upward that has an exit handler; parents above it are not told.
  EventDispatch::ExecuteHierarchy<IPointerExitHandler>(data.pointerEnter.Get(), data);
  data.pointerEnter = nullptr;
  data.hovered.clear();
}

AxisEventData& BaseInputModule::GetAxisEventData(float x, float y, float deadZone) {
  // One record reused, reset each time (it carries only this event's used flag).
  if (!axisEvent_ || axisEvent_->GetEventSystem() != GetEventSystem()) axisEvent_ = std::make_unique<AxisEventData>(GetEventSystem());
  axisEvent_->Reset();
  axisEvent_->moveVector = {x, y};
  axisEvent_->moveDir = DetermineMoveDirection(x, y, deadZone);
  return *axisEvent_;
}

BaseEventData& BaseInputModule::GetBaseEventData() {
  // A record's event system is fixed when it is built, so a different one needs a new record.
  if (!baseEvent_ || baseEvent_->GetEventSystem() != GetEventSystem()) baseEvent_ = std::make_unique<BaseEventData>(GetEventSystem());
  baseEvent_->Reset();
  return *baseEvent_;
}

}  // namespace Vanto
