// Scrolls the texture of the renderer beside it: the main texture offset of the renderer's own
// material moves by the speeds every frame and wraps past 1.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace Kordo {

class KDSpriteRendererOffsetUV : public Vanto::Component {
public:
  void Awake() override;
  void Update() override;
  void Fields(Vanto::FieldVisitor& v) override;

  void SetSpeedX(float speed) { m_SpeedX = speed; }
  void SetSpeedY(float speed) { m_SpeedY = speed; }

  float m_SpeedX = 0;  // texture widths per second
  float m_SpeedY = 0;
  std::shared_ptr<Vanto::Material> m_Material;
  Vanto::Vector2 m_UVOffset{0, 0};
};

}  // namespace Kordo
