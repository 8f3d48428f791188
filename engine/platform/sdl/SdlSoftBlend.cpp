// Pixel kernels of the software path: block classes and blends straight into a surface.
#include "engine/platform/sdl/SdlSoftBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Vanto::SoftBlend {
namespace {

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

// Four pixels at a time: the lanes of two pixels' channels in 16 bits (the products of two
// bytes fit), R and B in one vector and G and A in another, as the scalar blend pairs them.
using Channels8 = std::uint16_t __attribute__((vector_size(16)));
using Mask4 = std::int32_t __attribute__((vector_size(16)));
using Halves2 = std::uint64_t __attribute__((vector_size(16)));

inline Texels4 Splat(std::uint32_t v) { return Texels4{v, v, v, v}; }
inline Texels4 Load4(const std::uint8_t* p) {
  Texels4 v;
  std::memcpy(&v, p, 16);
  return v;
}
inline void Store4(std::uint8_t* p, Texels4 v) { std::memcpy(p, &v, 16); }
inline Texels4 Select(Mask4 m, Texels4 a, Texels4 b) { return (a & Texels4(m)) | (b & ~Texels4(m)); }
// x / 255 for x up to 255 * 255, exactly.
inline Channels8 Div255(Channels8 x) { return (x + 1 + (x >> 8)) >> 8; }

// PixelBlend over four target pixels at once, to the bit.
struct Blend4 {
  Channels8 mrb, mga;
  bool modulate;
  explicit Blend4(const PixelBlend& b)
      : mrb(Channels8(Splat(b.mr | b.mb << 16))), mga(Channels8(Splat(b.mg | b.ma << 16))), modulate(b.modulate) {}
  Texels4 operator()(Texels4 s, Texels4 d) const {
    const Texels4 m = Splat(0x00ff00ff);
    Channels8 srb = Channels8(s & m), sga = Channels8(s >> 8 & m);
    if (modulate) {
      srb = Div255(srb * mrb);
      sga = Div255(sga * mga);
      s = Texels4(srb) | Texels4(sga) << 8;
    }
    const Texels4 a = s >> 24;
    const Mask4 clear = Mask4(a == 0), opaque = Mask4(a == 255);
    const Channels8 drb = Channels8(d & m), dga = Channels8(d >> 8 & m);
    Texels4 mixed;
    if (!modulate) {
      const Channels8 a2 = Channels8(a | a << 16), ia2 = 255 - a2;
      sga |= Channels8(Splat(0x00ff0000));  // the alpha blends as if the source's were 255
      mixed = Texels4(((srb * a2) >> 8) + ((drb * ia2) >> 8)) | Texels4(((sga * a2) >> 8) + ((dga * ia2) >> 8)) << 8;
    } else {
      const Texels4 w = a + (a >> 7), iw = 256 - w;
      const Channels8 w2 = Channels8(w | w << 16), iw2 = Channels8(iw | iw << 16);
      const Texels4 rb = Texels4((srb * w2 + drb * iw2) >> 8), g = Texels4((sga * w2 + dga * iw2) >> 8) & 0xff;
      mixed = rb | g << 8 | (a + (((d >> 24) * iw) >> 8)) << 24;
    }
    return Select(opaque, s, Select(clear, d, mixed));
  }
};

// Lerp on four pixels, each by its own f (0..255).
inline Texels4 Lerp4(Texels4 a, Texels4 b, Texels4 f) {
  const Texels4 m = Splat(0x00ff00ff);
  const Channels8 f2 = Channels8(f | f << 16), g2 = 256 - f2;
  const Texels4 rb = Texels4((Channels8(a & m) * g2 + Channels8(b & m) * f2) >> 8);
  const Texels4 ga = Texels4((Channels8(a >> 8 & m) * g2 + Channels8(b >> 8 & m) * f2) >> 8);
  return rb | ga << 8;
}

// SDL's own 1:1 copy of a tinted picture, to the bit: each channel modulated (s·m/255), the
// colour premultiplied by that alpha a (s·a/255), then s + (255 − a)·d/255; a clear pixel
// leaves the target as it is by the same arithmetic.
struct Tint {
  unsigned m[4];
  Channels8 mrb, mga;
  explicit Tint(const PixelBlend& b)
      : m{b.mr, b.mg, b.mb, b.ma}, mrb(Channels8(Splat(b.mr | b.mb << 16))), mga(Channels8(Splat(b.mg | b.ma << 16))) {}
  Texels4 operator()(Texels4 s, Texels4 d) const {
    const Texels4 mask = Splat(0x00ff00ff);
    Channels8 rb = Div255(Channels8(s & mask) * mrb), ga = Div255(Channels8(s >> 8 & mask) * mga);
    const Texels4 a = Texels4(ga) >> 16;
    // G by a, A by 255: alpha stays.
    rb = Div255(rb * Channels8(a | a << 16));
    ga = Div255(ga * Channels8(a | Splat(255u << 16)));
    const Channels8 ia2 = Channels8((255 - a) | (255 - a) << 16);
    rb += Div255(Channels8(d & mask) * ia2);
    ga += Div255(Channels8(d >> 8 & mask) * ia2);
    return Texels4(rb) | Texels4(ga) << 8;
  }
  void operator()(std::uint8_t* d, std::uint32_t v) const {
    unsigned c[4];
    for (int i = 0; i < 4; ++i) c[i] = (v >> (8 * i) & 0xff) * m[i] / 255;
    const unsigned a = c[3];
    for (int i = 0; i < 3; ++i) c[i] = c[i] * a / 255;
    for (int i = 0; i < 4; ++i) d[i] = std::uint8_t(c[i] + (255 - a) * d[i] / 255);
  }
};

// `n` source pixels over as many target pixels, four at a time, by `blend` or, when given,
// `tint`: a group all clear is not read, one all opaque (unmodulated) is stored as it is.
void BlendRun(std::uint8_t* d, const std::uint8_t* from, int n, const PixelBlend& blend, const Blend4& blend4, const Tint* tint) {
  int k = 0;
  for (; k + 4 <= n; k += 4, d += 16, from += 16) {
    const Texels4 s = Load4(from);
    // The alphas as two halves: cheaper to test than four lanes.
    const Halves2 a = Halves2(s & Splat(0xff000000u));
    if (!(a[0] | a[1])) continue;
    if (!blend.modulate && (a[0] & a[1]) == 0xff000000ff000000u) {
      Store4(d, s);
      continue;
    }
    Store4(d, tint ? (*tint)(s, Load4(d)) : blend4(s, Load4(d)));
  }
  for (; k < n; ++k, d += 4, from += 4) {
    std::uint32_t v;
    std::memcpy(&v, from, 4);
    if (!(v >> 24)) continue;
    if (tint) (*tint)(d, v);
    else blend(d, v);
  }
}

}  // namespace

void Classify(const std::uint8_t* px, int width, int height, BlockMap& out) {
  int bw = (width + 7) / 8, bh = (height + 7) / 8;
  out.blocksWide = bw;
  out.kind.assign(std::size_t(bw) * std::size_t(bh), kMixed);
  out.colour.assign(out.kind.size(), 0);
  const std::size_t stride = std::size_t(width) * 4;
  for (int by = 0; by < bh; ++by)
    for (int bx = 0; bx < bw; ++bx) {
      const std::uint8_t* at = px + std::size_t(by * 8) * stride + std::size_t(bx * 8) * 4;
      std::uint32_t first;
      std::memcpy(&first, at, 4);
      // The block and the texels a filtered copy reads beside it (9 x 9, fewer at the edges).
      const int rows = std::min(height - 1, by * 8 + 8) - by * 8 + 1, cols = std::min(width - 1, bx * 8 + 8) - bx * 8 + 1;
      const BlockBits bits = ScanBlock(at, stride, rows, cols, first);
      const bool transparent = (bits.any >> 24) == 0, opaque = (bits.all >> 24) == 255, flat = bits.diff == 0;
      std::size_t i = std::size_t(by) * std::size_t(bw) + std::size_t(bx);
      out.kind[i] = transparent ? kTransparent : flat ? kFlat : opaque ? kOpaque : kMixed;
      out.colour[i] = first;
    }
  out.runs.clear();
  out.rowRuns.assign(std::size_t(bh) + 1, 0);
  for (int by = 0; by < bh; ++by) {
    out.rowRuns[std::size_t(by)] = std::uint32_t(out.runs.size());
    std::uint32_t last = 0;
    for (int bx = 0; bx < bw; ++bx) {
      const std::size_t i = std::size_t(by) * std::size_t(bw) + std::size_t(bx);
      const std::uint8_t kind = out.kind[i];
      const std::uint32_t cls = kind == kTransparent                                                  ? kSkip
                                : kind == kOpaque || (kind == kFlat && (out.colour[i] >> 24) == 255) ? kCopyWhole
                                                                                                       : kBlend;
      if (bx > 0 && cls != last) out.runs.push_back(std::uint32_t(bx) << 2 | last);
      last = cls;
    }
    out.runs.push_back(std::uint32_t(bw) << 2 | last);
  }
  out.rowRuns[std::size_t(bh)] = std::uint32_t(out.runs.size());
}

bool CopyEx(SDL_Surface* surface, SDL_Renderer* flushFirst, const std::uint8_t* pixels, int pixelWidth, const BlockMap* blocks,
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
  const Blend4 blend4(blend);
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
  // A pixel's four texels: none for a clear block, the block's colour for a flat one.
  struct Quad {
    std::uint32_t c00, c01, c10, c11, seen;
    bool same;  // all four one colour: nothing to interpolate
  };
  const auto fetch = [&](std::int64_t tx, std::int64_t ty) -> Quad {
    const std::int64_t ix = tx >> 16, iy = ty >> 16;
    const std::size_t block = kinds ? std::size_t((sy + iy) >> 3) * blocksWide + std::size_t((sx + ix) >> 3) : 0;
    const std::uint8_t kind = kinds ? kinds[block] : std::uint8_t(kMixed);
    if (kind == kTransparent) return {0, 0, 0, 0, 0, true};
    if (kind == kFlat) {
      const std::uint32_t c = colours[block];
      return {c, c, c, c, c, true};
    }
    const std::uint8_t* p0 = base + std::size_t(iy) * stride + std::size_t(ix) * 4;
    Quad q;
    std::memcpy(&q.c00, p0, 4);
    std::memcpy(&q.c01, p0 + 4, 4);
    std::memcpy(&q.c10, p0 + stride, 4);
    std::memcpy(&q.c11, p0 + stride + 4, 4);
    q.seen = q.c00 | q.c01 | q.c10 | q.c11;
    q.same = q.c00 == q.c01 && q.c00 == q.c10 && q.c00 == q.c11;
    return q;
  };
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
    int px = from;
    // Four pixels at a time: each lane's four texels gathered (none for a clear block, the
    // block's colour for a flat one), then interpolated and blended together.
    for (; px + 3 <= to; px += 4, d += 16, tx += 4 * dbx, ty += 4 * dby) {
      const Quad q0 = fetch(tx, ty), q1 = fetch(tx + dbx, ty + dby), q2 = fetch(tx + 2 * dbx, ty + 2 * dby), q3 = fetch(tx + 3 * dbx, ty + 3 * dby);
      if (!((q0.seen | q1.seen | q2.seen | q3.seen) >> 24)) continue;
      // Built lane by lane in registers (a store of four texels read back as one stalls).
      const Texels4 c00{q0.c00, q1.c00, q2.c00, q3.c00};
      Texels4 v = c00;
      if (!(q0.same && q1.same && q2.same && q3.same)) {
        const Texels4 c01{q0.c01, q1.c01, q2.c01, q3.c01}, c10{q0.c10, q1.c10, q2.c10, q3.c10}, c11{q0.c11, q1.c11, q2.c11, q3.c11};
        const auto f = [](std::int64_t t) { return std::uint32_t(t >> 8) & 0xff; };
        const Texels4 fx{f(tx), f(tx + dbx), f(tx + 2 * dbx), f(tx + 3 * dbx)}, fy{f(ty), f(ty + dby), f(ty + 2 * dby), f(ty + 3 * dby)};
        v = Lerp4(Lerp4(c00, c01, fx), Lerp4(c10, c11, fx), fy);
      }
      const Halves2 a = Halves2(v & Splat(0xff000000u));
      if (!blend.modulate && (a[0] & a[1]) == 0xff000000ff000000u) Store4(d, v);
      else Store4(d, blend4(v, Load4(d)));
    }
    for (; px <= to; ++px, tx += dbx, ty += dby, d += 4) {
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

bool CopyNear(SDL_Surface* surface, SDL_Renderer* flushFirst, const std::uint8_t* pixels, int pixelWidth, const BlockMap* blocks,
              const SDL_Rect& src, const SDL_FRect& dst, Color mod) {
  // Whole pixels, as the renderer's own copy places them.
  const int dx = int(dst.x), dy = int(dst.y), dw = int(dst.w), dh = int(dst.h);
  if (dw < 1 || dh < 1 || std::abs(dw - src.w) > 1 || std::abs(dh - src.h) > 1) return false;
  const PixelBlend blend(mod);
  if (blend.ma == 0) return true;
  // A tinted 1:1 copy blends as SDL's own does (the same picture drawn by SDL into a render
  // texture looks the same); a tinted copy a pixel off by the device's own blend.
  const Tint tinted(blend);
  const Tint* const tint = blend.modulate && dw == src.w && dh == src.h ? &tinted : nullptr;
  SDL_RenderFlush(flushFirst);
  const int x0 = std::max(0, dx), x1 = std::min(surface->w, dx + dw), y0 = std::max(0, dy), y1 = std::min(surface->h, dy + dh);
  if (x0 >= x1 || y0 >= y1) return true;
  // A width a column more or fewer maps the row in at most two runs of consecutive source
  // columns: each is drawn as a 1:1 run.
  struct Segment {
    int at, n, tx;
  };
  Segment segments[3];
  int segmentCount = 0;
  if (dw == src.w) {
    segments[segmentCount++] = {0, x1 - x0, src.x + x0 - dx};
  } else {
    const auto columnOf = [&](int x) { return src.x + std::min(src.w - 1, int((std::int64_t(x - dx) * src.w) / dw)); };
    for (int x = x0; x < x1;) {
      const int first = columnOf(x);
      int n = 1;
      while (x + n < x1 && columnOf(x + n) == first + n) ++n;
      if (segmentCount == 3) return false;  // never for sizes a pixel apart
      segments[segmentCount++] = {x - x0, n, first};
      x += n;
    }
  }
  const Blend4 blend4(blend);
  const bool plain = !blend.modulate;
  const std::size_t stride = std::size_t(pixelWidth) * 4;
  const bool haveRuns = blocks && !blocks->rowRuns.empty();
  const std::uint32_t* const runs = haveRuns ? blocks->runs.data() : nullptr;
  const std::uint32_t* const rowRuns = haveRuns ? blocks->rowRuns.data() : nullptr;
  const std::size_t pitch = std::size_t(surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  auto* out = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = y0; y < y1; ++y) {
    const int ty = src.y + std::min(src.h - 1, int((std::int64_t(y - dy) * src.h) / dh));
    const std::uint8_t* row = pixels + std::size_t(ty) * stride;
    std::uint8_t* const line = out + std::size_t(y) * pitch + std::size_t(x0) * 4;
    for (int i = 0; i < segmentCount; ++i) {
      const Segment& seg = segments[i];
      std::uint8_t* const d = line + std::size_t(seg.at) * 4;
      const std::uint8_t* const from = row + std::size_t(seg.tx) * 4;
      if (!runs) {
        BlendRun(d, from, seg.n, blend, blend4, tint);
        continue;
      }
      // By the runs of blocks of this row: clear ones skipped, opaque ones copied, the rest
      // blended four pixels at a time.
      const int end = seg.tx + seg.n;
      int start = 0;
      for (const std::uint32_t* r = runs + rowRuns[ty >> 3], *last = runs + rowRuns[(ty >> 3) + 1]; r < last && start < end; ++r) {
        const int runEnd = int(*r >> 2) * 8, lo = std::max(start, seg.tx), hi = std::min(runEnd, end);
        start = runEnd;
        if (lo >= hi) continue;
        const std::uint32_t cls = *r & 3;
        const std::size_t at = std::size_t(lo - seg.tx) * 4;
        if (cls == kCopyWhole && plain) std::memcpy(d + at, from + at, std::size_t(hi - lo) * 4);
        else if (cls != kSkip) BlendRun(d + at, from + at, hi - lo, blend, blend4, tint);
      }
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return true;
}

bool FlatSource(const BlockMap& blocks, const SDL_Rect& src, std::uint32_t* texel) {
  if (blocks.kind.empty() || src.w < 1 || src.h < 1 || src.x < 0 || src.y < 0) return false;
  const int bx0 = src.x >> 3, bx1 = (src.x + src.w - 1) >> 3, by0 = src.y >> 3, by1 = (src.y + src.h - 1) >> 3;
  const std::size_t bw = std::size_t(blocks.blocksWide);
  if (bx1 >= blocks.blocksWide || std::size_t(by1 + 1) * bw > blocks.kind.size()) return false;
  // A big flat area is rare in mixed pictures: the first block that is not flat ends the scan.
  // A clear source (its texels' colours may differ) draws nothing: it counts as clear black.
  const std::size_t at = std::size_t(by0) * bw + std::size_t(bx0);
  const std::uint8_t kind = blocks.kind[at];
  if (kind != kFlat && kind != kTransparent) return false;
  const std::uint32_t first = kind == kFlat ? blocks.colour[at] : 0;
  for (int by = by0; by <= by1; ++by)
    for (int bx = bx0; bx <= bx1; ++bx) {
      const std::size_t i = std::size_t(by) * bw + std::size_t(bx);
      if (blocks.kind[i] != kind || (kind == kFlat && blocks.colour[i] != first)) return false;
    }
  *texel = first;
  return true;
}

void FlatCopy(SDL_Surface* surface, SDL_Renderer* flushFirst, std::uint32_t texel, const SDL_FRect& dst, Color mod) {
  // Whole pixels, as the renderer's own copy places and sizes them.
  const int dx = int(dst.x), dy = int(dst.y), dw = int(dst.w), dh = int(dst.h);
  const int x0 = std::max(0, dx), x1 = std::min(surface->w, dx + dw), y0 = std::max(0, dy), y1 = std::min(surface->h, dy + dh);
  if (x0 >= x1 || y0 >= y1) return;
  const unsigned mr = Byte(mod.r), mg = Byte(mod.g), mb = Byte(mod.b), ma = Byte(mod.a);
  unsigned s[4] = {texel & 0xff, texel >> 8 & 0xff, texel >> 16 & 0xff, texel >> 24};
  // Each channel becomes k + d * ia / 255 (modulated) or k + (d * ia >> 8) (plain), d the
  // target's value.
  unsigned k[4], ia = 0;
  bool divide = false;
  if ((mr & mg & mb & ma) == 255) {
    // SDL's unmodulated blend (see PixelBlend): (s * a >> 8) + (d * (255 - a) >> 8), alpha
    // with s = 255.
    const unsigned a = s[3];
    if (a == 0) return;
    ia = 255 - a;
    for (int c = 0; c < 3; ++c) k[c] = (s[c] * a) >> 8;
    k[3] = (255 * a) >> 8;
    if (a == 255) std::copy(s, s + 4, k);
  } else {
    // SDL's modulated blit: modulate, premultiply, then over.
    s[0] = s[0] * mr / 255, s[1] = s[1] * mg / 255, s[2] = s[2] * mb / 255, s[3] = s[3] * ma / 255;
    const unsigned a = s[3];
    if (a == 0) return;  // the target stays as it is
    if (a < 255)
      for (int c = 0; c < 3; ++c) s[c] = s[c] * a / 255;
    std::copy(s, s + 4, k);
    ia = 255 - a;
    divide = true;
  }
  SDL_RenderFlush(flushFirst);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  auto* out = static_cast<std::uint8_t*>(surface->pixels);
  const std::uint32_t whole = k[0] | k[1] << 8 | k[2] << 16 | k[3] << 24;
  const Texels4 m = Splat(0x00ff00ff);
  const Channels8 krb = Channels8(Splat(k[0] | k[2] << 16)), kga = Channels8(Splat(k[1] | k[3] << 16)), ia2 = Channels8(Splat(ia | ia << 16));
  const auto blend4 = [&](Texels4 d) {
    Channels8 rb = Channels8(d & m) * ia2, ga = Channels8(d >> 8 & m) * ia2;
    rb = divide ? Div255(rb) : rb >> 8;
    ga = divide ? Div255(ga) : ga >> 8;
    return Texels4(krb + rb) | Texels4(kga + ga) << 8;
  };
  const auto blend1 = [&](std::uint8_t* d) {
    for (int c = 0; c < 4; ++c) d[c] = std::uint8_t(k[c] + (divide ? d[c] * ia / 255 : (d[c] * ia) >> 8));
  };
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* d = out + std::size_t(y) * std::size_t(surface->pitch) + std::size_t(x0) * 4;
    if (ia == 0) {
      auto* px = reinterpret_cast<std::uint32_t*>(d);
      std::fill(px, px + (x1 - x0), whole);
      continue;
    }
    int x = x0;
    for (; x + 4 <= x1; x += 4, d += 16) Store4(d, blend4(Load4(d)));
    for (; x < x1; ++x, d += 4) blend1(d);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void Coverage(SDL_Surface* surface, SDL_Renderer* flushFirst, const std::uint8_t* coverage, int width, int height, const SDL_FRect& dst,
              SDL_Color c) {
  if (c.a == 0) return;
  SDL_RenderFlush(flushFirst);
  const int dx = int(dst.x), dy = int(dst.y);
  const int x0 = std::max(0, dx), x1 = std::min(surface->w, dx + width), y0 = std::max(0, dy), y1 = std::min(surface->h, dy + height);
  if (x0 >= x1 || y0 >= y1) return;
  // The tinted copy's pixels (colour, coverage x alpha), blended as SDL blends that copy.
  const PixelBlend blend(Color::White());
  const std::uint32_t rgb = std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  auto* out = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* cov = coverage + std::size_t(y - dy) * std::size_t(width) + std::size_t(x0 - dx);
    std::uint8_t* d = out + std::size_t(y) * std::size_t(surface->pitch) + std::size_t(x0) * 4;
    for (int x = x0; x < x1; ++x, ++cov, d += 4)
      if (*cov) blend(d, rgb | std::uint32_t((unsigned(*cov) * c.a + 127) / 255) << 24);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}


}  // namespace Vanto::SoftBlend
