#include "framework/input/KD2DRaycaster.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Stagebit.h"

namespace Kordo {

static Vanto::RegisterComponent<KD2DRaycaster> registerKD2DRaycaster("KD2DRaycaster");

KD2DRaycaster::KD2DRaycaster() {
  m_RaycastResults.reserve(WorkListCapacity);
  m_KDRaycastFilters.reserve(WorkListCapacity);
}

void KD2DRaycaster::Raycast(Vanto::PointerEventData& eventData, std::vector<Vanto::RaycastResult>& results) {
  // Emptied first too: a filter that threw must not leave stale entries for the next pointer.
  m_RaycastResults.clear();
  m_KDRaycastFilters.clear();
  Physics2DRaycaster::Raycast(eventData, m_RaycastResults);
  int index = 0;
  for (Vanto::RaycastResult& hit : m_RaycastResults) {
    Vanto::Stagebit* s = hit.GetStagebit();
    if (s)
      for (Vanto::Component* c : s->Components())
        if (auto* f = dynamic_cast<IKDRaycastFilter*>(c)) m_KDRaycastFilters.push_back(f);
    m_Count = int(m_KDRaycastFilters.size());
    bool keep = m_Count == 0;
    for (int i = 0; i < m_Count && !keep; ++i) keep = m_KDRaycastFilters[std::size_t(i)]->IsRaycastValid();
    m_KDRaycastFilters.clear();
    if (!keep) continue;
    // Kept hits stay in order; their place among this raycaster's hits closes the gaps.
    hit.index = index++;
    results.push_back(hit);
  }
  m_RaycastResults.clear();
}

}  // namespace Kordo
