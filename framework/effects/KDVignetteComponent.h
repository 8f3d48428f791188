// A vignette around a world point: the camera's image fades into a colour outside a circle
// centred where the point is on screen. It follows the point and the camera every frame.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace Kordo {

class KDVignetteComponent : public Vanto::Component {
public:
  static constexpr float kMinIntensity = -0.01f;
  static constexpr float kMaxIntensity = 1.5f;

  float Intensity() const { return m_Intensity; }
  // Clamped into kMinIntensity..kMaxIntensity.
  void Intensity(float value);
  Vanto::Vector2 CenterPos() const { return m_CenterPos; }
  void CenterPos(Vanto::Vector2 pos) { m_CenterPos = pos; }

  void Start() override;
  bool HasImageStep() const override { return true; }
  void OnRenderImage(Vanto::RenderTexture* src, Vanto::RenderTexture* dst) override;
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Vanto::Camera> m_Camera;
  std::shared_ptr<Vanto::Material> m_Material;
  Vanto::Color m_Color{0, 0, 0, 1};
  Vanto::Vector2 m_CenterPos{0, 0};
  float m_Intensity = 1;
  float m_Smooth = 0.01f;
  Vanto::Vector2 m_uvPos{0, 0};
};

}  // namespace Kordo
