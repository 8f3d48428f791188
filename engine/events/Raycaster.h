// Raycasters find the objects under a pointer. Each enabled raycaster of the running app is
// asked by the event system, which merges all their hits (see EventSystem::RaycastComparer).
// The 2D physics raycaster sits on a camera and reports the 2D colliders under the pointer;
// a subclass can veto hits through FilterHit.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/events/EventData.h"
#include "engine/physics/Physics2D.h"

namespace Vanto {

class BaseRaycaster : public Component {
public:
  // Appends the hits under the pointer to results.
  virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
  // The camera that maps the pointer into this raycaster's world (null when there is none).
  virtual Camera* EventCamera() const = 0;
  // Hits of a raycaster with a higher priority come before all hits of lower ones: UI
  // raycasters return UiPriority so that UI lies above scene objects.
  virtual int Priority() const { return 0; }
  static constexpr int UiPriority = 100;

  void OnEnable() override;
  void OnDisable() override;
  ~BaseRaycaster() override;

  // The enabled raycasters of the running app, in the order they were enabled.
  static std::vector<BaseRaycaster*> All();

private:
  bool registered_ = false;
};

class Physics2DRaycaster : public BaseRaycaster {
public:
  void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  Camera* EventCamera() const override;

  // The most colliders one ray reports; 0 means no limit.
  int MaxRayIntersections() const { return m_MaxRayIntersections; }
  void MaxRayIntersections(int n) { m_MaxRayIntersections = n < 0 ? 0 : n; }
  // Layers this raycaster sees, combined with the camera's culling mask.
  int EventMask() const { return m_EventMask; }
  void EventMask(int mask) { m_EventMask = mask; }

  // How a hit object is drawn (sorting layer value and order), so that hits sort like the
  // picture; without a lookup it is read off the object's renderer (none: layer 0, order 0).
  using SortingLookup = bool (*)(const Stagebit* s, int& layerValue, int& order);
  static void SetSortingLookup(SortingLookup lookup);

  void Fields(FieldVisitor& v) override;

  int m_MaxRayIntersections = 0;
  int m_EventMask = ~0;

protected:
  // Called for each hit, nearest first, before it is appended; false drops it.
  virtual bool FilterHit(const RaycastResult& /*hit*/) { return true; }

private:
  std::vector<RaycastHit2D> hits_;  // reused from frame to frame
};

}  // namespace Vanto
