// The records that travel with pointer and navigation events: the base event (with its used
// flag), the pointer record kept per pointer by the input modules and handed to every pointer
// handler, the navigation (axis) event, and one raycast hit.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Vanto {

class BaseInputModule;
class BaseRaycaster;
class Camera;
class EventSystem;
class Stagebit;

enum class MoveDirection { Left, Up, Right, Down, None };
enum class InputButton { Left = 0, Right = 1, Middle = 2 };

// One object under a pointer, as found by a raycaster.
struct RaycastResult {
  Ref<Stagebit> stagebit;
  Ref<BaseRaycaster> module;
  float distance = 0;   // from the ray's origin
  int index = 0;        // place among the hits of its raycaster
  int depth = 0;        // drawing depth within a canvas (UI)
  int sortingLayer = 0; // value (order) of the sorting layer; higher is drawn later
  int sortingOrder = 0;
  Vector3 worldPosition{};
  Vector3 worldNormal{};
  Vector2 screenPosition{};

  Stagebit* GetStagebit() const { return stagebit.Get(); }
  bool IsValid() const;
  void Clear() { *this = RaycastResult{}; }
};

class BaseEventData {
public:
  explicit BaseEventData(EventSystem* system = nullptr);
  virtual ~BaseEventData() = default;

  void Use() { used_ = true; }
  bool Used() const { return used_; }
  void Reset() { used_ = false; }

  EventSystem* GetEventSystem() const;
  BaseInputModule* CurrentInputModule() const;
  Stagebit* SelectedStagebit() const;
  void SelectedStagebit(Stagebit* s);

private:
  Ref<EventSystem> system_;
  bool used_ = false;
};

class AxisEventData : public BaseEventData {
public:
  using BaseEventData::BaseEventData;
  Vector2 moveVector{};
  MoveDirection moveDir = MoveDirection::None;
};

// The per-pointer record: where the pointer is, what it is over, what it pressed and drags.
class PointerEventData : public BaseEventData {
public:
  using BaseEventData::BaseEventData;

  int pointerId = 0;
  Vector2 position{};
  Vector2 delta{};
  Vector2 pressPosition{};
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<Stagebit> pointerEnter;
  std::vector<Ref<Stagebit>> hovered;  // the entered object and its parents that got enter
  Ref<Stagebit> rawPointerPress;
  Ref<Stagebit> pointerDrag;
  bool dragging = false;
  bool useDragThreshold = true;
  bool eligibleForClick = false;
  int clickCount = 0;
  float clickTime = 0;  // unscaled seconds
  Vector2 scrollDelta{};
  InputButton button = InputButton::Left;

  // The object that handled the press. Setting another keeps the previous one as LastPress.
  Stagebit* PointerPress() const { return pointerPress_.Get(); }
  void PointerPress(Stagebit* s);
  Stagebit* LastPress() const { return lastPress_.Get(); }

  bool IsPointerMoving() const { return delta.SqrMagnitude() > 0; }
  bool IsScrolling() const { return scrollDelta.SqrMagnitude() > 0; }
  // The cameras of the raycasters that found the current and the press hits (or null).
  Camera* EnterEventCamera() const;
  Camera* PressEventCamera() const;

private:
  Ref<Stagebit> pointerPress_;
  Ref<Stagebit> lastPress_;
};

}  // namespace Vanto
