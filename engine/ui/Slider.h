// A slider: a value between a minimum and a maximum (0 and 1 by default) shown by a fill
// rectangle and a handle, changed by dragging or from code. The value-changed event is raised
// only when the value really changes; SetValueWithoutNotify changes it silently.
#pragma once

#include "engine/core/CallList.h"
#include "engine/core/Event.h"
#include "engine/events/EventHandlers.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UITypes.h"

namespace Vanto {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct EnumNames<SliderDirection> {
  static inline const std::vector<std::pair<std::string, SliderDirection>> values{
      {"LeftToRight", SliderDirection::LeftToRight}, {"RightToLeft", SliderDirection::RightToLeft},
      {"BottomToTop", SliderDirection::BottomToTop}, {"TopToBottom", SliderDirection::TopToBottom}};
};

class Slider : public UIBehaviour,
               public IPointerDownHandler,
               public IInitializePotentialDragHandler,
               public IDragHandler {
public:
  Slider();
  float Value() const { return m_Value; }
  void Value(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float NormalizedValue() const;
  void NormalizedValue(float n);
  float MinValue() const { return m_MinValue; }
  void MinValue(float v);
  float MaxValue() const { return m_MaxValue; }
  void MaxValue(float v);
  bool WholeNumbers() const { return m_WholeNumbers; }
  void WholeNumbers(bool on);
  bool Interactable() const { return m_Interactable; }
  void Interactable(bool on) { m_Interactable = on; }
  bool IsInteractable() const { return m_Interactable && IsActiveAndEnabled(); }

  // Pointer operations, called by the pointer event system.
  void OnPointerDown(const UIPointer& e);
  void OnDrag(const UIPointer& e);
  void OnInitializePotentialDrag(const UIPointer&) {}
  // The same, as the pointer event system delivers them.
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override { UpdateVisuals(); }
  void OnRectChanged() override { UpdateVisuals(); }

  float m_MinValue = 0;
  float m_MaxValue = 1;
  float m_Value = 0;
  bool m_WholeNumbers = false;
  bool m_Interactable = true;
  SliderDirection m_Direction = SliderDirection::LeftToRight;
  Ref<RectTransform> m_FillRect;
  Ref<RectTransform> m_HandleRect;
  CallList m_OnValueChanged;      // bound in content; a call without an argument gets the value
  Event<float> onValueChanged;    // subscribed from code

private:
  void Set(float v, bool notify);
  void SetValueMessage(float v) { Value(v); }
  float Clamped(float v) const;
  void UpdateVisuals();
  void UpdateDrag(const UIPointer& e);
  RectTransform* DragArea() const;
  int Axis() const { return m_Direction == SliderDirection::LeftToRight || m_Direction == SliderDirection::RightToLeft ? 0 : 1; }
  bool Reversed() const { return m_Direction == SliderDirection::RightToLeft || m_Direction == SliderDirection::TopToBottom; }

  float grabOffset_ = 0;
};

}  // namespace Vanto
