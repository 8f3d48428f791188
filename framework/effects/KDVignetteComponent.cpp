/*
 * Draws a vignette whose centre is a world point projected through the camera on the same object.
 * Start fetches the camera and builds the material; each image step then projects the point anew
 * and writes all settings before the blit. If the camera or shader is not there, the picture is
 * copied through unchanged.
 */
#include "framework/effects/KDVignetteComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/render/EffectPrograms.h"
#include "engine/render/RenderSystem.h"

namespace Kordo {
namespace {

Vanto::RegisterComponent<KDVignetteComponent> registerVignette("KDVignetteComponent");

}  // namespace

void KDVignetteComponent::Intensity(float value) {
  if (std::isnan(value)) return;  // no order to clamp by; keep the last good value
  m_Intensity = std::clamp(value, kMinIntensity, kMaxIntensity);
}

void KDVignetteComponent::Start() {
  m_Camera = GetComponent<Vanto::Camera>();
  // The material is made even if the shader is not found, so the image step checks the shader as
  // well as the material.
  m_Material = std::make_shared<Vanto::Material>(Vanto::Shader::Find("Hidden/KDVignetteShader"));
}

void KDVignetteComponent::OnRenderImage(Vanto::RenderTexture* src, Vanto::RenderTexture* dst) {
  Vanto::Camera* cam = m_Camera.Get();
  if (!cam || !m_Material || !m_Material->GetShader()) {
    Vanto::Graphics::Blit(src, dst);
    return;
  }
  Vanto::Vector3 screen = cam->WorldToScreenPoint(Vanto::Vector3(m_CenterPos));
  // Pixels become fractions of the source image: x 480 in a source 1920 wide gives 0.25.
  m_uvPos = {screen.x / float(src->Width()), screen.y / float(src->Height())};
  m_Material->SetColor("_Vignette_Color", m_Color);
  m_Material->SetVector("_Vignette_Center", {m_uvPos.x, m_uvPos.y, 0, 0});
  m_Material->SetVector("_Vignette_Settings", {m_Intensity, m_Smooth, 0, 0});
  Vanto::EffectGraphics::Blit(src, dst, m_Material.get(), 0);
}

void KDVignetteComponent::Fields(Vanto::FieldVisitor& v) {
  v("m_Color", m_Color);
  v("m_CenterPos", m_CenterPos);
  v("m_Intensity", m_Intensity);
  v("m_Smooth", m_Smooth);
}

}  // namespace Kordo
