// Camera effects on the shader programs: a blur that can run on a down-sampled image
// (BlurryEffect) and a spray overlay of four animatable layers (SprayEffect).
#pragma once

#include "framework/effects/KDShaderEffect.h"
#include "engine/render/Texture.h"

namespace Kordo {

class BlurryEffect : public KDShaderEffect {
public:
  BlurryEffect() : KDShaderEffect("Kordo/BlurryEffect") {}
  void Fields(Vanto::FieldVisitor& v) override;

  float Amount = 2;
  // The down-sampling divisor; values below 1 count as 1.
  int FastFilter = 2;

protected:
  void RenderEffect(Vanto::Material& m, Vanto::RenderTexture* src, Vanto::RenderTexture* dst) override;
};

class SprayEffect : public KDShaderEffect {
public:
  SprayEffect() : KDShaderEffect("SprayEffect") {}
  void Start() override;
  void Fields(Vanto::FieldVisitor& v) override;

  // The overlay texture.
  static constexpr const char* kTexturePath = "Textures/Spray";

  // Layer strengths, 0 to 1 (clamped, and kept clamped, when the effect renders).
  float Bullet_1 = 0;
  float Bullet_2 = 0;
  float Bullet_3 = 0;
  float Bullet_4 = 1;
  std::shared_ptr<Vanto::Texture> Texture2;

protected:
  void RenderEffect(Vanto::Material& m, Vanto::RenderTexture* src, Vanto::RenderTexture* dst) override;
};

}  // namespace Kordo
