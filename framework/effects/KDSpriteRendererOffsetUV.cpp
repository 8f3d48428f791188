#include "framework/effects/KDSpriteRendererOffsetUV.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"

namespace Kordo {
namespace {

Vanto::RegisterComponent<KDSpriteRendererOffsetUV> registerOffsetUV("KDSpriteRendererOffsetUV");

// Past 1 the offset comes back into 0..1, also after a frame that moved it more than a whole
// texture; offsets below 0 are left as they are.
float Wrap(float v) { return v > 1 ? v - std::floor(v) : v; }

}  // namespace

void KDSpriteRendererOffsetUV::Awake() {
  if (auto* r = GetComponent<Vanto::Renderer>()) m_Material = r->material();
}

void KDSpriteRendererOffsetUV::Update() {
  float dt = Vanto::Time::DeltaTime();
  m_UVOffset.x = Wrap(m_UVOffset.x + dt * m_SpeedX);
  m_UVOffset.y = Wrap(m_UVOffset.y + dt * m_SpeedY);
  if (m_Material) m_Material->MainTextureOffset(m_UVOffset);
}

void KDSpriteRendererOffsetUV::Fields(Vanto::FieldVisitor& v) {
  v("m_SpeedX", m_SpeedX);
  v("m_SpeedY", m_SpeedY);
  v("m_UVOffset", m_UVOffset);
}

}  // namespace Kordo
