/*
 * Keeps a number within a range and mirrors it in the anchors of a fill and a handle. A pointer
 * position becomes a fraction of the drag area in UpdateDrag, then a value in NormalizedValue, and
 * ends in Set, which limits it, stores it, moves the visuals and notifies. grabOffset_, set on
 * press, is used by the drags that follow.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/GraphicRaycaster.h"
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace Vanto {

static RegisterComponent<Slider> registerSlider("Slider");

// Content call lists (a button's click) can set the value by name.
Slider::Slider() { RegisterMessage("SetValue", &Slider::SetValueMessage); }

float Slider::Clamped(float v) const {
  // The ends may be given in either order, for a slider whose minimum is the larger number.
  float lo = std::min(m_MinValue, m_MaxValue), hi = std::max(m_MinValue, m_MaxValue);
  v = Mathf::Clamp(v, lo, hi);
  if (m_WholeNumbers) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  v = Clamped(v);
  // Compared after limiting, so dragging on beyond an end raises nothing.
  if (v == m_Value) return;
  m_Value = v;
  UpdateVisuals();
  if (!notify) return;
  Ref<Slider> self(this);
  onValueChanged.Raise(v);
  if (!self) return;
  // Works on a copy: a call may change the list or destroy the slider. The value filled in below
  // also stays out of the stored calls, so the next change passes its own.
  auto calls = m_OnValueChanged.calls;
  for (auto& c : calls) {
    if (c.arg.IsNone()) c.arg = Boxed(v);
    c.Invoke();
  }
}

float Slider::NormalizedValue() const {
  // An empty range would divide by zero.
  if (m_MaxValue == m_MinValue) return 0;
  return (m_Value - m_MinValue) / (m_MaxValue - m_MinValue);
}

void Slider::NormalizedValue(float n) { Value(Mathf::LerpUnclamped(m_MinValue, m_MaxValue, Mathf::Clamp01(n))); }

void Slider::MinValue(float v) {
  m_MinValue = v;
  Value(m_Value);
  // Set returns early when the value survives the new range, yet its fraction may differ: 1 in
  // 0..1 is full, but in 0..2 it is half.
  UpdateVisuals();
}
void Slider::MaxValue(float v) {
  m_MaxValue = v;
  Value(m_Value);
  UpdateVisuals();
}
void Slider::WholeNumbers(bool on) {
  m_WholeNumbers = on;
  Value(m_Value);
}

void Slider::UpdateVisuals() {
  float n = NormalizedValue();
  int axis = Axis();
  auto set = [axis](Vector2 v, float f) {
    (axis == 0 ? v.x : v.y) = f;
    return v;
  };
  // Only the anchors along the slider's axis change. Example: at n = 0.25 a reversed fill spans
  // 0.75 to 1 and the handle sits at 0.75.
  if (RectTransform* fill = m_FillRect.Get()) {
    Vector2 lo = fill->AnchorMin(), hi = fill->AnchorMax();
    if (Reversed()) {
      lo = set(lo, 1 - n);
      hi = set(hi, 1);
    } else {
      lo = set(lo, 0);
      hi = set(hi, n);
    }
    fill->SetLayout(lo, hi, fill->Pivot(), fill->AnchoredPosition(), fill->SizeDelta());
  }
  if (RectTransform* handle = m_HandleRect.Get()) {
    float f = Reversed() ? 1 - n : n;
    handle->SetLayout(set(handle->AnchorMin(), f), set(handle->AnchorMax(), f), handle->Pivot(), handle->AnchoredPosition(),
                      handle->SizeDelta());
  }
}

// Prefers the handle's parent because the handle's anchors are fractions of that rectangle, so
// pointer and handle share one scale.
RectTransform* Slider::DragArea() const {
  if (RectTransform* h = m_HandleRect.Get())
    if (auto* p = dynamic_cast<RectTransform*>(h->Parent())) return p;
  if (RectTransform* f = m_FillRect.Get())
    if (auto* p = dynamic_cast<RectTransform*>(f->Parent())) return p;
  return GetRectTransform();
}

void Slider::OnPointerDown(const UIPointer& e) {
  if (!e.IsPrimary() || !IsInteractable()) return;
  grabOffset_ = 0;
  RectTransform* handle = m_HandleRect.Get();
  RectTransform* area = DragArea();
  // Pressing on the handle keeps the grab point under the finger instead of jumping.
  if (handle && area && handle->ContainsScreenPoint(e.position)) {
    Vector2 local;
    if (area->ScreenPointToLocal(e.position, local)) {
      Vector3 centre = area->InverseTransformPoint(handle->TransformPoint({handle->GetRect().center().x, handle->GetRect().center().y, 0}));
      grabOffset_ = Axis() == 0 ? local.x - centre.x : local.y - centre.y;
    }
    // The press alone leaves the value as it is; the following drags subtract the offset.
    return;
  }
  UpdateDrag(e);
}

void Slider::OnDrag(const UIPointer& e) {
  if (!e.IsPrimary() || !IsInteractable()) return;
  UpdateDrag(e);
}

void Slider::UpdateDrag(const UIPointer& e) {
  RectTransform* area = DragArea();
  if (!area) return;
  Vector2 local;
  if (!area->ScreenPointToLocal(e.position, local)) return;
  Rect r = area->GetRect();
  int axis = Axis();
  float size = axis == 0 ? r.width : r.height;
  if (size <= 0) return;
  // Example: 110 units into an area 200 wide, with the handle grabbed 10 past its centre, gives
  // (110 - 10) / 200 = 0.5.
  float n = ((axis == 0 ? local.x - r.x : local.y - r.y) - grabOffset_) / size;
  NormalizedValue(Reversed() ? 1 - n : n);
}

void Slider::Fields(FieldVisitor& v) {
  v("m_MinValue", m_MinValue);
  v("m_MaxValue", m_MaxValue);
  v("m_WholeNumbers", m_WholeNumbers);
  v("m_Value", m_Value);
  v("m_Interactable", m_Interactable);
  v("m_Direction", m_Direction);
  v("m_FillRect", m_FillRect);
  v("m_HandleRect", m_HandleRect);
  v("m_OnValueChanged", m_OnValueChanged);
  if (v.Reading()) {
    // Limited only once the range and rounding flag are read, and assigned directly so that
    // loading raises no event.
    m_Value = Clamped(m_Value);
    CheckCallList(m_OnValueChanged, v.Context(), "m_OnValueChanged");
  }
}

void Slider::OnPointerDown(PointerEventData& e) { OnPointerDown(ToUIPointer(e)); }
void Slider::OnDrag(PointerEventData& e) { OnDrag(ToUIPointer(e)); }
void Slider::OnInitializePotentialDrag(PointerEventData& e) { OnInitializePotentialDrag(ToUIPointer(e)); }

}  // namespace Vanto
