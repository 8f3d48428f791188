// Input modules turn device input into events. The event system calls, every frame,
// UpdateModule on all its modules and Process on the active one; it asks IsModuleSupported and
// ShouldActivateModule when choosing, and ActivateModule / DeactivateModule on a change. This
// base has the shared steps: enter and exit bookkeeping, move directions, first raycast.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/EventData.h"
#include "engine/events/InputProvider.h"

namespace Vanto {

class EventSystem;

class BaseInputModule : public Component {
public:
  virtual void UpdateModule() {}
  virtual bool IsModuleSupported() { return true; }
  virtual bool ShouldActivateModule() { return IsActiveAndEnabled(); }
  virtual void ActivateModule() {}
  virtual void DeactivateModule() {}
  virtual void Process() = 0;
  virtual bool IsPointerOverStagebit(int /*pointerId*/) { return false; }

  // Where the module reads input; the platform unless another provider is set (not owned).
  InputProvider& InputSource() const { return override_ ? *override_ : InputProvider::Platform(); }
  void InputOverride(InputProvider* provider) { override_ = provider; }

  // The event system on the same object.
  EventSystem* GetEventSystem() const;

  void OnEnable() override;
  void OnDisable() override;

  static MoveDirection DetermineMoveDirection(float x, float y, float deadZone = 0.6f);
  static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& candidates);
  // The nearest object that has both a and b in its hierarchy (each counts as its own).
  static Stagebit* FindCommonRoot(Stagebit* a, Stagebit* b);

protected:
  // Sends exit to what the pointer leaves and enter to what it now is over, up to (not
  // including) the nearest common parent; newEnter null exits everything.
  void HandlePointerExitAndEnter(PointerEventData& data, Stagebit* newEnter);
  // The release form: pointer-exit up the hierarchy from the entered object, then the record
  // is over nothing (its hover list emptied, so a later enter does not exit again).
  void ExitEnteredUpwards(PointerEventData& data);
  AxisEventData& GetAxisEventData(float x, float y, float deadZone);
  BaseEventData& GetBaseEventData();

  std::vector<RaycastResult> m_RaycastResultCache;

private:
  InputProvider* override_ = nullptr;
  std::unique_ptr<AxisEventData> axisEvent_;
  std::unique_ptr<BaseEventData> baseEvent_;
};

}  // namespace Vanto
