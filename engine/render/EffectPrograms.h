// The draw programs of the image-effect shaders and the blit that runs them.
//
// "Kordo/BlurryEffect" reads "_Amount" (spread of the taps in texels of "_ScreenResolution"),
// "_ScreenResolution" and "_TimeX" (the spread breathes slowly with it): the source is halved
// down to half the destination's size, averaged over five offset copies along x, then along
// y, and stretched into the destination.
// "SprayEffect" reads "_MainTex2" (the overlay texture), "_Bullet_1" to "_Bullet_4" (the
// strengths of four overlay layers, 0 to 1) and "_TimeX": each layer tiles the texture at its
// own scale and mirroring over the source and drifts with the clock.
// "Hidden/KDVignetteShader" reads "_Vignette_Color", "_Vignette_Center" (x, y in 0..1 from the
// bottom-left) and "_Vignette_Settings" (intensity, smoothness): outside a circle around the
// centre the image fades into the colour; the circle's radius is (1.5 - intensity) image
// heights and the fade takes `smoothness` image heights.
#pragma once

#include <memory>
#include <string_view>

namespace Vanto {

class EffectCanvas;
class Material;
class RenderTexture;
class Shader;

class EffectProgram {
public:
  virtual ~EffectProgram() = default;
  // Draws src into dst (null: the screen) with the material's properties.
  virtual void Run(EffectCanvas& canvas, RenderTexture* src, RenderTexture* dst, const Material& material, int pass) const = 0;

  // The program of an effect shader, or null for every other shader.
  static const EffectProgram* For(const Shader* shader);
};

class EffectGraphics {
public:
  // Like Graphics::Blit, but an effect material runs its program where the device has a
  // canvas; everything else goes to Graphics::Blit.
  static void Blit(RenderTexture* src, RenderTexture* dst, const Material* material = nullptr, int pass = -1);
  // All of src stretched over dst with linear filtering where the device has a canvas (a plain
  // blit scales as the texture was last drawn); elsewhere Graphics::Blit.
  static void BlitFiltered(RenderTexture* src, RenderTexture* dst);
  // Whether full-screen image effects can run: there is a render system to run them.
  static bool Supported();
};

}  // namespace Vanto
