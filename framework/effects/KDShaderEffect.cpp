/*
 * Runs the frame step shared by the shader effects: it advances the clock, writes it to the
 * material and lets the derived class draw. Without a shader the picture is copied through. A
 * material built again after a disable starts fresh, so derived classes must set their properties
 * on every render.
 */
#include "framework/effects/KDShaderEffect.h"

#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/render/EffectPrograms.h"
#include "engine/render/RenderSystem.h"

namespace Kordo {

void KDShaderEffect::Start() {
  SCShader = Vanto::Shader::Find(shaderName_);
  if (!Vanto::EffectGraphics::Supported()) Enabled(false);
}

void KDShaderEffect::OnDisable() { SCMaterial.reset(); }

Vanto::Material* KDShaderEffect::material() {
  if (!SCMaterial && SCShader) {
    SCMaterial = std::make_shared<Vanto::Material>(SCShader);
    SCMaterial->Name(shaderName_ + " (effect)");
  }
  return SCMaterial.get();
}

void KDShaderEffect::OnRenderImage(Vanto::RenderTexture* src, Vanto::RenderTexture* dst) {
  Vanto::Material* m = SCShader ? material() : nullptr;
  if (!m) {
    Vanto::Graphics::Blit(src, dst);
    return;
  }
  TimeX += Vanto::Time::DeltaTime();
  // Restarts at 0 rather than at the remainder, so 100.5 becomes 0, not 0.5.
  if (TimeX > 100) TimeX = 0;
  m->SetFloat("_TimeX", TimeX);
  RenderEffect(*m, src, dst);
}

void KDShaderEffect::Fields(Vanto::FieldVisitor& v) { v("TimeX", TimeX); }

}  // namespace Kordo
