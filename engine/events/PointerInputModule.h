// The base of pointer-driven input modules: the table of pointer records keyed by pointer id
// (a finger id for touches, MouseLeftId and the like for mouse buttons), finding or creating
// the record of a touch or of the mouse's three buttons with its current raycast filled in,
// and the move and drag steps that modules run after their press handling.
#pragma once

#include <array>
#include <map>
#include <memory>

#include "engine/events/BaseInputModule.h"

namespace Vanto {

class PointerInputModule : public BaseInputModule {
public:
  static constexpr int MouseLeftId = -1;
  static constexpr int MouseRightId = -2;
  static constexpr int MouseMiddleId = -3;

  enum class FramePressState { Pressed, Released, PressedAndReleased, NotChanged };

  struct MouseButtonEventData {
    FramePressState buttonState = FramePressState::NotChanged;
    PointerEventData* buttonData = nullptr;
    bool PressedThisFrame() const {
      return buttonState == FramePressState::Pressed || buttonState == FramePressState::PressedAndReleased;
    }
    bool ReleasedThisFrame() const {
      return buttonState == FramePressState::Released || buttonState == FramePressState::PressedAndReleased;
    }
  };
  struct MouseState {
    std::array<MouseButtonEventData, 3> buttons;  // left, right, middle
    MouseButtonEventData& Button(InputButton b) { return buttons[std::size_t(b)]; }
    bool AnyPressesThisFrame() const;
    bool AnyReleasesThisFrame() const;
  };

  // The record stored under an id, or null; never creates one.
  PointerEventData* FindPointerData(int id) const;
  std::size_t PointerCount() const { return m_PointerData.size(); }
  bool IsPointerOverStagebit(int pointerId) override;

protected:
  // Finds the record of id, creating it when create is set; returns true when it was created.
  bool GetPointerData(int id, PointerEventData*& data, bool create);
  void RemovePointerData(int id);
  // Empties the table without sending anything.
  void ClearPointerData() { m_PointerData.clear(); }

  // The record of a touch with its position, delta and current raycast brought up to date;
  // pressed is true when the touch began this frame (or its record is new), released when it
  // ended or was cancelled.
  PointerEventData* GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released);
  // The three button records of the mouse, brought up to date, with their press states.
  MouseState& GetMousePointerEventData(int id = 0);
  FramePressState StateForMouseButton(int button) const;
  static void CopyFromTo(const PointerEventData& from, PointerEventData& to);

  static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
  // Enter and exit towards the object of the current raycast.
  virtual void ProcessMove(PointerEventData& pointerEvent);
  // Begin-drag past the threshold, then drag; a pressed object other than the dragged one is
  // released first.
  virtual void ProcessDrag(PointerEventData& pointerEvent);

  // Deselects when the pressed object is not the selected one.
  void DeselectIfSelectionChanged(Stagebit* currentOverGo, BaseEventData& pointerEvent);
  // Exit for every record, empties the table, deselects.
  void ClearSelection();

  std::map<int, std::unique_ptr<PointerEventData>> m_PointerData;

private:
  MouseState mouseState_;
};

}  // namespace Vanto
