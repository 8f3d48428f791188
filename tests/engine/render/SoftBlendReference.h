// The software copies as they were before their vector versions, one pixel at a time: the
// reference the kernels must match to the bit.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/platform/sdl/SdlSoftBlend.h"

namespace VantoTest::SoftBlendReference {

using namespace Vanto;
using namespace Vanto::SoftBlend;

inline Uint8 Byte(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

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

inline bool CopyEx(SDL_Surface* surface, SDL_Renderer* flushFirst, const std::uint8_t* pixels, int pixelWidth, const BlockMap* blocks,
                   const SDL_Rect& src, const SDL_FRect& dst, SDL_FPoint center, float angle, bool flipX, bool flipY, Color mod) {
  if (dst.w != float(src.w) || dst.h != float(src.h) || src.w < 2 || src.h < 2) return false;
  // Earlier draws are still queued in the renderer.
  SDL_RenderFlush(flushFirst);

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
  int x0 = std::max(0, int(std::floor(*std::min_element(xs, xs + 4)))), x1 = std::min(surface->w - 1, int(std::ceil(*std::max_element(xs, xs + 4))));
  int y0 = std::max(0, int(std::floor(*std::min_element(ys, ys + 4)))), y1 = std::min(surface->h - 1, int(std::ceil(*std::max_element(ys, ys + 4))));
  if (x0 > x1 || y0 > y1) return true;

  const PixelBlend blend(mod);
  if (blend.ma == 0) return true;
  // Locals, not reads through the arguments: the pixel writes below may alias anything, so the
  // compiler would read those again for every pixel.
  const std::uint8_t* const kinds = blocks && !blocks->kind.empty() ? blocks->kind.data() : nullptr;
  const std::uint32_t* const colours = kinds ? blocks->colour.data() : nullptr;
  const std::size_t blocksWide = blocks ? std::size_t(blocks->blocksWide) : 0;
  const std::size_t stride = std::size_t(pixelWidth) * 4;
  const std::int64_t sx = src.x, sy = src.y, sw1 = src.w - 1, sh1 = src.h - 1;
  const std::uint8_t* base = pixels + std::size_t(sy) * stride + std::size_t(sx) * 4;
  const auto fix = [](double v) { return std::int64_t(std::llround(v * 65536.0)); };
  const std::int64_t dbx = fix(bx), dby = fix(by);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  auto* out = static_cast<std::uint8_t*>(surface->pixels);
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
    auto inside = [&](std::int64_t x, std::int64_t y) { return x >= 0 && y >= 0 && (x >> 16) < sw1 && (y >> 16) < sh1; };
    for (; from <= to && !inside(tx, ty); ++from) tx += dbx, ty += dby;
    while (to >= from && !inside(tx + (to - from) * dbx, ty + (to - from) * dby)) --to;
    if (from > to) continue;
    std::uint8_t* d = out + std::size_t(py) * std::size_t(surface->pitch) + std::size_t(from) * 4;
    for (int px = from; px <= to; ++px, tx += dbx, ty += dby, d += 4) {
      std::int64_t ix = tx >> 16, iy = ty >> 16;
      std::uint32_t v;
      std::size_t block = kinds ? std::size_t((sy + iy) >> 3) * blocksWide + std::size_t((sx + ix) >> 3) : 0;
      std::uint8_t kind = kinds ? kinds[block] : std::uint8_t(kMixed);
      if (kind == kTransparent) continue;
      if (kind == kFlat) {
        v = colours[block];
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
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return true;
}

inline bool CopyNear(SDL_Surface* surface, SDL_Renderer* flushFirst, const std::uint8_t* pixels, int pixelWidth, const BlockMap* blocks,
                     const SDL_Rect& src, const SDL_FRect& dst, Color mod) {
  // Whole pixels, as the renderer's own copy places them.
  const int dx = int(dst.x), dy = int(dst.y), dw = int(dst.w), dh = int(dst.h);
  if (dw < 1 || dh < 1 || std::abs(dw - src.w) > 1 || std::abs(dh - src.h) > 1) return false;
  const PixelBlend blend(mod);
  // SDL's own 1:1 copy of a tinted picture rounds its own way: left to it.
  if (blend.modulate && dw == src.w && dh == src.h) return false;
  if (blend.ma == 0) return true;
  SDL_RenderFlush(flushFirst);
  const int x0 = std::max(0, dx), x1 = std::min(surface->w, dx + dw), y0 = std::max(0, dy), y1 = std::min(surface->h, dy + dh);
  if (x0 >= x1 || y0 >= y1) return true;
  // The source column of each target column when the widths differ (the one extra or missing
  // column falls where the rounding puts it).
  // Kept per thread: a copy a pixel off its raster's size is common, an allocation each time is not needed.
  thread_local std::vector<int> column;
  column.clear();
  if (dw != src.w) {
    column.resize(std::size_t(x1 - x0));
    for (int x = x0; x < x1; ++x) column[std::size_t(x - x0)] = src.x + std::min(src.w - 1, int((std::int64_t(x - dx) * src.w) / dw));
  }
  const std::size_t stride = std::size_t(pixelWidth) * 4;
  const std::uint8_t* kinds0 = blocks && !blocks->kind.empty() ? blocks->kind.data() : nullptr;
  const std::size_t blocksWide = blocks ? std::size_t(blocks->blocksWide) : 0;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  auto* out = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* row = pixels + std::size_t(src.y + std::min(src.h - 1, int((std::int64_t(y - dy) * src.h) / dh))) * stride;
    std::uint8_t* d = out + std::size_t(y) * std::size_t(surface->pitch) + std::size_t(x0) * 4;
    if (column.empty()) {
      // 1:1: by runs of texels within one 8 x 8 block, skipping clear ones and copying opaque
      // ones whole.
      const int ty = src.y + std::min(src.h - 1, int((std::int64_t(y - dy) * src.h) / dh));
      const std::uint8_t* kinds = kinds0 ? kinds0 + std::size_t(ty >> 3) * blocksWide : nullptr;
      int tx = src.x + x0 - dx;
      const std::uint8_t* from = row + std::size_t(tx) * 4;
      // A block copied whole: opaque, or flat in an opaque colour.
      const auto whole = [&](int block) {
        const std::uint8_t kind = kinds[block];
        return kind == kOpaque || (kind == kFlat && (blocks->colour[std::size_t(ty >> 3) * blocksWide + std::size_t(block)] >> 24) == 255);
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
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return true;
}

}  // namespace VantoTest::SoftBlendReference
