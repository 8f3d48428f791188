/*
 * Turns the direct touches of a frame into down, up, click, drag and drop calls. Process fetches
 * each touch's record with its raycast, handles press and release, and then moves and drags only
 * fingers that are still down. The press step leaves the pressed object, click count and drag
 * target in the record, where the drag and release steps of later frames find them.
 */
#include "engine/events/TouchInputModule.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/events/EventHandlers.h"
#include "engine/events/EventSystem.h"

namespace Vanto {

static RegisterComponent<TouchInputModule> registerTouchInputModule("TouchInputModule");

bool TouchInputModule::IsModuleSupported() { return m_ForceModuleActive || InputSource().TouchSupported(); }

bool TouchInputModule::ShouldActivateModule() {
  // The base class is asked first, so forcing the module does not override its refusal.
  if (!PointerInputModule::ShouldActivateModule()) return false;
  return m_ForceModuleActive || InputSource().TouchCount() > 0;
}

void TouchInputModule::DeactivateModule() { ClearSelection(); }

void TouchInputModule::Process() {
  InputProvider& in = InputSource();
  for (int i = 0; i < in.TouchCount(); ++i) {
    Touch touch = in.GetTouch(i);
    if (touch.type == TouchType::Indirect) continue;
    bool pressed = false, released = false;
    PointerEventData* data = GetTouchPointerEventData(touch, pressed, released);
    ProcessTouchPress(*data, pressed, released);
    // The record of a lifted finger is kept (its press is set up afresh next time), so a
    // quick second tap of the same finger counts as a repeat click.
    if (!released) {
      ProcessMove(*data);
      ProcessDrag(*data);
    }
  }
}

void TouchInputModule::ProcessTouchPress(PointerEventData& e, bool pressed, bool released) {
  Stagebit* current = e.pointerCurrentRaycast.GetStagebit();
  if (pressed) {
    e.eligibleForClick = true;
    e.delta = {};
    e.dragging = false;
    e.useDragThreshold = true;
    // ProcessDrag measures its threshold from here, not from the previous frame's position.
    e.pressPosition = e.position;
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    DeselectIfSelectionChanged(current, e);
    // The enter is sent before the pointer-down, so the pressed object has already been entered
    // when it hears of the press.
    if (e.pointerEnter.Get() != current) {
      HandlePointerExitAndEnter(e, current);
      e.pointerEnter = current;
    }
    Stagebit* newPressed = EventDispatch::ExecuteHierarchy<IPointerDownHandler>(current, e);
    // When nothing takes the pointer-down, the click handler becomes the pressed object, so that
    // the release can match it.
    if (!newPressed) newPressed = EventDispatch::GetEventHandler<IPointerClickHandler>(current);
    float t = float(Time::UnscaledTime());
    if (newPressed == e.LastPress()) {
      // Reads the previous clickTime before it is replaced: presses on one object at 1.0, 1.2 and
      // 1.6 seconds count 1, 2 and then 1 again, the last gap being 0.4.
      e.clickCount = t - e.clickTime < ClickRepeatSeconds ? e.clickCount + 1 : 1;
      e.clickTime = t;
    } else {
      e.clickCount = 1;
    }
    e.PointerPress(newPressed);
    e.rawPointerPress = current;
    e.clickTime = t;
    // The drag target may differ from the pressed object; ProcessDrag then releases the press once
    // the drag begins.
    e.pointerDrag = EventDispatch::GetEventHandler<IDragHandler>(current);
    if (e.pointerDrag) EventDispatch::Execute<IInitializePotentialDragHandler>(e.pointerDrag.Get(), e);
  }
  if (released) {
    EventDispatch::Execute<IPointerUpHandler>(e.PointerPress(), e);
    Stagebit* clickHandler = EventDispatch::GetEventHandler<IPointerClickHandler>(current);
    // A click needs the release to find the same object as the press, with the click not called
    // off by a drag. Otherwise a running drag ends as a drop.
    if (e.PointerPress() && e.PointerPress() == clickHandler && e.eligibleForClick)
      EventDispatch::Execute<IPointerClickHandler>(e.PointerPress(), e);
    else if (e.pointerDrag && e.dragging)
      EventDispatch::ExecuteHierarchy<IDropHandler>(current, e);
    e.eligibleForClick = false;
    e.PointerPress(nullptr);
    e.rawPointerPress = nullptr;
    // Sent after the drop and before pointerDrag is cleared, so both handlers can still see what
    // was dragged.
    if (e.pointerDrag && e.dragging) EventDispatch::Execute<IEndDragHandler>(e.pointerDrag.Get(), e);
    e.dragging = false;
    e.pointerDrag = nullptr;
    ExitEnteredUpwards(e);
  }
}

void TouchInputModule::Fields(FieldVisitor& v) { v("m_ForceModuleActive", m_ForceModuleActive); }

}  // namespace Vanto
