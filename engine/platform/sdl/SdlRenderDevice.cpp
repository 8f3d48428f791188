#include "engine/platform/sdl/SdlRenderDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <climits>
#include <cstring>
#include <utility>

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

// kOpaque: every texel opaque, colours vary.
enum BlockKind : std::uint8_t { kMixed, kTransparent, kFlat, kOpaque };

Uint8 Byte(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Over a block of texels: the OR of all (clear when its alpha is 0), the AND (opaque when its
// alpha is 255) and the OR of their differences from the first (one colour when 0).
struct BlockBits {
  std::uint32_t any = 0, all = ~0u, diff = 0;
};

// Branch-free over `rows` rows of `cols` texels. An inner block's rows are nine texels: two
// groups of four in vector registers (SSE2 or NEON through the compiler's vector types) and
// one more.
using Texels4 = std::uint32_t __attribute__((vector_size(16)));

BlockBits ScanBlock(const std::uint8_t* at, std::size_t stride, int rows, int cols, std::uint32_t first) {
  BlockBits b;
  if (cols == 9) {
    const Texels4 f = {first, first, first, first};
    Texels4 any = {0, 0, 0, 0}, all = ~any, diff = any;
    for (int y = 0; y < rows; ++y, at += stride) {
      Texels4 p, q;
      std::memcpy(&p, at, 16);
      std::memcpy(&q, at + 16, 16);
      any |= p | q;
      all &= p & q;
      diff |= (p ^ f) | (q ^ f);
      std::uint32_t c;
      std::memcpy(&c, at + 32, 4);
      b.any |= c;
      b.all &= c;
      b.diff |= c ^ first;
    }
    for (int k = 0; k < 4; ++k) {
      b.any |= any[k];
      b.all &= all[k];
      b.diff |= diff[k];
    }
    return b;
  }
  for (int y = 0; y < rows; ++y, at += stride)
    for (int x = 0; x < cols; ++x) {
      std::uint32_t c;
      std::memcpy(&c, at + std::size_t(x) * 4, 4);
      b.any |= c;
      b.all &= c;
      b.diff |= c ^ first;
    }
  return b;
}

// Interpolates two RGBA pixels by f/256 (f < 256), two channels at a time.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, unsigned f) {
  const std::uint32_t m = 0x00ff00ff;
  std::uint32_t rb = (((a & m) * (256 - f) + (b & m) * f) >> 8) & m;
  std::uint32_t ga = ((((a >> 8) & m) * (256 - f) + ((b >> 8) & m) * f) >> 8) & m;
  return rb | ga << 8;
}

// Puts one RGBA pixel (alpha not premultiplied) over the target pixel, after modulating it.
// Unmodulated pixels blend with the arithmetic of SDL's own software blend, to the bit, so a
// picture is the same whether it was drawn here or by SDL (into a render texture, say):
// each channel is (s * a >> 8) + (d * (255 - a) >> 8), alpha taking s = 255.
struct PixelBlend {
  unsigned mr, mg, mb, ma;
  bool modulate;
  explicit PixelBlend(Color mod)
      : mr(Byte(mod.r)), mg(Byte(mod.g)), mb(Byte(mod.b)), ma(Byte(mod.a)), modulate((mr & mg & mb & ma) != 255) {}
  void operator()(std::uint8_t* d, std::uint32_t v) const {
    if (modulate)
      v = (v & 0xff) * mr / 255 | ((v >> 8 & 0xff) * mg / 255) << 8 | ((v >> 16 & 0xff) * mb / 255) << 16 | ((v >> 24) * ma / 255) << 24;
    std::uint32_t a = v >> 24;
    if (a == 0) return;
    if (a == 255) {
      std::memcpy(d, &v, 4);
      return;
    }
    std::uint32_t old;
    std::memcpy(&old, d, 4);
    if (!modulate) {
      const std::uint32_t ia = 255 - a;
      std::uint32_t rb = ((((v & 0x00ff00ff) * a) >> 8) & 0x00ff00ff) + ((((old & 0x00ff00ff) * ia) >> 8) & 0x00ff00ff);
      std::uint32_t g = (((v >> 8 & 0xff) * a) >> 8) + (((old >> 8 & 0xff) * ia) >> 8);
      std::uint32_t outA = ((255 * a) >> 8) + (((old >> 24) * ia) >> 8);
      std::uint32_t result = rb | g << 8 | outA << 24;
      std::memcpy(d, &result, 4);
      return;
    }
    std::uint32_t w = a + (a >> 7), iw = 256 - w;
    std::uint32_t rb = (((v & 0x00ff00ff) * w + (old & 0x00ff00ff) * iw) >> 8) & 0x00ff00ff;
    std::uint32_t g = (((v >> 8 & 0xff) * w + (old >> 8 & 0xff) * iw) >> 8) & 0xff;
    std::uint32_t outA = a + (((old >> 24) * iw) >> 8);
    std::uint32_t result = rb | g << 8 | outA << 24;
    std::memcpy(d, &result, 4);
  }
};

}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, bool owns, SDL_Surface* surface, LargeBlock pixels)
    : renderer_(renderer), owns_(owns), surface_(surface), surfacePixels_(std::move(pixels)), text_(std::make_unique<SdlText>(renderer)) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  name_ = std::string("SDL ") + (info.name ? info.name : "renderer");
  software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  SDL_AddEventWatch(&SdlRenderDevice::WatchEvents, exposed_.get());
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

int SdlRenderDevice::WatchEvents(void* exposed, SDL_Event* e) {
  // A window shown again, resized or whose renderer lost its textures must be drawn anew.
  if ((e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_EXPOSED || e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                      e->window.event == SDL_WINDOWEVENT_SHOWN || e->window.event == SDL_WINDOWEVENT_RESTORED)) ||
      e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET)
    *static_cast<bool*>(exposed) = true;
  return 0;
}

SdlRenderDevice::~SdlRenderDevice() {
  SDL_DelEventWatch(&SdlRenderDevice::WatchEvents, exposed_.get());
  *alive_ = false;
  text_.reset();
  for (auto& [k, u] : textures_)
    if (u.texture) SDL_DestroyTexture(u.texture);
  if (owns_) {
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
}

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::CreateOffscreen(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // The frame's memory comes in huge pages where it can: each frame is written whole, and a
  // start would otherwise take a page fault for every 4 KiB of it.
  LargeBlock pixels(std::size_t(width) * std::size_t(height) * 4);
  SDL_Surface* surface = !pixels.empty() && width <= INT_MAX / 4
                             ? SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32)
                             : SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface && !(surface->flags & SDL_PREALLOC)) pixels = LargeBlock();
  SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!r) {
    Debug::LogError(std::string("The offscreen renderer could not be created: ") + SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::make_unique<SdlRenderDevice>(r, true, surface, std::move(pixels));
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

SdlRenderDevice::Uploaded* SdlRenderDevice::TextureFor(Texture& texture, Variant variant, float scale, float* actualScale,
                                                       const std::uint8_t** pixelsOut, int* pixelWidth, Uploaded** entry) {
  float actual = 1;
  const PixelImage& img = texture.PixelsForScale(scale, &actual);
  if (actualScale) *actualScale = actual;
  if (pixelWidth) *pixelWidth = img.width;
  auto key = std::make_tuple(texture.Id(), int(variant), img.width);
  auto it = textures_.find(key);
  if (it == textures_.end()) {
    Uploaded u;
    if (variant != Plain) {
      u.pixels.assign(img.rgba.begin(), img.rgba.end());
      for (std::size_t i = 0; i + 3 < u.pixels.size(); i += 4) {
        if (variant == Grey) {
          auto l = Uint8(std::lround(0.299f * u.pixels[i] + 0.587f * u.pixels[i + 1] + 0.114f * u.pixels[i + 2]));
          u.pixels[i] = u.pixels[i + 1] = u.pixels[i + 2] = l;
        } else {
          u.pixels[i] = u.pixels[i + 1] = u.pixels[i + 2] = 255;
        }
      }
    }
    u.width = img.width;
    u.height = img.height;
    u.path = texture.Path();
    // Offscreen, most copies are done here from the pixels; the device texture (a second copy
    // of them) is made when a draw first needs SDL.
    if (!Offscreen()) DeviceTexture(u, variant == Plain ? img.rgba.data() : u.pixels.data());
    if (software_) {
      const std::uint8_t* px = variant == Plain ? img.rgba.data() : u.pixels.data();
      int bw = (img.width + 7) / 8, bh = (img.height + 7) / 8;
      u.blocksWide = bw;
      u.blockKind.assign(std::size_t(bw) * std::size_t(bh), kMixed);
      u.blockColour.assign(u.blockKind.size(), 0);
      const std::size_t stride = std::size_t(img.width) * 4;
      for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
          const std::uint8_t* at = px + std::size_t(by * 8) * stride + std::size_t(bx * 8) * 4;
          std::uint32_t first;
          std::memcpy(&first, at, 4);
          // The block and the texels a filtered copy reads beside it (9 x 9, fewer at the edges).
          const int rows = std::min(img.height - 1, by * 8 + 8) - by * 8 + 1, cols = std::min(img.width - 1, bx * 8 + 8) - bx * 8 + 1;
          const BlockBits bits = ScanBlock(at, stride, rows, cols, first);
          const bool transparent = (bits.any >> 24) == 0, opaque = (bits.all >> 24) == 255, flat = bits.diff == 0;
          std::size_t i = std::size_t(by) * std::size_t(bw) + std::size_t(bx);
          u.blockKind[i] = transparent ? kTransparent : flat ? kFlat : opaque ? kOpaque : kMixed;
          u.blockColour[i] = first;
        }
    } else {
      u.pixels = {};  // only the software path reads pixels back
    }
    it = textures_.emplace(key, std::move(u)).first;
  }
  if (entry) *entry = &it->second;
  if (pixelsOut) *pixelsOut = variant == Plain ? img.rgba.data() : it->second.pixels.empty() ? nullptr : it->second.pixels.data();
  return &it->second;
}

SDL_Texture* SdlRenderDevice::DeviceTexture(Uploaded& u, const std::uint8_t* pixels) {
  if (u.texture || u.uploadFailed || !pixels) return u.texture;
  u.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, u.width, u.height);
  if (!u.texture) {
    u.uploadFailed = true;
    Debug::LogError("Texture \"" + u.path + "\" could not be uploaded: " + SDL_GetError());
    return nullptr;
  }
  SDL_UpdateTexture(u.texture, nullptr, pixels, u.width * 4);
  SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(u.texture, SDL_ScaleModeLinear);
  return u.texture;
}

bool SdlRenderDevice::CopyExOnSurface(const std::uint8_t* pixels, int pixelWidth, const Uploaded* entry, const SDL_Rect& src, const SDL_FRect& dst,
                                      SDL_FPoint center, float angle, bool flipX, bool flipY, Color mod) {
  // Only onto the offscreen surface itself, 1:1, unclipped and unscaled.
  if (dst.w != float(src.w) || dst.h != float(src.h) || src.w < 2 || src.h < 2 || !pixels || !SurfaceDirect()) return false;
  // Earlier draws are still queued in the renderer.
  SDL_RenderFlush(renderer_);

  // Whole-pixel positions, as the renderer's own copy places them. Texel coordinates (texel
  // centres at integers) of a target pixel centre (px, py):
  //   tx = ax + bx * px + cx * py,  ty = ay + by * px + cy * py.
  // A pixel is drawn where its 2 x 2 neighbourhood lies inside the source, as SDL's filtered
  // rotation does.
  double rad = double(angle) * 3.14159265358979323846 / 180.0, c = std::cos(rad), s = std::sin(rad);
  double px0 = double(int(dst.x)) + center.x, py0 = double(int(dst.y)) + center.y;
  double bx = c, cx = s, by = -s, cy = c;
  double ax = -(px0 - 0.5) * c - (py0 - 0.5) * s + center.x - 0.5;
  double ay = (px0 - 0.5) * s - (py0 - 0.5) * c + center.y - 0.5;
  const double w1 = src.w - 1, h1 = src.h - 1;
  if (flipX) ax = w1 - ax, bx = -bx, cx = -cx;
  if (flipY) ay = h1 - ay, by = -by, cy = -cy;

  // The rotated rectangle's bounding box on the surface.
  double xs[4], ys[4];
  const double corners[4][2] = {{0, 0}, {double(dst.w), 0}, {0, double(dst.h)}, {double(dst.w), double(dst.h)}};
  for (int i = 0; i < 4; ++i) {
    double lx = corners[i][0] - center.x, ly = corners[i][1] - center.y;
    xs[i] = px0 + lx * c - ly * s;
    ys[i] = py0 + lx * s + ly * c;
  }
  int x0 = std::max(0, int(std::floor(*std::min_element(xs, xs + 4)))), x1 = std::min(surface_->w - 1, int(std::ceil(*std::max_element(xs, xs + 4))));
  int y0 = std::max(0, int(std::floor(*std::min_element(ys, ys + 4)))), y1 = std::min(surface_->h - 1, int(std::ceil(*std::max_element(ys, ys + 4))));
  if (x0 > x1 || y0 > y1) return true;

  const PixelBlend blend(mod);
  if (blend.ma == 0) return true;
  const std::uint8_t* blocks = entry && !entry->blockKind.empty() ? entry->blockKind.data() : nullptr;
  const std::size_t blocksWide = entry ? std::size_t(entry->blocksWide) : 0;
  const std::size_t stride = std::size_t(pixelWidth) * 4;
  const std::uint8_t* base = pixels + std::size_t(src.y) * stride + std::size_t(src.x) * 4;
  const auto fix = [](double v) { return std::int64_t(std::llround(v * 65536.0)); };
  const std::int64_t dbx = fix(bx), dby = fix(by);
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  auto* out = static_cast<std::uint8_t*>(surface_->pixels);
  for (int py = y0; py <= y1; ++py) {
    // The span of this row whose texel coordinates are inside [0, w - 1) x [0, h - 1).
    double lo = x0, hi = x1 + 1;
    const double rowX = ax + cx * py, rowY = ay + cy * py;
    auto clip = [&](double a, double b, double limit) {
      if (std::fabs(b) < 1e-12) {
        if (a < 0 || a >= limit) hi = lo - 1;
        return;
      }
      double t0 = (0 - a) / b, t1 = (limit - a) / b;
      if (t0 > t1) std::swap(t0, t1);
      lo = std::max(lo, std::floor(t0) - 1);
      hi = std::min(hi, std::ceil(t1) + 1);
    };
    clip(rowX, bx, w1);
    clip(rowY, by, h1);
    int from = std::max(x0, int(lo)), to = std::min(x1, int(hi));
    std::int64_t tx = fix(rowX + bx * from), ty = fix(rowY + by * from);
    // The inside of a row is one run: trim its ends exactly, then no pixel needs a test.
    auto inside = [&](std::int64_t x, std::int64_t y) { return x >= 0 && y >= 0 && (x >> 16) < src.w - 1 && (y >> 16) < src.h - 1; };
    for (; from <= to && !inside(tx, ty); ++from) tx += dbx, ty += dby;
    while (to >= from && !inside(tx + (to - from) * dbx, ty + (to - from) * dby)) --to;
    if (from > to) continue;
    std::uint8_t* d = out + std::size_t(py) * std::size_t(surface_->pitch) + std::size_t(from) * 4;
    for (int px = from; px <= to; ++px, tx += dbx, ty += dby, d += 4) {
      std::int64_t ix = tx >> 16, iy = ty >> 16;
      std::uint32_t v;
      std::size_t block = blocks ? std::size_t((src.y + iy) >> 3) * blocksWide + std::size_t((src.x + ix) >> 3) : 0;
      std::uint8_t kind = blocks ? blocks[block] : std::uint8_t(kMixed);
      if (kind == kTransparent) continue;
      if (kind == kFlat) {
        v = entry->blockColour[block];
      } else {
        const std::uint8_t* p0 = base + std::size_t(iy) * stride + std::size_t(ix) * 4;
        std::uint32_t c00, c01, c10, c11;
        std::memcpy(&c00, p0, 4);
        std::memcpy(&c01, p0 + 4, 4);
        std::memcpy(&c10, p0 + stride, 4);
        std::memcpy(&c11, p0 + stride + 4, 4);
        if (((c00 | c01 | c10 | c11) >> 24) == 0) continue;
        // Inside a flat area there is nothing to interpolate; else two channels per multiply:
        // R and B, G and A in 16-bit lanes.
        v = c00 == c01 && c00 == c10 && c00 == c11 ? c00 : Lerp(Lerp(c00, c01, unsigned(tx >> 8) & 0xff), Lerp(c10, c11, unsigned(tx >> 8) & 0xff), unsigned(ty >> 8) & 0xff);
      }
      blend(d, v);
    }
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  return true;
}

bool SdlRenderDevice::CopyNearOnSurface(const std::uint8_t* pixels, int pixelWidth, const Uploaded* entry, const SDL_Rect& src, const SDL_FRect& dst,
                                        Color mod) {
  if (!pixels || !SurfaceDirect()) return false;
  // Whole pixels, as the renderer's own copy places them.
  const int dx = int(dst.x), dy = int(dst.y), dw = int(dst.w), dh = int(dst.h);
  if (dw < 1 || dh < 1 || std::abs(dw - src.w) > 1 || std::abs(dh - src.h) > 1) return false;
  const PixelBlend blend(mod);
  // SDL's own 1:1 copy of a tinted picture rounds its own way: left to it.
  if (blend.modulate && dw == src.w && dh == src.h) return false;
  if (blend.ma == 0) return true;
  SDL_RenderFlush(renderer_);
  const int x0 = std::max(0, dx), x1 = std::min(surface_->w, dx + dw), y0 = std::max(0, dy), y1 = std::min(surface_->h, dy + dh);
  if (x0 >= x1 || y0 >= y1) return true;
  // The source column of each target column when the widths differ (the one extra or missing
  // column falls where the rounding puts it).
  std::vector<int> column;
  if (dw != src.w) {
    column.resize(std::size_t(x1 - x0));
    for (int x = x0; x < x1; ++x) column[std::size_t(x - x0)] = src.x + std::min(src.w - 1, int((std::int64_t(x - dx) * src.w) / dw));
  }
  const std::size_t stride = std::size_t(pixelWidth) * 4;
  const std::uint8_t* blocks = entry && !entry->blockKind.empty() ? entry->blockKind.data() : nullptr;
  const std::size_t blocksWide = entry ? std::size_t(entry->blocksWide) : 0;
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  auto* out = static_cast<std::uint8_t*>(surface_->pixels);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* row = pixels + std::size_t(src.y + std::min(src.h - 1, int((std::int64_t(y - dy) * src.h) / dh))) * stride;
    std::uint8_t* d = out + std::size_t(y) * std::size_t(surface_->pitch) + std::size_t(x0) * 4;
    if (column.empty()) {
      // 1:1: by runs of texels within one 8 x 8 block, skipping clear ones and copying opaque
      // ones whole.
      const int ty = src.y + std::min(src.h - 1, int((std::int64_t(y - dy) * src.h) / dh));
      const std::uint8_t* kinds = blocks ? blocks + std::size_t(ty >> 3) * blocksWide : nullptr;
      int tx = src.x + x0 - dx;
      const std::uint8_t* from = row + std::size_t(tx) * 4;
      // A block copied whole: opaque, or flat in an opaque colour.
      const auto whole = [&](int block) {
        const std::uint8_t kind = kinds[block];
        return kind == kOpaque || (kind == kFlat && (entry->blockColour[std::size_t(ty >> 3) * blocksWide + std::size_t(block)] >> 24) == 255);
      };
      for (int x = x0; x < x1;) {
        int run = std::min(x1 - x, 8 - (tx & 7));
        const std::uint8_t kind = kinds ? kinds[tx >> 3] : std::uint8_t(kMixed);
        if (kind == kTransparent) {
          // Nothing to draw here, nor in the clear blocks that follow.
          while (x + run < x1 && kinds[(tx + run) >> 3] == kTransparent) run += std::min(x1 - x - run, 8);
        } else if (!blend.modulate && kinds && whole(tx >> 3)) {
          // One copy for the run of whole blocks.
          while (x + run < x1 && whole((tx + run) >> 3)) run += std::min(x1 - x - run, 8);
          std::memcpy(d, from, std::size_t(run) * 4);
        } else {
          for (int k = 0; k < run; ++k) {
            std::uint32_t v;
            std::memcpy(&v, from + k * 4, 4);
            if (!blend.modulate && (v >> 24) == 255) std::memcpy(d + k * 4, &v, 4);
            else if (v >> 24) blend(d + k * 4, v);
          }
        }
        x += run, tx += run, d += std::size_t(run) * 4, from += std::size_t(run) * 4;
      }
      continue;
    }
    for (int x = x0; x < x1; ++x, d += 4) {
      std::uint32_t v;
      std::memcpy(&v, row + std::size_t(column[std::size_t(x - x0)]) * 4, 4);
      blend(d, v);
    }
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  return true;
}

bool SdlRenderDevice::CoverageOnSurface(const SdlText::Block& b, const SDL_FRect& dst, SDL_Color c) {
  if (!SurfaceDirect() || b.coverage.empty()) return false;
  if (c.a == 0) return true;
  SDL_RenderFlush(renderer_);
  const int dx = int(dst.x), dy = int(dst.y);
  const int x0 = std::max(0, dx), x1 = std::min(surface_->w, dx + b.width), y0 = std::max(0, dy), y1 = std::min(surface_->h, dy + b.height);
  if (x0 >= x1 || y0 >= y1) return true;
  // The tinted copy's pixels (colour, coverage x alpha), blended as SDL blends that copy.
  const PixelBlend blend(Color::White());
  const std::uint32_t rgb = std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16;
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  auto* out = static_cast<std::uint8_t*>(surface_->pixels);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* cov = b.coverage.data() + std::size_t(y - dy) * std::size_t(b.width) + std::size_t(x0 - dx);
    std::uint8_t* d = out + std::size_t(y) * std::size_t(surface_->pitch) + std::size_t(x0) * 4;
    for (int x = x0; x < x1; ++x, ++cov, d += 4)
      if (*cov) blend(d, rgb | std::uint32_t((unsigned(*cov) * c.a + 127) / 255) << 24);
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  return true;
}

bool SdlRenderDevice::SurfaceDirect() const {
  if (!software_ || !surface_ || current_ || surface_->format->format != SDL_PIXELFORMAT_RGBA32) return false;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  SDL_Rect vp{};
  SDL_RenderGetViewport(renderer_, &vp);
  return sx == 1 && sy == 1 && !SDL_RenderIsClipEnabled(renderer_) && vp.x == 0 && vp.y == 0 && vp.w == surface_->w && vp.h == surface_->h;
}

std::uint32_t SdlRenderDevice::BlendFormat() const {
  // Render textures and the offscreen surface are RGBA32; a window's surface is usually
  // XRGB8888, whose colour masks ARGB8888 shares.
  if (current_ || surface_) return SDL_PIXELFORMAT_RGBA32;
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  std::uint32_t f = window ? SDL_GetWindowPixelFormat(window) : std::uint32_t(SDL_PIXELFORMAT_UNKNOWN);
  if (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) return SDL_PIXELFORMAT_ARGB8888;
  if (f == SDL_PIXELFORMAT_BGR888 || f == SDL_PIXELFORMAT_ABGR8888) return SDL_PIXELFORMAT_ABGR8888;
  return SDL_PIXELFORMAT_RGBA32;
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
  // A window's frame is recorded first: one that draws exactly what the last did is not drawn
  // or presented again, so a still screen costs next to nothing. Offscreen frames always draw.
  recording_ = !surface_;
  commands_.clear();
}

void SdlRenderDevice::Play() {
  if (!recording_) return;
  recording_ = false;
  shown_.clear();
  for (const Command& c : commands_) {
    if (c.kind == Command::Clear) ClearNow(c.quad.color);
    else if (c.kind == Command::Quad) DrawNow(c.quad, c.look);
    else DrawTextNow(c.text);
  }
  commands_.clear();
}

bool SdlRenderDevice::Command::operator==(const Command& o) const {
  auto same = [](const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; };
  auto sameColour = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  if (kind != o.kind || !sameColour(quad.color, o.quad.color)) return false;
  if (kind == Clear) return true;
  if (kind == Quad)
    return textureId == o.textureId && same(quad.source, o.quad.source) && same(quad.dest, o.quad.dest) &&
           quad.center.x == o.quad.center.x && quad.center.y == o.quad.center.y && quad.angle == o.quad.angle &&
           quad.flipX == o.quad.flipX && quad.flipY == o.quad.flipY && look.grey == o.look.grey &&
           look.outline == o.look.outline && sameColour(look.outlineColour, o.look.outlineColour) &&
           look.outlineSpread == o.look.outlineSpread;
  const TextStyle &a = text.style, &b = o.text.style;
  return text.text == o.text.text && same(text.box, o.text.box) && sameColour(text.color, o.text.color) &&
         (a.font ? a.font->Id() : 0) == (b.font ? b.font->Id() : 0) && a.size == b.size && a.alignment == b.alignment &&
         a.wrap == b.wrap && a.lineSpacing == b.lineSpacing;
}

void SdlRenderDevice::SetTarget(RenderTexture* target) {
  // Render textures keep their pixels from frame to frame: drawing into one is never skipped.
  if (target) Play();
  current_ = target;
  if (!recording_) ApplyTarget(target);
}

void SdlRenderDevice::Clear(Color c) {
  if (!recording_) return ClearNow(c);
  Command cmd;
  cmd.kind = Command::Clear;
  cmd.quad.color = c;
  commands_.push_back(std::move(cmd));
}

void SdlRenderDevice::ClearNow(Color c) {
  SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
  SDL_RenderClear(renderer_);
}

SdlRenderDevice::Look SdlRenderDevice::LookOf(const Material* m) {
  Look l;
  if (!m) return l;
  l.grey = m->DrawsGrey();
  l.outline = m->DrawsOutline();
  if (l.outline) {
    l.outlineColour = m->GetColor("_OutLineColor", Color::Black());
    l.outlineSpread = m->GetFloat("_OutLineSpread", 0.007f);
  }
  return l;
}

void SdlRenderDevice::Draw(const DrawQuad& q) {
  if (!q.texture || q.source.width <= 0 || q.source.height <= 0) return;
  if (!recording_) return DrawNow(q, LookOf(q.material));
  Command c;
  c.kind = Command::Quad;
  c.quad = q;
  c.quad.material = nullptr;
  c.look = LookOf(q.material);
  c.textureId = q.texture->Id();
  commands_.push_back(std::move(c));
}

void SdlRenderDevice::DrawNow(const DrawQuad& q, const Look& look) {
  float scale = q.dest.width / q.source.width;
  bool grey = look.grey;
  float actual = 1;
  const std::uint8_t* pixels = nullptr;
  int pixelWidth = 0;
  Uploaded* entry = TextureFor(*q.texture, grey ? Grey : Plain, scale, &actual, &pixels, &pixelWidth);
  if (entry->uploadFailed) return;
  SDL_Rect src{int(std::lround(q.source.x * actual)), int(std::lround(q.source.y * actual)),
               std::max(1, int(std::lround(q.source.width * actual))), std::max(1, int(std::lround(q.source.height * actual)))};
  SDL_FRect dst{q.dest.x, q.dest.y, q.dest.width, q.dest.height};
  SDL_FPoint center{q.center.x, q.center.y};
  // A size within half a pixel of the raster's is drawn at the raster's size, about the same
  // centre: the software renderer truncates sizes (269.99998 becomes 269) and then copies
  // through a filtered stretch with temporary surfaces instead of a plain blend.
  if (std::fabs(dst.w - float(src.w)) < 0.5f && std::fabs(dst.h - float(src.h)) < 0.5f) {
    float kx = float(src.w) / dst.w, ky = float(src.h) / dst.h;
    dst.x += center.x - center.x * kx;
    dst.y += center.y - center.y * ky;
    center.x *= kx;
    center.y *= ky;
    dst.w = float(src.w);
    dst.h = float(src.h);
  }
  auto flip = SDL_RendererFlip((q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0));
  bool transformed = flip != SDL_FLIP_NONE || std::fmod(q.angle, 360.0f) != 0;
  auto copy = [&](Uploaded* from, const std::uint8_t* pixels, const SDL_FRect& to, Color mod) {
    if (transformed && CopyExOnSurface(pixels, pixelWidth, from, src, to, center, q.angle, q.flipX, q.flipY, mod)) return;
    // 1:1, or a raster within a pixel of the drawn size (an SVG rasterised for this size keeps
    // its aspect, the layout may not): nearest pixels, instead of a filtered stretch.
    if (!transformed && CopyNearOnSurface(pixels, pixelWidth, from, src, to, mod)) return;
    SDL_Texture* tex = DeviceTexture(*from, pixels);
    if (!tex) return;
    SDL_SetTextureColorMod(tex, Byte(mod.r), Byte(mod.g), Byte(mod.b));
    SDL_SetTextureAlphaMod(tex, Byte(mod.a));
    SDL_RenderCopyExF(renderer_, tex, &src, &to, double(q.angle), &center, flip);
  };
  if (look.outline) {
    float actualS = 1;
    const std::uint8_t* silhouette = nullptr;
    if (Uploaded* s = TextureFor(*q.texture, Silhouette, scale, &actualS, &silhouette); !s->uploadFailed) {
      Color oc = look.outlineColour;
      oc.a *= q.color.a;
      float spread = std::max(1.0f, look.outlineSpread * q.dest.width);
      static const float dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071f, 0.7071f}, {-0.7071f, 0.7071f}, {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
      for (auto& d : dirs) copy(s, silhouette, {dst.x + d[0] * spread, dst.y + d[1] * spread, dst.w, dst.h}, oc);
    }
  }
  // Grey applies to the tinted picture: a tint must not colour a greyed sprite again. The
  // grey raster holds the texture's luminance; the tint adds its own luminance (exact for the
  // white sprites that UI tints, close for coloured ones).
  Color mod = q.color;
  if (grey) {
    float l = 0.299f * mod.r + 0.587f * mod.g + 0.114f * mod.b;
    mod = {l, l, l, mod.a};
  }
  copy(entry, pixels, dst, mod);
}

void SdlRenderDevice::DrawText(const TextDraw& t) {
  if (!recording_) return DrawTextNow(t);
  Command c;
  c.kind = Command::Text;
  c.text = t;
  commands_.push_back(std::move(c));
}

void SdlRenderDevice::DrawTextNow(const TextDraw& t) {
  int maxWidth = t.style.wrap ? int(std::floor(t.box.width)) : 0;
  const SdlText::Block* b = text_->Get(t.text, t.style, maxWidth);
  if (!b) return;
  int h = int(t.style.alignment) % 3, v = int(t.style.alignment) / 3;
  SDL_FRect dst{t.box.x + (t.box.width - float(b->width)) * float(h) / 2, t.box.y + (t.box.height - float(b->height)) * float(v) / 2,
                float(b->width), float(b->height)};
  dst.x = std::round(dst.x);
  dst.y = std::round(dst.y);
  if (software_) {
    SDL_Color c{Byte(t.color.r), Byte(t.color.g), Byte(t.color.b), Byte(t.color.a)};
    if (CoverageOnSurface(*b, dst, c)) return;
    if (SDL_Texture* tinted = text_->Tinted(*b, c, BlendFormat())) SDL_RenderCopyF(renderer_, tinted, nullptr, &dst);
    return;
  }
  SDL_SetTextureColorMod(b->texture, Byte(t.color.r), Byte(t.color.g), Byte(t.color.b));
  SDL_SetTextureAlphaMod(b->texture, Byte(t.color.a));
  SDL_RenderCopyF(renderer_, b->texture, nullptr, &dst);
}

Vector2 SdlRenderDevice::MeasureText(const std::string& text, const TextStyle& style, float maxWidth) {
  return text_->Measure(text, style, style.wrap ? int(maxWidth) : 0);
}

void SdlRenderDevice::Blit(RenderTexture* src, RenderTexture* dst, const Material*, int) {
  Play();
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
  Play();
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
  if (recording_) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    bool same = !*exposed_ && w == shownWidth_ && h == shownHeight_ && commands_ == shown_;
    *exposed_ = false;
    shownWidth_ = w;
    shownHeight_ = h;
    if (same) {
      commands_.clear();
      recording_ = false;
      ++framesSkipped_;
      text_->EndFrame();
      return;
    }
    std::vector<Command> frame = commands_;
    Play();
    shown_ = std::move(frame);
  } else {
    shown_.clear();
  }
  ApplyTarget(nullptr);
  SDL_RenderPresent(renderer_);
  text_->EndFrame();
}

SDL_Renderer* SdlRenderDevice::Sdl() {
  // Whoever draws with the renderer directly needs what was recorded drawn first.
  Play();
  return renderer_;
}

}  // namespace Vanto
