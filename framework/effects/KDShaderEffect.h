// The common part of the shader-driven camera effects (BlurryEffect, SprayEffect): the shader
// found by name before the first frame, the material made from it on first use and dropped
// when the component is disabled, and the clock "_TimeX" that runs while the effect renders.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace Kordo {

class KDShaderEffect : public Vanto::Component {
public:
  void Start() override;
  void OnDisable() override;
  bool HasImageStep() const override { return true; }
  void OnRenderImage(Vanto::RenderTexture* src, Vanto::RenderTexture* dst) override;
  void Fields(Vanto::FieldVisitor& v) override;

  // The material, made from SCShader on first use (null without a shader).
  Vanto::Material* material();

  std::shared_ptr<Vanto::Shader> SCShader;
  float TimeX = 1;
  std::shared_ptr<Vanto::Material> SCMaterial;

protected:
  explicit KDShaderEffect(std::string shaderName) : shaderName_(std::move(shaderName)) {}
  // The effect's own properties and passes, after the clock was written.
  virtual void RenderEffect(Vanto::Material& m, Vanto::RenderTexture* src, Vanto::RenderTexture* dst) = 0;

private:
  std::string shaderName_;
};

}  // namespace Kordo
