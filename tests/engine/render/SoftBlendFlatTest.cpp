// The stretched copy of a one-colour picture done by the device itself must give SDL's pixels
// to the bit: a shade over the screen or a panel's middle looks the same on either path.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/platform/sdl/SdlSoftBlend.h"

namespace {

using namespace Vanto;

// Every target value in each channel: red and blue along x, green along y, alpha mixed.
SDL_Surface* Backdrop() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = std::uint8_t(255 - x), p[3] = std::uint8_t((x * 7 + y) & 255);
    }
  return s;
}

struct FlatCase {
  std::uint8_t texel[4];
  std::uint8_t mod[4];
};

TEST(SoftBlendFlat, StretchedOneColourMatchesSdlToTheBit) {
  const FlatCase cases[] = {
      {{255, 255, 255, 255}, {27, 36, 55, 153}},   // a white image tinted into a shade
      {{255, 255, 255, 255}, {255, 255, 255, 100}}, // alpha only
      {{255, 255, 255, 255}, {100, 150, 200, 255}}, // colour only
      {{200, 100, 50, 255}, {255, 255, 255, 255}},  // opaque, plain: a copy
      {{10, 20, 30, 128}, {255, 255, 255, 255}},    // translucent texel, plain blend
      {{10, 20, 30, 128}, {90, 255, 17, 201}},      // translucent texel, modulated
      {{255, 255, 255, 255}, {0, 0, 0, 0}},         // faded out
      {{40, 50, 60, 0}, {255, 255, 255, 255}},      // clear
      {{40, 50, 60, 0}, {90, 255, 17, 201}},        // clear, modulated
  };
  // Stretched inside the target, over its edge (SDL's intermediate surface), at a fractional
  // place; and 1:1 (SDL's plain blit).
  const SDL_FRect rects[] = {{0, 0, 256, 256}, {-13.5f, 7.25f, 300, 240.9f}, {31.7f, 2.2f, 97.6f, 201.3f}, {10, 20, 16, 16}};
  for (const FlatCase& c : cases)
    for (const SDL_FRect& r : rects) {
      SDL_Surface* bySdl = Backdrop();
      SDL_Surface* byKernel = Backdrop();
      SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(bySdl);
      ASSERT_NE(renderer, nullptr);
      SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 16, 16);
      std::uint8_t texels[16 * 16 * 4];
      for (int i = 0; i < 256; ++i) std::memcpy(texels + i * 4, c.texel, 4);
      SDL_UpdateTexture(tex, nullptr, texels, 64);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
      SDL_SetTextureColorMod(tex, c.mod[0], c.mod[1], c.mod[2]);
      SDL_SetTextureAlphaMod(tex, c.mod[3]);
      SDL_RenderCopyF(renderer, tex, nullptr, &r);
      SDL_RenderFlush(renderer);

      SoftBlend::BlockMap blocks;
      SoftBlend::Classify(texels, 16, 16, blocks);
      std::uint32_t texel = 0;
      ASSERT_TRUE(SoftBlend::FlatSource(blocks, {0, 0, 16, 16}, &texel));
      SoftBlend::FlatCopy(byKernel, renderer, texel, r,
                          {c.mod[0] / 255.0f, c.mod[1] / 255.0f, c.mod[2] / 255.0f, c.mod[3] / 255.0f});

      int differ = 0, firstX = -1, firstY = -1;
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
          if (std::memcmp(static_cast<std::uint8_t*>(bySdl->pixels) + y * bySdl->pitch + x * 4,
                          static_cast<std::uint8_t*>(byKernel->pixels) + y * byKernel->pitch + x * 4, 4) != 0) {
            if (!differ++) firstX = x, firstY = y;
          }
      EXPECT_EQ(differ, 0) << "texel " << int(c.texel[0]) << "," << int(c.texel[1]) << "," << int(c.texel[2]) << "," << int(c.texel[3])
                           << " mod " << int(c.mod[0]) << "," << int(c.mod[1]) << "," << int(c.mod[2]) << "," << int(c.mod[3]) << " rect "
                           << r.x << "," << r.y << " " << r.w << "x" << r.h << ": first at " << firstX << "," << firstY;
      SDL_DestroyTexture(tex);
      SDL_DestroyRenderer(renderer);
      SDL_FreeSurface(bySdl);
      SDL_FreeSurface(byKernel);
    }
}

TEST(SoftBlendFlat, OnlyAOneColourSourceIsFlat) {
  std::vector<std::uint8_t> px(32 * 16 * 4, 255);
  // The right half's last column another colour.
  for (int y = 0; y < 16; ++y) px[(y * 32 + 31) * 4] = 0;
  SoftBlend::BlockMap blocks;
  SoftBlend::Classify(px.data(), 32, 16, blocks);
  std::uint32_t texel = 0;
  EXPECT_TRUE(SoftBlend::FlatSource(blocks, {0, 0, 16, 16}, &texel));
  EXPECT_EQ(texel, 0xffffffffu);
  EXPECT_FALSE(SoftBlend::FlatSource(blocks, {0, 0, 32, 16}, &texel));
  EXPECT_FALSE(SoftBlend::FlatSource(blocks, {16, 0, 20, 16}, &texel));  // beyond the picture
}

}  // namespace
