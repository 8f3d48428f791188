// The 2D raycaster that the director puts on each scene's main camera: the colliders under the
// pointer, less the hits whose object vetoes them through IKDRaycastFilter. Its two work lists
// are made once and reused, so filtering allocates nothing per hit.
#pragma once

#include <vector>

#include "engine/events/Raycaster.h"
#include "framework/input/IKDRaycastFilter.h"

namespace Kordo {

class KD2DRaycaster : public Vanto::Physics2DRaycaster {
public:
  static constexpr int WorkListCapacity = 64;

  KD2DRaycaster();
  void Raycast(Vanto::PointerEventData& eventData, std::vector<Vanto::RaycastResult>& results) override;

  std::vector<Vanto::RaycastResult> m_RaycastResults;
  std::vector<IKDRaycastFilter*> m_KDRaycastFilters;
  int m_Count = 0;
};

}  // namespace Kordo
