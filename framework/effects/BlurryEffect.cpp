/*
 * Sets the shader properties and draws the passes of two camera effects, a blur and a textured
 * overlay. The base class's image step calls RenderEffect only once it has a material and has
 * written the clock to it, so the code here needs no null check on the material. Both types are
 * registered by name, and their Fields methods visit the base fields before their own.
 */
#include "framework/effects/BlurryEffect.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/render/EffectPrograms.h"
#include "engine/render/RenderSystem.h"

namespace Kordo {
namespace {

Vanto::RegisterComponent<BlurryEffect> registerBlurry("BlurryEffect");
Vanto::RegisterComponent<SprayEffect> registerSpray("SprayEffect");

}  // namespace

void BlurryEffect::Fields(Vanto::FieldVisitor& v) {
  KDShaderEffect::Fields(v);
  v("Amount", Amount);
  v("FastFilter", FastFilter);
}

void BlurryEffect::RenderEffect(Vanto::Material& m, Vanto::RenderTexture* src, Vanto::RenderTexture* dst) {
  // A divisor of 0 or less from content would divide by zero.
  int filter = std::max(1, FastFilter);
  m.SetFloat("_Amount", Amount);
  // Integer division drops the remainder: a 1125 pixel side with divisor 2 gives 562.
  m.SetVector("_ScreenResolution", {float(Vanto::Screen::Width() / filter), float(Vanto::Screen::Height() / filter), 0, 0});
  if (filter > 1) {
    // Borrowed from a pool, so it must be released, and only after the second blit has read it.
    Vanto::RenderTexture* small = Vanto::RenderTexture::GetTemporary(src->Width() / filter, src->Height() / filter);
    Vanto::EffectGraphics::Blit(src, small, &m);
    // Filtered, so every frame stretches alike: a plain blit scales as the pooled texture
    // happened to be drawn last.
    Vanto::EffectGraphics::BlitFiltered(small, dst);
    Vanto::RenderTexture::ReleaseTemporary(small);
  } else {
    Vanto::EffectGraphics::Blit(src, dst, &m);
  }
}

void SprayEffect::Start() {
  KDShaderEffect::Start();
  Texture2 = Vanto::Resources::Load<Vanto::Texture>(kTexturePath);
}

void SprayEffect::Fields(Vanto::FieldVisitor& v) {
  KDShaderEffect::Fields(v);
  v("Bullet_1", Bullet_1);
  v("Bullet_2", Bullet_2);
  v("Bullet_3", Bullet_3);
  v("Bullet_4", Bullet_4);
}

void SprayEffect::RenderEffect(Vanto::Material& m, Vanto::RenderTexture* src, Vanto::RenderTexture* dst) {
  // Pointers rather than copies, so the clamp below writes back to the fields: a strength of 1.4
  // becomes 1 and stays 1.
  float* bullets[] = {&Bullet_1, &Bullet_2, &Bullet_3, &Bullet_4};
  static constexpr const char* names[] = {"_Bullet_1", "_Bullet_2", "_Bullet_3", "_Bullet_4"};
  for (int i = 0; i < 4; ++i) {
    *bullets[i] = std::clamp(*bullets[i], 0.0f, 1.0f);
    m.SetFloat(names[i], *bullets[i]);
  }
  m.SetTexture("_MainTex2", Texture2);
  Vanto::EffectGraphics::Blit(src, dst, &m);
}

}  // namespace Kordo
