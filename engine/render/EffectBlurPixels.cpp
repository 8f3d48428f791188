#include "engine/render/EffectBlurPixels.h"

#include <algorithm>
#include <cstring>

namespace Vanto::BlurPixels {
namespace {

// Four pixels, or the channels of two, in a vector register (SSE2 or NEON through the
// compiler's vector types).
using Texels4 = std::uint32_t __attribute__((vector_size(16)));
using Channels8 = std::uint16_t __attribute__((vector_size(16)));
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));

// Each channel's quarter of the sum of four pixels, rounded down: the quarters of the top six
// bits of each channel and then of the low two, so no channel carries into the next.
inline Texels4 Quarter(Texels4 a, Texels4 b, Texels4 c, Texels4 d) {
  const Texels4 high = {0x3f3f3f3f, 0x3f3f3f3f, 0x3f3f3f3f, 0x3f3f3f3f}, low = {0x03030303, 0x03030303, 0x03030303, 0x03030303};
  Texels4 tops = (a >> 2 & high) + (b >> 2 & high) + (c >> 2 & high) + (d >> 2 & high);
  Texels4 rest = (a & low) + (b & low) + (c & low) + (d & low);
  return tops + (rest >> 2 & low);
}
inline std::uint32_t Quarter(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  Texels4 v = Quarter(Texels4{a}, Texels4{b}, Texels4{c}, Texels4{d});
  return v[0];
}

// Where target pixel i of m samples a line of n: the pixels mixed and b's share in 1/128. The
// centres are walked in steps of n/m in 1/65536 of a pixel from half a step, less half a pixel.
struct Sample {
  int a, b;
  unsigned f;
};

std::vector<Sample> Samples(int n, int m) {
  std::vector<Sample> s(std::size_t(std::max(0, m)));
  const std::int64_t step = (std::int64_t(n) << 16) / m;
  std::int64_t p = (step + 1) / 2 - 32768;
  for (int i = 0; i < m; ++i, p += step) {
    int at = p < 0 ? 0 : int(p >> 16);
    unsigned f = p < 0 ? 0 : unsigned(p >> 9) & 127;
    if (at >= n - 1) s[std::size_t(i)] = {n - 1, n - 1, 0};
    else s[std::size_t(i)] = {at, at + 1, f};
  }
  return s;
}

inline Channels8 Load2(const std::uint32_t* p) {
  Bytes8 b;
  std::memcpy(&b, p, 8);
  return __builtin_convertvector(b, Channels8);
}

inline void Store2(std::uint32_t* p, Channels8 v) {
  Bytes8 b = __builtin_convertvector(v, Bytes8);
  std::memcpy(p, &b, 8);
}

void HalveExactly(const Picture& src, Picture& dst) {
  const int w = dst.width;
  for (int y = 0; y < dst.height; ++y) {
    const std::uint32_t* r0 = src.Row(2 * y);
    const std::uint32_t* r1 = src.Row(2 * y + 1);
    std::uint32_t* out = dst.Row(y);
    int x = 0;
    for (; x + 4 <= w; x += 4) {
      Texels4 a0, a1, b0, b1;
      std::memcpy(&a0, r0 + 2 * x, 16);
      std::memcpy(&a1, r0 + 2 * x + 4, 16);
      std::memcpy(&b0, r1 + 2 * x, 16);
      std::memcpy(&b1, r1 + 2 * x + 4, 16);
      Texels4 v = Quarter(__builtin_shufflevector(a0, a1, 0, 2, 4, 6), __builtin_shufflevector(a0, a1, 1, 3, 5, 7),
                          __builtin_shufflevector(b0, b1, 0, 2, 4, 6), __builtin_shufflevector(b0, b1, 1, 3, 5, 7));
      std::memcpy(out + x, &v, 16);
    }
    for (; x < w; ++x) out[x] = Quarter(r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]);
  }
}


// Doubled, a target pixel mixes its two nearest source pixels by 3 : 1 (they lie 1/4 and 3/4
// of a pixel away); the first and last target pixels copy the edge pixels. Along the row and down
// the column the weights sum to 16, and the sum is rounded down once, so the order of the two
// passes does not matter: along the rows first, each source row once.
using Wide = std::vector<std::uint16_t>;

// A source row doubled along x, four channels a target pixel at four times their value.
void DoubleRow(const std::uint32_t* in, int n, std::uint16_t* out) {
  auto one = [in](int a, unsigned wa, int b, unsigned wb, std::uint16_t* o) {
    for (int c = 0; c < 4; ++c) o[c] = std::uint16_t((in[a] >> (8 * c) & 0xff) * wa + (in[b] >> (8 * c) & 0xff) * wb);
  };
  one(0, 4, 0, 0, out);
  int m = 0;
  // Target pixels 2m+1 .. 2m+4 from source pixels m .. m+2.
  for (; m + 2 <= n - 1; m += 2) {
    Channels8 p = Load2(in + m), q = Load2(in + m + 1);
    Channels8 near = p * 3 + q, far = p + q * 3;
    Channels8 lo = __builtin_shufflevector(near, far, 0, 1, 2, 3, 8, 9, 10, 11);
    Channels8 hi = __builtin_shufflevector(near, far, 4, 5, 6, 7, 12, 13, 14, 15);
    std::memcpy(out + 4 * (2 * m + 1), &lo, 16);
    std::memcpy(out + 4 * (2 * m + 3), &hi, 16);
  }
  for (; m + 1 <= n - 1; ++m) {
    one(m, 3, m + 1, 1, out + 4 * (2 * m + 1));
    one(m, 1, m + 1, 3, out + 4 * (2 * m + 2));
  }
  one(n - 1, 4, n - 1, 0, out + 4 * (2 * n - 1));
}

void DoubleExactly(const Picture& src, Picture& dst) {
  const int n = src.width, w = dst.width;
  thread_local Wide rows[2];
  Wide& upper = rows[0];
  Wide& lower = rows[1];
  upper.resize(std::size_t(w) * 4);
  lower.resize(std::size_t(w) * 4);
  std::uint16_t *a = upper.data(), *b = lower.data();
  int have = -1;  // the source row last doubled, in b; the one before it is in a
  for (int y = 0; y < dst.height; ++y) {
    // Rows 2k+1 and 2k+2 lie between source rows k and k+1; the first and last copy the edges.
    int top = 0, bottom = 0;
    std::uint16_t wa = 4, wb = 0;
    if (y == dst.height - 1) {
      top = bottom = src.height - 1;
    } else if (y > 0) {
      top = (y - 1) / 2;
      bottom = top + 1;
      wa = (y % 2) ? 3 : 1;
      wb = std::uint16_t(4 - wa);
    }
    while (have < bottom) {
      std::swap(a, b);
      DoubleRow(src.Row(++have), n, b);
    }
    const std::uint16_t* ra = top == have ? b : a;
    std::uint32_t* out = dst.Row(y);
    int x = 0;
    for (; x + 2 <= w; x += 2) {
      Channels8 u, v;
      std::memcpy(&u, ra + 4 * x, 16);
      std::memcpy(&v, b + 4 * x, 16);
      Store2(out + x, (u * wa + v * wb) >> 4);
    }
    for (; x < w; ++x) {
      std::uint32_t px = 0;
      for (int c = 0; c < 4; ++c) px |= std::uint32_t((ra[4 * x + c] * wa + b[4 * x + c] * wb) >> 4) << (8 * c);
      out[x] = px;
    }
  }
}

// x / 255 rounded down, for x up to 255 * 255, by shifts.
inline Channels8 Div255(Channels8 x) {
  x += 1;
  return (x + (x >> 8)) >> 8;
}
inline unsigned Div255(unsigned x) { return x / 255; }

// Copy i's weight among the first i + 1, as a byte (1/(i+1) of 255, rounded).
constexpr unsigned kWeights[4] = {128, 85, 64, 51};

// One copy laid over the ones before as the software renderer blends: the copy's alpha times
// its weight a gives w; each colour channel is s * w / 255 + acc * (255 - w) / 255 and alpha
// w + acc * (255 - w) / 255, every part rounded down. Opaque copies have w = a throughout.
inline Channels8 LayOpaque(Channels8 acc, Channels8 s, unsigned a) {
  return Div255(s * std::uint16_t(a)) + Div255(acc * std::uint16_t(255 - a));
}
inline Channels8 Lay(Channels8 acc, Channels8 s, unsigned a) {
  const Channels8 alpha = {0, 0, 0, 0xffff, 0, 0, 0, 0xffff};
  Channels8 w = Div255(__builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7) * std::uint16_t(a));
  Channels8 own = (Div255(s * w) & ~alpha) | (w & alpha);
  return own + Div255(acc * (255 - w));
}
inline std::uint32_t Lay(std::uint32_t acc, std::uint32_t s, unsigned a) {
  unsigned w = Div255((s >> 24) * a);
  std::uint32_t out = (w + Div255((acc >> 24) * (255 - w))) << 24;
  for (int shift = 0; shift < 24; shift += 8)
    out |= (Div255((s >> shift & 0xff) * w) + Div255((acc >> shift & 0xff) * (255 - w))) << shift;
  return out;
}

// Pixel p of a line of n (stride apart): the copies laid one by one, the ones that miss skipped.
std::uint32_t LayCopies(const std::uint32_t* line, std::ptrdiff_t stride, int n, int p, const std::array<int, 4>& offsets) {
  std::uint32_t acc = line[p * stride];
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    int q = p - offsets[i];
    if (q >= 0 && q < n) acc = Lay(acc, line[q * stride], kWeights[i]);
  }
  return acc;
}

// Two pixels whose copies all cover them.
template <bool Opaque>
inline void LayAll2(std::uint32_t* out, const std::uint32_t* c0, const std::uint32_t* c1, const std::uint32_t* c2,
                    const std::uint32_t* c3, const std::uint32_t* c4) {
  auto lay = [](Channels8 acc, Channels8 s, unsigned a) { return Opaque ? LayOpaque(acc, s, a) : Lay(acc, s, a); };
  Channels8 acc = Load2(c0);
  acc = lay(acc, Load2(c1), kWeights[0]);
  acc = lay(acc, Load2(c2), kWeights[1]);
  acc = lay(acc, Load2(c3), kWeights[2]);
  acc = lay(acc, Load2(c4), kWeights[3]);
  Store2(out, acc);
}

// Whether every pixel's alpha is 255.
bool Opaque(const Picture& p) {
  const std::size_t n = std::size_t(p.width) * std::size_t(p.height);
  const Texels4 none = {0, 0, 0, 0};
  Texels4 all = ~none;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Texels4 v;
    std::memcpy(&v, p.px.data() + i, 16);
    all &= v;
  }
  std::uint32_t a = all[0] & all[1] & all[2] & all[3];
  for (; i < n; ++i) a &= p.px[i];
  return a >> 24 == 0xff;
}

// Where every copy covers: from lo to hi, both included (empty when lo > hi).
void Inside(int n, const std::array<int, 4>& offsets, int& lo, int& hi) {
  lo = 0;
  hi = n - 1;
  for (int o : offsets) {
    lo = std::max(lo, o);
    hi = std::min(hi, n - 1 + o);
  }
}

}  // namespace

void Stretch(const Picture& src, Picture& dst, int w, int h) {
  dst.Resize(w, h);
  if (w <= 0 || h <= 0 || src.width <= 0 || src.height <= 0) return;
  if (src.width == 2 * w && src.height == 2 * h) return HalveExactly(src, dst);
  if (w == 2 * src.width && h == 2 * src.height) return DoubleExactly(src, dst);
  const std::vector<Sample> across = Samples(src.width, w), down = Samples(src.height, h);
  // The row mixed down the columns, each channel kept in 1/128 (at most 255 * 128).
  std::vector<Channels8> column(std::size_t(src.width + 1) / 2);
  for (int y = 0; y < h; ++y) {
    const Sample& d = down[std::size_t(y)];
    const std::uint32_t* r0 = src.Row(d.a);
    const std::uint32_t* r1 = src.Row(d.b);
    const std::uint16_t f1 = std::uint16_t(d.f), f0 = std::uint16_t(128 - d.f);
    int x = 0;
    for (; x + 2 <= src.width; x += 2) column[std::size_t(x / 2)] = Load2(r0 + x) * f0 + Load2(r1 + x) * f1;
    if (x < src.width) {
      std::uint32_t last0[2] = {r0[x], 0}, last1[2] = {r1[x], 0};
      column[std::size_t(x / 2)] = Load2(last0) * f0 + Load2(last1) * f1;
    }
    const std::uint16_t* c = reinterpret_cast<const std::uint16_t*>(column.data());
    std::uint32_t* out = dst.Row(y);
    for (int i = 0; i < w; ++i) {
      const Sample& s = across[std::size_t(i)];
      const std::uint16_t *a = c + 4 * s.a, *b = c + 4 * s.b;
      std::uint32_t v = 0;
      for (int k = 0; k < 4; ++k) v |= ((std::uint32_t(a[k]) * (128 - s.f) + std::uint32_t(b[k]) * s.f) >> 14) << (8 * k);
      out[i] = v;
    }
  }
}

namespace {

template <bool Opaque>
void AverageInside(const Picture& from, Picture& to, const std::array<int, 4>& offsets, bool alongX) {
  const int w = from.width, h = from.height;
  const int o1 = offsets[0], o2 = offsets[1], o3 = offsets[2], o4 = offsets[3];
  int lo = 0, hi = 0;
  if (alongX) {
    Inside(w, offsets, lo, hi);
    for (int y = 0; y < h; ++y) {
      const std::uint32_t* in = from.Row(y);
      std::uint32_t* out = to.Row(y);
      int x = 0;
      for (; x < w && x < lo; ++x) out[x] = LayCopies(in, 1, w, x, offsets);
      for (; x + 1 <= hi; x += 2) LayAll2<Opaque>(out + x, in + x, in + (x - o1), in + (x - o2), in + (x - o3), in + (x - o4));
      for (; x < w; ++x) out[x] = LayCopies(in, 1, w, x, offsets);
    }
    return;
  }
  Inside(h, offsets, lo, hi);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* out = to.Row(y);
    if (y < lo || y > hi) {
      for (int x = 0; x < w; ++x) out[x] = LayCopies(from.px.data() + x, w, h, y, offsets);
      continue;
    }
    const std::uint32_t *c0 = from.Row(y), *c1 = from.Row(y - o1), *c2 = from.Row(y - o2), *c3 = from.Row(y - o3), *c4 = from.Row(y - o4);
    int x = 0;
    for (; x + 2 <= w; x += 2) LayAll2<Opaque>(out + x, c0 + x, c1 + x, c2 + x, c3 + x, c4 + x);
    for (; x < w; ++x) out[x] = LayCopies(from.px.data() + x, w, h, y, offsets);
  }
}

}  // namespace

void Average(const Picture& from, Picture& to, const std::array<int, 4>& offsets, bool alongX) {
  to.Resize(from.width, from.height);
  if (from.width <= 0 || from.height <= 0) return;
  // A camera's picture is opaque all over, unless it was cleared to a see-through colour.
  if (Opaque(from)) AverageInside<true>(from, to, offsets, alongX);
  else AverageInside<false>(from, to, offsets, alongX);
}

}  // namespace Vanto::BlurPixels
