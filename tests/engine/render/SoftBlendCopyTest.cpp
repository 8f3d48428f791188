// The device's nearest-pixel and turned copies work four pixels at a time, skip clear blocks and
// copy opaque ones whole: their pixels must stay those of the one-pixel-at-a-time kernels
// (kept in SoftBlendReference.h) to the bit, over every kind of block, modulation, size and
// place, clipped at the surface's edges. A tinted 1:1 copy, which those left to SDL, must give
// SDL's own pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/sdl/SdlSoftBlend.h"
#include "tests/engine/render/SoftBlendReference.h"

namespace {

using namespace Vanto;

// Every channel value of the target, alpha mixed in.
SDL_Surface* Backdrop(int w, int h) {
  // Each call gives a new surface with the same pixels, which the caller frees, so two of them can
  // differ only by what was copied onto them. Values wrap at 256: at (100, 10) red is 310 - 256 =
  // 54, green 150, blue 155 and alpha 710 & 255 = 198.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = std::uint8_t(x * 3 + y), p[1] = std::uint8_t(y * 5 + x), p[2] = std::uint8_t(255 - x), p[3] = std::uint8_t((x * 7 + y) & 255);
    }
  return s;
}

// A picture with every kind of 8 x 8 block: clear (with colour in its texels), opaque, one
// colour opaque and translucent, and mixed alphas from 0 to 255.
std::vector<std::uint8_t> Picture(int w, int h) {
  std::vector<std::uint8_t> px(std::size_t(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = px.data() + (y * w + x) * 4;
      // The factor 3 shifts the pattern from one block row to the next, so different kinds meet on
      // all sides. Block column 2 in row 1 gives (2 + 3) % 5 = 0, a clear block. Zones 3 and 4
      // both fall to the default, mixed alphas.
      const int zone = ((x / 8) + (y / 8) * 3) % 5;
      p[0] = std::uint8_t(x * 11 + y), p[1] = std::uint8_t(y * 13), p[2] = std::uint8_t(x ^ y);
      switch (zone) {
        case 0: p[3] = 0; break;
        case 1: p[3] = 255; break;
        // The alpha is fixed within a block but changes by block row: 130 in even rows, 255 in odd
        // ones.
        case 2: p[0] = 40, p[1] = 200, p[2] = 90, p[3] = (y / 8) % 2 ? 255 : 130; break;
        default: p[3] = std::uint8_t((x * 29 + y * 17) & 255); break;
      }
    }
  return px;
}

// The name serves only to tell the cases apart in failure messages.
struct Mod {
  const char* name;
  Color c;
};
// White becomes 255 in all four bytes and takes the unmodulated arithmetic; the others are
// modulated. An alpha of 0.5 is 127.5, rounded to 128. Faded has alpha 0, so the target must stay
// as it was.
const Mod kMods[] = {{"white", Color::White()},
                     {"alpha", {1, 1, 1, 0.5f}},
                     {"colour", {0.3f, 0.8f, 0.6f, 1}},
                     {"both", {0.9f, 0.2f, 0.55f, 0.7f}},
                     {"faded", {1, 1, 1, 0}}};

// The renderer the kernels flush first (nothing queued in it).
struct Flush {
  // The surface is declared first because members are initialised in that order and the renderer
  // is made on it. The destructor goes the other way round.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ~Flush() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

// SDL's own copy of the picture onto `target`.
void SdlCopy(SDL_Surface* target, const std::vector<std::uint8_t>& px, int w, int h, const SDL_Rect& src, const SDL_FRect& dst, Color mod) {
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  SDL_UpdateTexture(tex, nullptr, px.data(), w * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  // Rounded with the reference's own Byte, so that SDL gets the same modulation bytes as the
  // reference would use.
  SDL_SetTextureColorMod(tex, VantoTest::SoftBlendReference::Byte(mod.r), VantoTest::SoftBlendReference::Byte(mod.g),
                         VantoTest::SoftBlendReference::Byte(mod.b));
  SDL_SetTextureAlphaMod(tex, VantoTest::SoftBlendReference::Byte(mod.a));
  SDL_RenderCopyF(renderer, tex, &src, &dst);
  // SDL queues render commands. The flush carries out the copy while the texture still exists, so
  // the pixels are in the target before anyone compares them.
  SDL_RenderFlush(renderer);
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(renderer);
}

// Where two surfaces differ, or "".
std::string Compare(SDL_Surface* a, SDL_Surface* b) {
  // Both surfaces must have the same size, as the loops run over a's. The count is raised only for
  // a pixel that differs, and fx, fy keep the first one because differ is 0 only then.
  int differ = 0, fx = -1, fy = -1;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x)
      if (std::memcmp(static_cast<std::uint8_t*>(a->pixels) + y * a->pitch + x * 4,
                      static_cast<std::uint8_t*>(b->pixels) + y * b->pitch + x * 4, 4) != 0 && !differ++)
        fx = x, fy = y;
  if (!differ) return "";
  // Reads at fx, fy, which are valid only past the early return above.
  const auto value = [&](SDL_Surface* s) {
    const std::uint8_t* p = static_cast<std::uint8_t*>(s->pixels) + fy * s->pitch + fx * 4;
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " + std::to_string(p[3]);
  };
  return std::to_string(differ) + " pixels differ, first at " + std::to_string(fx) + "," + std::to_string(fy) + ": " + value(a) +
         " against " + value(b);
}

TEST(SoftBlendCopy, NearestCopyMatchesThePixelKernel) {
  // Neither side is a multiple of 8, so the last blocks are cut short: 45 leaves 5 columns and 38
  // leaves 6 rows.
  const int w = 45, h = 38;
  Flush flush;
  const std::vector<std::uint8_t> px = Picture(w, h);
  SoftBlend::BlockMap blocks;
  SoftBlend::Classify(px.data(), w, h, blocks);
  // A typed null, because a braced list of &blocks and a bare nullptr has no common type for the
  // loop to deduce. Without a map the copy must still give the same pixels.
  SoftBlend::BlockMap* const noBlocks = nullptr;
  // The second source starts inside a block: its first run is 8 - 3 = 5 texels long, and its rows
  // begin at texel row 5 of a block.
  const SDL_Rect sources[] = {{0, 0, w, h}, {3, 5, w - 6, h - 9}};
  for (const SDL_Rect& src : sources) {
    const float sw = float(src.w), sh = float(src.h);
    // 1:1 inside, at a fractional place, over each edge; a column or row more or fewer.
    const SDL_FRect rects[] = {{10, 12, sw, sh},          {7.6f, 3.3f, sw, sh},         {-13, -6, sw, sh},
                               {60, 50, sw, sh},          {12, 9, sw + 1, sh},          {12, 9, sw - 1, sh},
                               {12, 9, sw, sh + 1},       {-5.5f, 61, sw + 1, sh - 1},  {70, -3, sw - 1, sh + 1},
                               {20, 20, sw + 3, sh},      {200, 200, sw, sh}};
    // Two of the places draw nothing. The one 3 columns wider is refused, as the reference takes a
    // difference of at most 1; the one at 200, 200 is accepted but lies wholly off the 96 x 80
    // surface.
    for (const Mod& mod : kMods)
      for (const SDL_FRect& r : rects)
        for (const SoftBlend::BlockMap* map : {&blocks, noBlocks}) {
          SDL_Surface* expected = Backdrop(96, 80);
          SDL_Surface* actual = Backdrop(96, 80);
          // When the reference refuses, it returns before writing a pixel, so SDL's copy below
          // starts from an untouched backdrop. The size test there keeps the 3 wider rectangle a
          // refusal.
          bool want = VantoTest::SoftBlendReference::CopyNear(expected, flush.renderer, px.data(), w, map, src, r, mod.c);
          // The reference left a tinted 1:1 copy to SDL.
          if (!want && r.w == sw && r.h == sh) {
            SdlCopy(expected, px, w, h, src, r, mod.c);
            want = true;
          }
          const bool got = SoftBlend::CopyNear(actual, flush.renderer, px.data(), w, map, src, r, mod.c);
          const std::string where = std::string(mod.name) + (map ? " blocks" : " no blocks") + " src " + std::to_string(src.x) +
                                    " rect " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
                                    std::to_string(r.h);
          EXPECT_EQ(got, want) << where;
          // Compared after a refusal too: then both backdrops must be unchanged.
          EXPECT_EQ(Compare(expected, actual), "") << where;
          SDL_FreeSurface(expected);
          SDL_FreeSurface(actual);
        }
  }
}

// Every source value and alpha over every target value, plain and modulated.
TEST(SoftBlendCopy, NearestCopyBlendsEveryValueAsThePixelKernel) {
  // With 256 x 256 texels, red is fixed at 255 - y along a row while alpha, x + y * 5 wrapped,
  // takes each value from 0 to 255 once. Red so meets every alpha.
  const int n = 256;
  Flush flush;
  std::vector<std::uint8_t> px(std::size_t(n * n * 4));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      std::uint8_t* p = px.data() + (y * n + x) * 4;
      p[0] = std::uint8_t(255 - y), p[1] = std::uint8_t(x * 3), p[2] = std::uint8_t(y * 7 + x), p[3] = std::uint8_t(x + y * 5);
    }
  // The second rectangle forces the path that looks up a source column for each target column. At
  // 255 wide, x * 256 / 255 is x for 0 to 254, so the last source column is the one left out. Its
  // 257th row is clipped by the surface.
  for (const Mod& mod : kMods)
    for (const SDL_FRect r : {SDL_FRect{0, 0, n, n}, SDL_FRect{0, 0, n - 1, n + 1}}) {
      SDL_Surface* expected = Backdrop(n, n);
      SDL_Surface* actual = Backdrop(n, n);
      // Both sizes are within one pixel of the source, so a refusal here can only mean the tinted
      // 1:1 copy.
      if (!VantoTest::SoftBlendReference::CopyNear(expected, flush.renderer, px.data(), n, nullptr, {0, 0, n, n}, r, mod.c))
        SdlCopy(expected, px, n, n, {0, 0, n, n}, r, mod.c);
      SoftBlend::CopyNear(actual, flush.renderer, px.data(), n, nullptr, {0, 0, n, n}, r, mod.c);
      EXPECT_EQ(Compare(expected, actual), "") << mod.name << " width " << r.w;
      SDL_FreeSurface(expected);
      SDL_FreeSurface(actual);
    }
}

TEST(SoftBlendCopy, TurnedCopyMatchesThePixelKernel) {
  const int w = 45, h = 38;
  Flush flush;
  const std::vector<std::uint8_t> px = Picture(w, h);
  SoftBlend::BlockMap blocks;
  SoftBlend::Classify(px.data(), w, h, blocks);
  SoftBlend::BlockMap* const noBlocks = nullptr;
  struct Turn {
    float angle;
    bool flipX, flipY;
  };
  // At 0, 90 and 180 degrees one texel coordinate hardly moves along a row (the cosine of 90
  // degrees computes to about 6e-17), which takes the reference's separate branch for steps below
  // 1e-12. The flips are tried alone and together with a turn.
  const Turn turns[] = {{33, false, false}, {90, false, false}, {180, false, false}, {-17.5f, false, false},
                        {0, true, false},   {0, false, true},   {212, true, true},   {0.3f, false, false}};
  const SDL_Rect sources[] = {{0, 0, w, h}, {3, 5, w - 6, h - 9}};
  for (const SDL_Rect& src : sources) {
    const float sw = float(src.w), sh = float(src.h);
    // The last rectangle is one column too wide. A turned copy needs the exact source size, so it
    // must be refused, unlike in the nearest copy.
    const SDL_FRect rects[] = {{25, 20, sw, sh}, {24.4f, 17.8f, sw, sh}, {-20, -15, sw, sh}, {70, 55, sw, sh}, {12, 9, sw + 1, sh}};
    for (const Mod& mod : kMods)
      for (const Turn& t : turns)
        for (const SDL_FRect& r : rects)
          for (const SoftBlend::BlockMap* map : {&blocks, noBlocks}) {
            SDL_Surface* expected = Backdrop(96, 80);
            SDL_Surface* actual = Backdrop(96, 80);
            // The pivot is relative to the rectangle's corner. A third of the height, not half,
            // makes a mixed-up pivot or flip show in the pixels.
            const SDL_FPoint centre{r.w / 2, r.h / 3};
            // No SDL copy stands in here: the reference refuses only for the size, never for the
            // tint, so a refusal has to be matched by a refusal.
            const bool want = VantoTest::SoftBlendReference::CopyEx(expected, flush.renderer, px.data(), w, map, src, r, centre, t.angle, t.flipX,
                                                                     t.flipY, mod.c);
            const bool got = SoftBlend::CopyEx(actual, flush.renderer, px.data(), w, map, src, r, centre, t.angle, t.flipX, t.flipY, mod.c);
            const std::string where = std::string(mod.name) + (map ? " blocks" : " no blocks") + " angle " + std::to_string(t.angle) +
                                      (t.flipX ? " flipX" : "") + (t.flipY ? " flipY" : "") + " src " + std::to_string(src.x) + " rect " +
                                      std::to_string(r.x) + "," + std::to_string(r.y);
            EXPECT_EQ(got, want) << where;
            EXPECT_EQ(Compare(expected, actual), "") << where;
            SDL_FreeSurface(expected);
            SDL_FreeSurface(actual);
          }
  }
}

}  // namespace
