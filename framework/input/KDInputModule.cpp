/*
 * Turns each frame's input into engine events in two steps: UpdateModule samples the axes and the
 * mouse position, and Process then sends selection and navigation events, followed by pointer
 * events. Touch and mouse share processPress, which settles down, up, click, drop and end of drag
 * on one pointer record. Touch records outlive their fingers until the screen is empty, and
 * clickMemo_ carries the click history across that clearing. Axis presses are found by comparing
 * two samples, so UpdateModule has to run once before each Process.
 */
#include "framework/input/KDInputModule.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/events/EventHandlers.h"
#include "engine/events/EventSystem.h"

namespace Kordo {

using Vanto::EventDispatch;
using Vanto::PointerEventData;
using Vanto::Stagebit;

static Vanto::RegisterComponent<KDInputModule> registerKDInputModule("KDInputModule");

KDInputModule* KDInputModule::Current() {
  Vanto::EventSystem* es = Vanto::EventSystem::Current();
  return es ? es->GetComponent<KDInputModule>() : nullptr;
}

bool KDInputModule::ShouldIgnoreEventsOnNoFocus() {
#if defined(__ANDROID__)
  return false;
#elif defined(_WIN32) || defined(__APPLE__) || defined(__linux__)
  return true;
#else
  return false;
#endif
}

namespace {
// A missing event system does not block, so callers still test the pointer before using it.
bool noFocusBlocks(const Vanto::EventSystem* es) {
  return es && !es->IsFocused() && KDInputModule::ShouldIgnoreEventsOnNoFocus();
}
}  // namespace

float KDInputModule::axisRaw(std::string_view axis) const { return InputSource().GetAxisRaw(axis); }

// A press needs rest in the previous sample: 0 then 0.4 counts, while 0.4 then 0.9, or a straight
// flip from -1 to 1, does not. Any name other than the horizontal axis reads the vertical samples.
bool KDInputModule::axisDown(std::string_view axis) const {
  float now = axis == m_HorizontalAxis ? axisNow_.x : axisNow_.y;
  float prev = axis == m_HorizontalAxis ? axisPrev_.x : axisPrev_.y;
  return !Vanto::Mathf::Approximately(now, 0) && Vanto::Mathf::Approximately(prev, 0);
}

// ---- activation ----

void KDInputModule::UpdateModule() {
  // Axis edges are tracked even while focus is away, so a key held across a focus change
  // does not count as a fresh press.
  axisPrev_ = axisNow_;
  axisNow_ = {axisRaw(m_HorizontalAxis), axisRaw(m_VerticalAxis)};
  if (noFocusBlocks(GetEventSystem())) return;
  // The two positions shift together, so ShouldActivateModule sees the mouse motion of one update.
  m_LastMousePosition = m_MousePosition;
  m_MousePosition = InputSource().MousePosition();
}

bool KDInputModule::IsModuleSupported() {
  return m_ForceModuleActive || InputSource().MousePresent() || InputSource().TouchSupported();
}

bool KDInputModule::ShouldActivateModule() {
  if (!PointerInputModule::ShouldActivateModule()) return false;
  const Vanto::InputProvider& in = InputSource();
  return m_ForceModuleActive || in.GetButtonDown(m_SubmitButton) || in.GetButtonDown(m_CancelButton) ||
         !Vanto::Mathf::Approximately(axisRaw(m_HorizontalAxis), 0) ||
         !Vanto::Mathf::Approximately(axisRaw(m_VerticalAxis), 0) ||
         (m_MousePosition - m_LastMousePosition).SqrMagnitude() > 0 || in.GetMouseButtonDown(0) ||
         in.TouchCount() > 0;
}

void KDInputModule::ActivateModule() {
  Vanto::EventSystem* es = GetEventSystem();
  if (noFocusBlocks(es)) return;
  PointerInputModule::ActivateModule();
  m_MousePosition = InputSource().MousePosition();
  // Equal positions make the motion zero, so the activation itself does not pass for mouse
  // movement.
  m_LastMousePosition = m_MousePosition;
  if (!es) return;
  // An existing selection wins; the event system's first object is only the fallback.
  Stagebit* toSelect = es->CurrentSelectedStagebit();
  if (!toSelect) toSelect = es->FirstSelectedStagebit();
  es->SetSelectedStagebit(toSelect, &GetBaseEventData());
}

void KDInputModule::DeactivateModule() {
  PointerInputModule::DeactivateModule();
  ClearSelection();
}

// ---- the frame ----

void KDInputModule::Process() {
  // The ban drops the whole frame, navigation and pointers alike, and leaves the pointer records
  // as they are. UpdateModule does not look at it, so the axis samples stay current.
  if (m_Ban) return;
  Vanto::EventSystem* es = GetEventSystem();
  if (noFocusBlocks(es)) return;

  // A selected object that uses its update event suppresses move, submit and cancel for this
  // frame. A used move in turn suppresses submit and cancel.
  bool used = SendUpdateEventToSelectedObject();
  if (es && es->SendNavigationEvents() && !used) {
    if (!SendMoveEventToSelectedObject()) SendSubmitEventToSelectedObject();
  }

  const Vanto::InputProvider& in = InputSource();
  // Touch support decides, not the number of fingers: a touch device with no finger down does not
  // fall back to the mouse.
  if (in.TouchSupported()) {
    ProcessTouchEvents();
    // Lifted fingers keep their records until no finger is down (the drag manager reads them
    // in the lift frame).
    if (in.TouchCount() == 0 && !m_PointerData.empty()) emptyPointerTable();
  } else if (in.MousePresent()) {
    ProcessMouseEvent(0);
  }
}

// The memo has to be filled before ClearPointerData drops the records it is read from. It starts
// empty each time, so it holds only the fingers of the batch being cleared.
void KDInputModule::emptyPointerTable() {
  clickMemo_.clear();
  for (auto& [id, data] : m_PointerData) {
    // A release clears the pressed object, so after a normal lift the last press names it; a
    // record that is still pressed supplies the pressed object itself.
    Stagebit* last = data->PointerPress() ? data->PointerPress() : data->LastPress();
    if (last) clickMemo_[id] = {last, data->clickTime, data->clickCount};
  }
  ClearPointerData();
}

void KDInputModule::ProcessTouchEvents() {
  const Vanto::InputProvider& in = InputSource();
  for (int i = 0; i < in.TouchCount(); ++i) {
    Vanto::Touch touch = in.GetTouch(i);
    if (touch.type == Vanto::TouchType::Indirect) continue;
    // Asked before GetTouchPointerEventData, because afterwards the finger has a record and would
    // no longer look new.
    bool isNew = FindPointerData(touch.fingerId) == nullptr;
    bool pressed = false, released = false;
    PointerEventData* data = GetTouchPointerEventData(touch, pressed, released);
    if (isNew) {
      if (auto it = clickMemo_.find(touch.fingerId); it != clickMemo_.end()) {
        // Setting and clearing the pressed object leaves it as the last press.
        data->PointerPress(it->second.lastPress.Get());
        data->PointerPress(nullptr);
        data->clickTime = it->second.clickTime;
        data->clickCount = it->second.clickCount;
        clickMemo_.erase(it);
      }
    }
    ProcessTouchPress(*data, pressed, released);
    // A released finger gets no move or drag: processPress has just ended its drag and taken it
    // out of the objects it had entered.
    if (!released) {
      ProcessMove(*data);
      ProcessDrag(*data);
    }
  }
}

void KDInputModule::ProcessTouchPress(PointerEventData& e, bool pressed, bool released) {
  processPress(e, pressed, released, PressKind::Touch);
}

void KDInputModule::ProcessMousePress(MouseButtonEventData& data) {
  if (!data.buttonData) return;
  processPress(*data.buttonData, data.PressedThisFrame(), data.ReleasedThisFrame(), PressKind::Mouse);
}

// Both flags can be set in one frame by a quick tap. The press block runs first, so the release
// block finds the pressed object it needs for the click.
void KDInputModule::processPress(PointerEventData& e, bool pressed, bool released, PressKind kind) {
  Stagebit* current = e.pointerCurrentRaycast.GetStagebit();
  if (pressed) {
    e.eligibleForClick = true;
    e.delta = {};
    e.dragging = false;
    e.useDragThreshold = true;
    e.pressPosition = e.position;
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    DeselectIfSelectionChanged(current, e);
    // A finger has no hover before it lands, so its enter events must go out here, ahead of
    // pointer down.
    if (kind == PressKind::Touch && e.pointerEnter.Get() != current) {
      HandlePointerExitAndEnter(e, current);
      e.pointerEnter = current;
    }
    // The down event climbs to the first object that handles it. Without one, the nearest click
    // handler becomes the pressed object, so an object that only handles clicks can still be
    // clicked.
    Stagebit* newPressed = EventDispatch::ExecuteHierarchy<Vanto::IPointerDownHandler>(current, e);
    if (!newPressed) newPressed = EventDispatch::GetEventHandler<Vanto::IPointerClickHandler>(current);
    float t = float(Vanto::Time::UnscaledTime());
    // Presses on one object at 1.0, 1.2 and 1.6 seconds count 1, 2, 1: the gap is measured from
    // the previous press, not from the first. Another object, or none, starts again at 1.
    if (newPressed && newPressed == e.LastPress()) {
      e.clickCount = t - e.clickTime < ClickRepeatSeconds ? e.clickCount + 1 : 1;
      e.clickTime = t;
    } else {
      e.clickCount = 1;
    }
    e.PointerPress(newPressed);
    e.rawPointerPress = current;
    e.clickTime = t;
    e.pointerDrag = EventDispatch::GetEventHandler<Vanto::IDragHandler>(current);
    // Sent on the press, before any movement and after useDragThreshold was reset, so the handler
    // can still change that flag for this drag.
    if (e.pointerDrag) EventDispatch::Execute<Vanto::IInitializePotentialDragHandler>(e.pointerDrag.Get(), e);
  }
  if (released) {
    EventDispatch::Execute<Vanto::IPointerUpHandler>(e.PointerPress(), e);
    // A click needs the release to find the same handler that was pressed. The click is tried
    // first and the drop only in its place, so one release never sends both.
    Stagebit* clickHandler = EventDispatch::GetEventHandler<Vanto::IPointerClickHandler>(current);
    if (e.PointerPress() && e.PointerPress() == clickHandler && e.eligibleForClick)
      EventDispatch::Execute<Vanto::IPointerClickHandler>(e.PointerPress(), e);
    else if (e.pointerDrag && e.dragging)
      EventDispatch::ExecuteHierarchy<Vanto::IDropHandler>(current, e);
    e.eligibleForClick = false;
    e.PointerPress(nullptr);
    e.rawPointerPress = nullptr;
    // The end of the drag follows the drop, and dragging and pointerDrag are cleared last, so the
    // drop target still sees the drag as running.
    if (e.pointerDrag && e.dragging) EventDispatch::Execute<Vanto::IEndDragHandler>(e.pointerDrag.Get(), e);
    e.dragging = false;
    e.pointerDrag = nullptr;
    // A lifted finger is over nothing and leaves all it had entered. The mouse is still there, so
    // if it now rests on another object it exits fully and enters afresh.
    if (kind == PressKind::Touch) {
      ExitEnteredUpwards(e);
    } else if (current != e.pointerEnter.Get()) {
      HandlePointerExitAndEnter(e, nullptr);
      HandlePointerExitAndEnter(e, current);
    }
  }
}

void KDInputModule::ProcessMouseEvent(int id) {
  MouseState& mouse = GetMousePointerEventData(id);
  MouseButtonEventData& left = mouse.Button(Vanto::InputButton::Left);
  m_CurrentFocusedStagebit = left.buttonData->pointerCurrentRaycast.GetStagebit();

  ProcessMousePress(left);
  ProcessMove(*left.buttonData);
  ProcessDrag(*left.buttonData);

  // These buttons get presses and drags but no ProcessMove: they share one cursor, and the left
  // record has already handled its movement.
  for (Vanto::InputButton b : {Vanto::InputButton::Right, Vanto::InputButton::Middle}) {
    MouseButtonEventData& other = mouse.Button(b);
    ProcessMousePress(other);
    ProcessDrag(*other.buttonData);
  }

  PointerEventData& l = *left.buttonData;
  if (!Vanto::Mathf::Approximately(l.scrollDelta.SqrMagnitude(), 0)) {
    Stagebit* scrollHandler = EventDispatch::GetEventHandler<Vanto::IScrollHandler>(l.pointerCurrentRaycast.GetStagebit());
    EventDispatch::ExecuteHierarchy<Vanto::IScrollHandler>(scrollHandler, l);
  }
}

// ---- navigation ----

bool KDInputModule::SendUpdateEventToSelectedObject() {
  Vanto::EventSystem* es = GetEventSystem();
  Stagebit* selected = es ? es->CurrentSelectedStagebit() : nullptr;
  if (!selected) return false;
  Vanto::BaseEventData& data = GetBaseEventData();
  EventDispatch::Execute<Vanto::IUpdateSelectedHandler>(selected, data);
  return data.Used();
}

Vanto::Vector2 KDInputModule::GetRawMoveVector() {
  Vanto::Vector2 move{axisRaw(m_HorizontalAxis), axisRaw(m_VerticalAxis)};
  // In the frame an axis leaves rest, a partial tilt is raised to full, so 0.3 becomes 1 and -0.3
  // becomes -1. Later frames keep the raw value.
  if (axisDown(m_HorizontalAxis)) {
    if (move.x < 0) move.x = -1;
    if (move.x > 0) move.x = 1;
  }
  if (axisDown(m_VerticalAxis)) {
    if (move.y < 0) move.y = -1;
    if (move.y > 0) move.y = 1;
  }
  return move;
}

bool KDInputModule::SendMoveEventToSelectedObject() {
  float t = float(Vanto::Time::UnscaledTime());
  Vanto::Vector2 v = GetRawMoveVector();
  if (Vanto::Mathf::Approximately(v.x, 0) && Vanto::Mathf::Approximately(v.y, 0)) {
    m_ConsecutiveMoveCount = 0;
    return false;
  }
  // A fresh press moves at once. Held with the default settings, the second move comes just after
  // 0.5 s and later ones about 0.1 s apart. A turn to another direction without passing through
  // rest (dot product not above zero) waits only the 0.1 s.
  bool allow = axisDown(m_HorizontalAxis) || axisDown(m_VerticalAxis);
  bool similar = v.x * m_LastMoveVector.x + v.y * m_LastMoveVector.y > 0;
  if (!allow) {
    if (similar && m_ConsecutiveMoveCount == 1)
      allow = t > m_PrevActionTime + m_RepeatDelay;
    else
      allow = t > m_PrevActionTime + 1.0f / m_InputActionsPerSecond;
  }
  if (!allow) return false;

  Vanto::AxisEventData& axis = GetAxisEventData(v.x, v.y, 0.6f);
  if (axis.moveDir == Vanto::MoveDirection::None) {
    m_ConsecutiveMoveCount = 0;
  } else {
    Vanto::EventSystem* es = GetEventSystem();
    EventDispatch::Execute<Vanto::IMoveHandler>(es ? es->CurrentSelectedStagebit() : nullptr, axis);
    // A new direction restarts the count, so the move just sent is the first of its run and the
    // next repeat waits the long delay again.
    if (!similar) m_ConsecutiveMoveCount = 0;
    ++m_ConsecutiveMoveCount;
    m_PrevActionTime = t;
    m_LastMoveVector = v;
  }
  return axis.Used();
}

bool KDInputModule::SendSubmitEventToSelectedObject() {
  Vanto::EventSystem* es = GetEventSystem();
  Stagebit* selected = es ? es->CurrentSelectedStagebit() : nullptr;
  if (!selected) return false;
  Vanto::BaseEventData& data = GetBaseEventData();
  // Submit and cancel share one event record, and both can go out in the same frame.
  if (InputSource().GetButtonDown(m_SubmitButton)) EventDispatch::Execute<Vanto::ISubmitHandler>(selected, data);
  if (InputSource().GetButtonDown(m_CancelButton)) EventDispatch::Execute<Vanto::ICancelHandler>(selected, data);
  return data.Used();
}

void KDInputModule::Fields(Vanto::FieldVisitor& v) {
  v("m_HorizontalAxis", m_HorizontalAxis);
  v("m_VerticalAxis", m_VerticalAxis);
  v("m_SubmitButton", m_SubmitButton);
  v("m_CancelButton", m_CancelButton);
  v("m_InputActionsPerSecond", m_InputActionsPerSecond);
  v("m_RepeatDelay", m_RepeatDelay);
  v("m_ForceModuleActive", m_ForceModuleActive);
}

}  // namespace Kordo
