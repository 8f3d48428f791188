/*
 * Reflects the vertices of a graphic about the centre of its rectangle each time ModifyMesh is run
 * on them. The setters only store a flag and mark the graphic dirty; the mirroring itself waits
 * for the next mesh.
 */
#include "framework/ui/KDUIFlippable.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"

namespace Kordo {

static Vanto::RegisterComponent<KDUIFlippable> registerFlippable("KDUIFlippable");

void KDUIFlippable::Fields(Vanto::FieldVisitor& v) {
  v("m_Horizontal", m_Horizontal);
  v("m_Veritical", m_Veritical);
}

void KDUIFlippable::horizontal(bool on) {
  m_Horizontal = on;
  dirty();
}

void KDUIFlippable::vertical(bool on) {
  m_Veritical = on;
  dirty();
}

void KDUIFlippable::dirty() {
  if (auto* g = GetComponent<Vanto::Graphic>()) g->SetVerticesDirty();
}

void KDUIFlippable::ModifyMesh(std::vector<Vanto::UIVertex>& triangles) {
  Vanto::RectTransform* rt = GetRectTransform();
  if (!rt) return;
  const Vanto::Rect r = rt->GetRect();
  const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
  for (auto& v : triangles) {
    // With r.x = 10 and a width of 100, cx is 60, so a vertex at 10 moves to 110 and one at 60
    // stays.
    if (m_Horizontal) v.position.x = 2 * cx - v.position.x;
    if (m_Veritical) v.position.y = 2 * cy - v.position.y;
  }
}

}  // namespace Kordo
