// The framework's input module: turns touches (or, on a device without touch, the mouse) and
// the navigation axes into pointer and navigation events. Beyond the usual press, click, drag
// and drop rules it has a global ban (Ban), processes only touches on a touch device, and keeps
// the record of a lifted finger until no finger touches the screen, so that the drag manager
// can ask in the lift frame what lay under that finger (GetCurPointerData).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/events/PointerInputModule.h"

namespace Kordo {

class KDInputModule : public Vanto::PointerInputModule {
public:
  enum class InputMode { Mouse = 0, Buttons = 1 };

  // Seconds within which a second press on the same object counts as a repeat click.
  static constexpr float ClickRepeatSeconds = 0.3f;

  // The module of the running app's current event system (the director's), or null.
  static KDInputModule* Current();

  InputMode inputMode() const { return InputMode::Mouse; }
  bool allowActivationOnMobileDevice() const { return m_ForceModuleActive; }
  void allowActivationOnMobileDevice(bool on) { m_ForceModuleActive = on; }
  bool forceModuleActive() const { return m_ForceModuleActive; }
  void forceModuleActive(bool on) { m_ForceModuleActive = on; }
  float inputActionsPerSecond() const { return m_InputActionsPerSecond; }
  void inputActionsPerSecond(float v) { m_InputActionsPerSecond = v; }
  float repeatDelay() const { return m_RepeatDelay; }
  void repeatDelay(float v) { m_RepeatDelay = v; }
  const std::string& horizontalAxis() const { return m_HorizontalAxis; }
  void horizontalAxis(std::string name) { m_HorizontalAxis = std::move(name); }
  const std::string& verticalAxis() const { return m_VerticalAxis; }
  void verticalAxis(std::string name) { m_VerticalAxis = std::move(name); }
  const std::string& submitButton() const { return m_SubmitButton; }
  void submitButton(std::string name) { m_SubmitButton = std::move(name); }
  const std::string& cancelButton() const { return m_CancelButton; }
  void cancelButton(std::string name) { m_CancelButton = std::move(name); }
  bool Ban() const { return m_Ban; }
  void Ban(bool on) { m_Ban = on; }

  // Called by the event system.
  void UpdateModule() override;
  bool IsModuleSupported() override;
  bool ShouldActivateModule() override;
  void ActivateModule() override;
  void DeactivateModule() override;
  void Process() override;

  // The record stored under a finger id, or null; never creates one.
  Vanto::PointerEventData* GetCurPointerData(int fingerId) const { return FindPointerData(fingerId); }
  Vanto::Stagebit* GetCurrentFocusedStagebit() const { return m_CurrentFocusedStagebit.Get(); }
  bool ForceAutoSelect() const { return false; }
  // Desktop systems stop taking input while the window has no focus; phones never lose it
  // while the app runs in front.
  static bool ShouldIgnoreEventsOnNoFocus();

  void Fields(Vanto::FieldVisitor& v) override;

  float m_PrevActionTime = 0;
  Vanto::Vector2 m_LastMoveVector{};
  int m_ConsecutiveMoveCount = 0;
  Vanto::Vector2 m_LastMousePosition{};
  Vanto::Vector2 m_MousePosition{};
  Vanto::Ref<Vanto::Stagebit> m_CurrentFocusedStagebit;
  bool m_Ban = false;
  std::string m_HorizontalAxis = "Horizontal";
  std::string m_VerticalAxis = "Vertical";
  std::string m_SubmitButton = "Submit";
  std::string m_CancelButton = "Cancel";
  float m_InputActionsPerSecond = 10;
  float m_RepeatDelay = 0.5f;
  bool m_ForceModuleActive = false;

protected:
  void ProcessTouchEvents();
  void ProcessTouchPress(Vanto::PointerEventData& pointerEvent, bool pressed, bool released);
  void ProcessMouseEvent() { ProcessMouseEvent(0); }
  void ProcessMouseEvent(int id);
  void ProcessMousePress(MouseButtonEventData& data);

  bool SendUpdateEventToSelectedObject();
  bool SendMoveEventToSelectedObject();
  bool SendSubmitEventToSelectedObject();
  Vanto::Vector2 GetRawMoveVector();

private:
  enum class PressKind { Touch, Mouse };
  void processPress(Vanto::PointerEventData& e, bool pressed, bool released, PressKind kind);
  // Whether an axis went from rest to a direction this frame (the provider only has
  // per-frame downs for buttons, so the module keeps the axes' previous values).
  bool axisDown(std::string_view axis) const;
  float axisRaw(std::string_view axis) const;
  void emptyPointerTable();

  // What a dropped touch record knew about its last press, so that a quick second tap of the
  // same finger still counts as a repeat click after the table was emptied between the taps.
  struct ClickMemo {
    Vanto::Ref<Vanto::Stagebit> lastPress;
    float clickTime = 0;
    int clickCount = 0;
  };
  std::map<int, ClickMemo> clickMemo_;
  Vanto::Vector2 axisNow_{}, axisPrev_{};
};

}  // namespace Kordo
