// The effect canvas on SDL_Renderer, an addition beside SdlRenderDevice that uses only its
// public surface: a render texture's SDL texture is what the device makes the render target
// when asked to draw into it; texture quads go through the device's own Draw. Leaves the device
// drawing into the last target it used, as SdlRenderDevice::Blit does.
#include <SDL.h>

#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/EffectCanvas.h"

namespace Vanto {
namespace {

Uint8 Byte(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

class SdlEffectCanvas : public EffectCanvas {
public:
  explicit SdlEffectCanvas(SdlRenderDevice& device) : device_(device), renderer_(device.Sdl()) {}

  void DrawTarget(RenderTexture* src, RenderTexture* dst, Rect rect, Color tint, EffectBlend blend) override {
    if (!src || src == dst) return;
    device_.SetTarget(src);
    SDL_Texture* s = SDL_GetRenderTarget(renderer_);
    device_.SetTarget(dst);
    if (!s) return;
    SDL_SetTextureScaleMode(s, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(s, blend == EffectBlend::Replace ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(s, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(s, Byte(tint.a));
    SDL_FRect r{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderCopyF(renderer_, s, nullptr, &r);
    if (device_.Capturing()) {
      SdlRenderDevice::PlainStep step;
      step.kind = SdlRenderDevice::PlainStep::Copy;
      step.texture = s;
      step.hasSource = false;
      step.dest = r;
      step.colour = {Byte(tint.r), Byte(tint.g), Byte(tint.b), Byte(tint.a)};
      step.blend = blend == EffectBlend::Replace ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
      device_.Note(std::move(step));
    }
    SDL_SetTextureBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(s, 255, 255, 255);
    SDL_SetTextureAlphaMod(s, 255);
  }

  void DrawTexture(Texture& texture, Rect source, RenderTexture* dst, Rect rect, Color tint, bool flipX, bool flipY) override {
    device_.SetTarget(dst);
    DrawQuad q;
    q.texture = &texture;
    q.source = source;
    q.dest = rect;
    q.center = {rect.width / 2, rect.height / 2};
    q.flipX = flipX;
    q.flipY = flipY;
    q.color = tint;
    device_.Draw(q);
  }

  void DrawTriangles(RenderTexture* dst, const std::vector<EffectVertex>& vertices, const std::vector<int>& indices) override {
    if (vertices.empty() || indices.empty()) return;
    device_.SetTarget(dst);
    std::vector<SDL_Vertex> v;
    v.reserve(vertices.size());
    for (const EffectVertex& e : vertices)
      v.push_back({{e.position.x, e.position.y}, {Byte(e.color.r), Byte(e.color.g), Byte(e.color.b), Byte(e.color.a)}, {0, 0}});
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, v.data(), int(v.size()), indices.data(), int(indices.size()));
    if (device_.Capturing()) {
      SdlRenderDevice::PlainStep step;
      step.kind = SdlRenderDevice::PlainStep::Geometry;
      step.vertices = std::move(v);
      step.indices = indices;
      device_.Note(std::move(step));
    }
  }

  bool OffersPixels() override { return Software(); }

  bool ReadPixels(RenderTexture* src, std::uint8_t* out) override {
    SDL_Texture* t = Software() ? TextureOf(src) : nullptr;
    return t && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out, src->Width() * 4) == 0;
  }

  bool WritePixels(RenderTexture* dst, const std::uint8_t* in) override {
    SDL_Texture* t = Software() ? TextureOf(dst) : nullptr;
    return t && SDL_UpdateTexture(t, nullptr, in, dst->Width() * 4) == 0;
  }

private:
  // Whether the renderer draws into memory, where reading and writing pixels is a copy.
  bool Software() {
    if (software_ < 0) {
      SDL_RendererInfo info{};
      software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) ? 1 : 0;
    }
    return software_ == 1;
  }
  // The render texture's SDL texture, made the renderer's target; null for the screen.
  SDL_Texture* TextureOf(RenderTexture* rt) {
    if (!rt) return nullptr;
    device_.SetTarget(rt);
    return SDL_GetRenderTarget(renderer_);
  }

  SdlRenderDevice& device_;
  SDL_Renderer* renderer_;
  int software_ = -1;
};

struct Registration {
  Registration() {
    EffectCanvas::RegisterFactory([](RenderDevice& device) -> std::unique_ptr<EffectCanvas> {
      auto* sdl = dynamic_cast<SdlRenderDevice*>(&device);
      return sdl ? std::make_unique<SdlEffectCanvas>(*sdl) : nullptr;
    });
  }
} registration;

}  // namespace
}  // namespace Vanto
