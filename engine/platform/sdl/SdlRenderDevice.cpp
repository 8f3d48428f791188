#include "engine/platform/sdl/SdlRenderDevice.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Platform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace Vanto {
namespace {

struct TargetHandle {
  SDL_Texture* texture;
  const void* owner;
};

Uint8 Byte(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, bool owns, SDL_Surface* surface)
    : renderer_(renderer), owns_(owns), surface_(surface), text_(std::make_unique<SdlText>(renderer)) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  name_ = std::string("SDL ") + (info.name ? info.name : "renderer");
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderDevice::~SdlRenderDevice() {
  *alive_ = false;
  text_.reset();
  for (auto& [k, t] : textures_) SDL_DestroyTexture(t);
  if (owns_) {
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
}

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::CreateOffscreen(int width, int height) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!r) {
    Debug::LogError(std::string("The offscreen renderer could not be created: ") + SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::make_unique<SdlRenderDevice>(r, true, surface);
}

bool SdlRenderDevice::InstallOffscreen(App& app) {
  auto* rs = app.GetSystem<RenderSystem>();
  if (!rs) return false;
  const DeviceInfo& d = app.GetPlatform().Device();
  auto dev = CreateOffscreen(d.screenWidth, d.screenHeight);
  if (!dev) return false;
  rs->SetDevice(std::move(dev));
  return true;
}

SDL_Texture* SdlRenderDevice::TextureFor(Texture& texture, Variant variant, float scale, float* actualScale) {
  float actual = 1;
  const PixelImage& img = texture.PixelsForScale(scale, &actual);
  if (actualScale) *actualScale = actual;
  auto key = std::make_tuple(texture.Id(), int(variant), img.width);
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  const std::vector<std::uint8_t>* pixels = &img.rgba;
  std::vector<std::uint8_t> changed;
  if (variant != Plain) {
    changed = img.rgba;
    for (std::size_t i = 0; i + 3 < changed.size(); i += 4) {
      if (variant == Grey) {
        auto l = Uint8(std::lround(0.299f * changed[i] + 0.587f * changed[i + 1] + 0.114f * changed[i + 2]));
        changed[i] = changed[i + 1] = changed[i + 2] = l;
      } else {
        changed[i] = changed[i + 1] = changed[i + 2] = 255;
      }
    }
    pixels = &changed;
  }
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
  if (!t) {
    Debug::LogError("Texture \"" + texture.Path() + "\" could not be uploaded: " + SDL_GetError());
  } else {
    SDL_UpdateTexture(t, nullptr, pixels->data(), img.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  textures_[key] = t;
  return t;
}

SDL_Texture* SdlRenderDevice::TargetFor(RenderTexture* rt) {
  if (!rt) return nullptr;
  auto* h = static_cast<TargetHandle*>(rt->backendHandle.get());
  if (h && h->owner == this) return h->texture;
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, rt->Width(), rt->Height());
  if (!t) {
    Debug::LogError(std::string("A render texture could not be created: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  std::weak_ptr<bool> alive = alive_;
  rt->backendHandle = std::shared_ptr<void>(new TargetHandle{t, this}, [alive](void* p) {
    auto* handle = static_cast<TargetHandle*>(p);
    // After the device is gone its renderer has destroyed the texture already.
    if (auto a = alive.lock(); a && *a) SDL_DestroyTexture(handle->texture);
    delete handle;
  });
  return t;
}

void SdlRenderDevice::ApplyTarget(RenderTexture* rt) {
  SDL_SetRenderTarget(renderer_, rt ? TargetFor(rt) : nullptr);
}

void SdlRenderDevice::BeginFrame(int, int) {
  current_ = nullptr;
  ApplyTarget(nullptr);
}

void SdlRenderDevice::SetTarget(RenderTexture* target) {
  current_ = target;
  ApplyTarget(target);
}

void SdlRenderDevice::Clear(Color c) {
  SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
  SDL_RenderClear(renderer_);
}

void SdlRenderDevice::Draw(const DrawQuad& q) {
  if (!q.texture || q.source.width <= 0 || q.source.height <= 0) return;
  float scale = q.dest.width / q.source.width;
  bool grey = q.material && q.material->DrawsGrey();
  float actual = 1;
  SDL_Texture* t = TextureFor(*q.texture, grey ? Grey : Plain, scale, &actual);
  if (!t) return;
  SDL_Rect src{int(std::lround(q.source.x * actual)), int(std::lround(q.source.y * actual)),
               std::max(1, int(std::lround(q.source.width * actual))), std::max(1, int(std::lround(q.source.height * actual)))};
  SDL_FRect dst{q.dest.x, q.dest.y, q.dest.width, q.dest.height};
  SDL_FPoint center{q.center.x, q.center.y};
  auto flip = SDL_RendererFlip((q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0));
  if (q.material && q.material->DrawsOutline()) {
    float actualS = 1;
    if (SDL_Texture* s = TextureFor(*q.texture, Silhouette, scale, &actualS)) {
      Color oc = q.material->GetColor("_OutLineColor", Color::Black());
      float spread = std::max(1.0f, q.material->GetFloat("_OutLineSpread", 0.007f) * q.dest.width);
      SDL_SetTextureColorMod(s, Byte(oc.r), Byte(oc.g), Byte(oc.b));
      SDL_SetTextureAlphaMod(s, Byte(oc.a * q.color.a));
      static const float dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071f, 0.7071f}, {-0.7071f, 0.7071f}, {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
      for (auto& d : dirs) {
        SDL_FRect o{dst.x + d[0] * spread, dst.y + d[1] * spread, dst.w, dst.h};
        SDL_RenderCopyExF(renderer_, s, &src, &o, double(q.angle), &center, flip);
      }
    }
  }
  SDL_SetTextureColorMod(t, Byte(q.color.r), Byte(q.color.g), Byte(q.color.b));
  SDL_SetTextureAlphaMod(t, Byte(q.color.a));
  SDL_RenderCopyExF(renderer_, t, &src, &dst, double(q.angle), &center, flip);
}

void SdlRenderDevice::DrawText(const TextDraw& t) {
  int maxWidth = t.style.wrap ? int(std::floor(t.box.width)) : 0;
  const SdlText::Block* b = text_->Get(t.text, t.style, maxWidth);
  if (!b) return;
  int h = int(t.style.alignment) % 3, v = int(t.style.alignment) / 3;
  SDL_FRect dst{t.box.x + (t.box.width - float(b->width)) * float(h) / 2, t.box.y + (t.box.height - float(b->height)) * float(v) / 2,
                float(b->width), float(b->height)};
  dst.x = std::round(dst.x);
  dst.y = std::round(dst.y);
  SDL_SetTextureColorMod(b->texture, Byte(t.color.r), Byte(t.color.g), Byte(t.color.b));
  SDL_SetTextureAlphaMod(b->texture, Byte(t.color.a));
  SDL_RenderCopyF(renderer_, b->texture, nullptr, &dst);
}

Vector2 SdlRenderDevice::MeasureText(const std::string& text, const TextStyle& style, float maxWidth) {
  return text_->Measure(text, style, style.wrap ? int(maxWidth) : 0);
}

void SdlRenderDevice::Blit(RenderTexture* src, RenderTexture* dst, const Material*, int) {
  // The effect programs are not built yet: every pass copies.
  SDL_Texture* s = TargetFor(src);
  if (!s) return;
  ApplyTarget(dst);
  SDL_SetTextureBlendMode(s, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(s, 255, 255, 255);
  SDL_SetTextureAlphaMod(s, 255);
  SDL_RenderCopy(renderer_, s, nullptr, nullptr);
  SDL_SetTextureBlendMode(s, SDL_BLENDMODE_BLEND);
  ApplyTarget(current_);
}

std::optional<PixelImage> SdlRenderDevice::ReadPixels(RenderTexture* target) {
  if (target && !TargetFor(target)) return std::nullopt;
  ApplyTarget(target);
  int w = 0, h = 0;
  if (target) {
    w = target->Width();
    h = target->Height();
  } else {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  }
  PixelImage img(w, h);
  int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4);
  ApplyTarget(current_);
  if (rc != 0) {
    Debug::LogError(std::string("Reading pixels failed: ") + SDL_GetError());
    return std::nullopt;
  }
  return img;
}

void SdlRenderDevice::EndFrame() {
  ApplyTarget(nullptr);
  SDL_RenderPresent(renderer_);
  text_->EndFrame();
}

}  // namespace Vanto
