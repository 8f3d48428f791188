/*
 * Keeps one record per pointer id and refreshes it from the current touch or mouse state:
 * position, delta, scroll and the object now under the pointer. A derived module first fetches a
 * record through one of the two EventData methods, does its own press handling on it, then hands
 * it to ProcessMove and ProcessDrag, which rely on the raycast and delta that the fetch filled in.
 * The map owns the records, so a pointer handed out is good only until its record is removed or
 * the table is cleared.
 */
#include "engine/events/PointerInputModule.h"

#include "engine/core/Stagebit.h"
#include "engine/events/EventHandlers.h"
#include "engine/events/EventSystem.h"

namespace Vanto {

// A button that went down and up within one frame counts here and in AnyReleasesThisFrame alike.
bool PointerInputModule::MouseState::AnyPressesThisFrame() const {
  for (auto& b : buttons)
    if (b.PressedThisFrame()) return true;
  return false;
}

bool PointerInputModule::MouseState::AnyReleasesThisFrame() const {
  for (auto& b : buttons)
    if (b.ReleasedThisFrame()) return true;
  return false;
}

PointerEventData* PointerInputModule::FindPointerData(int id) const {
  auto it = m_PointerData.find(id);
  return it == m_PointerData.end() ? nullptr : it->second.get();
}

// Answered from the object entered when the pointer was last processed, without a new raycast; an
// unknown id gives false.
bool PointerInputModule::IsPointerOverStagebit(int pointerId) {
  PointerEventData* d = FindPointerData(pointerId);
  return d && d->pointerEnter;
}

bool PointerInputModule::GetPointerData(int id, PointerEventData*& data, bool create) {
  data = FindPointerData(id);
  // A found record and a missing one both return false here, so a caller that passes create as
  // false must test data for null.
  if (data || !create) return false;
  auto made = std::make_unique<PointerEventData>(GetEventSystem());
  made->pointerId = id;
  // The raw pointer is taken before ownership moves into the map; moving the unique_ptr does not
  // move the record itself.
  data = made.get();
  m_PointerData.emplace(id, std::move(made));
  return true;
}

void PointerInputModule::RemovePointerData(int id) { m_PointerData.erase(id); }

PointerEventData* PointerInputModule::GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released) {
  PointerEventData* data = nullptr;
  bool created = GetPointerData(touch.fingerId, data, true);
  data->Reset();
  pressed = created || touch.phase == TouchPhase::Began;
  released = touch.phase == TouchPhase::Canceled || touch.phase == TouchPhase::Ended;
  if (created) data->position = touch.position;
  // Must be worked out before the position is overwritten: a finger last at (100, 50) and now at
  // (104, 53) gives (4, 3). A press gives zero, because a kept record may still hold the place of
  // an earlier touch.
  data->delta = pressed ? Vector2{} : touch.position - data->position;
  data->position = touch.position;
  data->button = InputButton::Left;
  data->scrollDelta = {};
  // A cancelled touch is not raycast, so the release step is not handed an object from under the
  // finger.
  if (touch.phase == TouchPhase::Canceled) {
    data->pointerCurrentRaycast.Clear();
  } else if (EventSystem* es = GetEventSystem()) {
    es->RaycastAll(*data, m_RaycastResultCache);
    data->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache.clear();
  }
  return data;
}

// Copies only what describes where the pointer is; press, click and drag fields stay each button's
// own.
void PointerInputModule::CopyFromTo(const PointerEventData& from, PointerEventData& to) {
  to.position = from.position;
  to.delta = from.delta;
  to.scrollDelta = from.scrollDelta;
  to.pointerCurrentRaycast = from.pointerCurrentRaycast;
  to.pointerEnter = from.pointerEnter;
}

PointerInputModule::FramePressState PointerInputModule::StateForMouseButton(int button) const {
  bool pressed = InputSource().GetMouseButtonDown(button);
  bool released = InputSource().GetMouseButtonUp(button);
  // Both edges can fall in one frame. This case is tested first, or a quick click would be
  // reported as a press without its release.
  if (pressed && released) return FramePressState::PressedAndReleased;
  if (pressed) return FramePressState::Pressed;
  if (released) return FramePressState::Released;
  return FramePressState::NotChanged;
}

PointerInputModule::MouseState& PointerInputModule::GetMousePointerEventData(int /*id*/) {
  PointerEventData* left = nullptr;
  bool created = GetPointerData(MouseLeftId, left, true);
  left->Reset();
  Vector2 pos = InputSource().MousePosition();
  // Seeding a new record makes its first delta zero instead of a jump from the default position.
  if (created) left->position = pos;
  left->delta = pos - left->position;
  left->position = pos;
  left->scrollDelta = InputSource().MouseScrollDelta();
  left->button = InputButton::Left;
  if (EventSystem* es = GetEventSystem()) {
    es->RaycastAll(*left, m_RaycastResultCache);
    left->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache.clear();
  }

  PointerEventData* right = nullptr;
  GetPointerData(MouseRightId, right, true);
  right->Reset();
  // The left button's raycast serves all three records, and the copied pointerEnter keeps them
  // agreed on what is hovered.
  CopyFromTo(*left, *right);
  right->button = InputButton::Right;

  PointerEventData* middle = nullptr;
  GetPointerData(MouseMiddleId, middle, true);
  middle->Reset();
  CopyFromTo(*left, *middle);
  middle->button = InputButton::Middle;

  // The returned state is a member that the next call overwrites, so it should be used within the
  // frame.
  mouseState_.buttons[0] = {StateForMouseButton(0), left};
  mouseState_.buttons[1] = {StateForMouseButton(1), right};
  mouseState_.buttons[2] = {StateForMouseButton(2), middle};
  return mouseState_;
}

bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold) {
  if (!useDragThreshold) return true;
  // Compares squares to avoid a root, and reaching the threshold is enough: with 10, a move of (6,
  // 8) gives 100 and starts the drag, while (6, 7) gives 85 and does not.
  return (pressPos - currentPos).SqrMagnitude() >= threshold * threshold;
}

void PointerInputModule::ProcessMove(PointerEventData& pointerEvent) {
  HandlePointerExitAndEnter(pointerEvent, pointerEvent.pointerCurrentRaycast.GetStagebit());
}

void PointerInputModule::ProcessDrag(PointerEventData& e) {
  if (!e.IsPointerMoving() || !e.pointerDrag) return;
  EventSystem* es = GetEventSystem();
  // Ten pixels stand in when there is no event system to ask.
  float threshold = es ? float(es->PixelDragThreshold()) : 10.0f;
  if (!e.dragging && ShouldStartDrag(e.pressPosition, e.position, threshold, e.useDragThreshold)) {
    EventDispatch::Execute<IBeginDragHandler>(e.pointerDrag.Get(), e);
    e.dragging = true;
  }
  if (e.dragging) {
    // A press that became a drag of another object is released before the drag goes on.
    if (e.PointerPress() != e.pointerDrag.Get()) {
      EventDispatch::Execute<IPointerUpHandler>(e.PointerPress(), e);
      // Calling off the click keeps the lift at the end of the drag from also clicking.
      e.eligibleForClick = false;
      e.PointerPress(nullptr);
      e.rawPointerPress = nullptr;
    }
    EventDispatch::Execute<IDragHandler>(e.pointerDrag.Get(), e);
  }
}

void PointerInputModule::DeselectIfSelectionChanged(Stagebit* currentOverGo, BaseEventData& pointerEvent) {
  EventSystem* es = GetEventSystem();
  if (!es) return;
  // Only objects that can be selected take the selection; none of ours yet, so a press on
  // anything but the selected object clears it.
  if (currentOverGo != es->CurrentSelectedStagebit()) es->SetSelectedStagebit(nullptr, &pointerEvent);
}

void PointerInputModule::ClearSelection() {
  BaseEventData& base = GetBaseEventData();
  std::vector<PointerEventData*> records;
  for (auto& [id, data] : m_PointerData) records.push_back(data.get());
  // The exits run over a list taken beforehand and work on raw pointers, so the table is emptied
  // only after the loop.
  for (PointerEventData* d : records) HandlePointerExitAndEnter(*d, nullptr);
  m_PointerData.clear();
  if (EventSystem* es = GetEventSystem()) es->SetSelectedStagebit(nullptr, &base);
}

}  // namespace Vanto
