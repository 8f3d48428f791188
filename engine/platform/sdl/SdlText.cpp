// Text blocks for the SDL renderer: made from a layout or the disk cache, tinted, dropped unused.
#include "engine/platform/sdl/SdlText.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/platform/sdl/SdlTextParts.h"

namespace Vanto {

using namespace TextParts;

// Turns a text and its style into a block of pixels that is kept between frames. Get looks in
// memory first, then, on the software renderer, on disk, and only then lays the text out and draws
// its glyphs. The software renderer keeps each block as coverage, which Tinted colours on demand;
// other renderers keep a white texture. Get stamps blocks with the frame number that EndFrame
// advances, so a pointer from Get holds until an EndFrame drops that block.
SdlText::SdlText(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// The textures belong to the renderer given to the constructor, so this object must be destroyed
// before that renderer.
SdlText::~SdlText() {
  for (auto& [k, b] : blocks_) {
    if (b.texture) SDL_DestroyTexture(b.texture);
    if (b.tinted) SDL_DestroyTexture(b.tinted);
  }
  for (auto& [k, f] : systemFonts_) Ttf().CloseFont(f);
  for (auto& [k, f] : contentFonts_) Ttf().CloseFont(f);
  // TTF stays initialised: other devices of the process may use it.
}

Vector2 SdlText::Measure(const std::string& text, const TextStyle& style, int maxWidth) {
  // A block on disk knows its size; then no font is opened for it.
  int w = 0, h = 0;
  if (software_ && LoadTextBlock(DiskKey(text, style, maxWidth), w, h, nullptr)) return {float(w), float(h)};
  Layout l;
  if (!DoLayout(text, style, maxWidth, l)) return {};
  return {float(l.width), float(l.height)};
}

const SdlText::Block* SdlText::Get(const std::string& text, const TextStyle& style, int maxWidth) {
  int halign = int(style.alignment) % 3;
  // Without wrapping maxWidth counts as 0, so calls that differ only in it share one block.
  Key key{text, style.font ? style.font->Id() : 0, style.size, style.wrap ? maxWidth : 0, halign, style.lineSpacing};
  if (auto it = blocks_.find(key); it != blocks_.end()) {
    it->second.lastUsed = frame_;
    // An entry can be empty, left by a text that could not be drawn; it gives null again without a
    // new layout.
    return Drawable(it->second) ? &it->second : nullptr;
  }
  Block block;
  block.lastUsed = frame_;
  // The software renderer draws from coverage alone: a block on disk needs no font.
  const std::string diskKey = software_ ? DiskKey(text, style, maxWidth) : std::string();
  if (software_ && LoadTextBlock(diskKey, block.width, block.height, &block.coverage)) {
    auto& stored = blocks_[key] = std::move(block);
    return &stored;
  }
  Layout l;
  if (DoLayout(text, style, style.wrap ? maxWidth : 0, l) && l.width > 0 && l.height > 0) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, l.width, l.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
      // Transparent white under white glyphs: blending keeps the colour white at the edges.
      SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 0));
      const SDL_Color white{255, 255, 255, 255};
      for (std::size_t li = 0; li < l.lines.size(); ++li) {
        const auto& glyphs = l.lines[li];
        // halign is the share of the slack in halves: with a block 100 wide and a line of 60, 0
        // starts at 0, 1 at 20 and 2 at 40.
        int x = (l.width - l.widths[li]) * halign / 2;
        int y = int(li) * l.lineHeight;
        for (std::size_t i = 0; i < glyphs.size();) {
          std::size_t j = i;
          std::string run;
          int runWidth = 0;
          bool blank = true;
          // Neighbouring glyphs of one face are drawn in a single call. x then moves by their
          // summed layout advances, not by the drawn width, and blank runs move it too.
          while (j < glyphs.size() && glyphs[j].face == glyphs[i].face) {
            AppendUtf8(run, glyphs[j].cp);
            runWidth += glyphs[j].advance;
            blank = blank && glyphs[j].cp == ' ';
            ++j;
          }
          TTF_Font* font = l.faces[std::size_t(glyphs[i].face)];
          if (!blank) {
            if (SDL_Surface* rs = Ttf().RenderUTF8_Blended(font, run.c_str(), white)) {
              SDL_SetSurfaceBlendMode(rs, SDL_BLENDMODE_BLEND);
              // Puts faces of different ascent on one baseline: with a line ascent of 20 and a
              // font ascent of 16, the run starts 4 pixels lower.
              SDL_Rect dst{x, y + l.ascent - Ttf().FontAscent(font), rs->w, rs->h};
              SDL_BlitSurface(rs, nullptr, surface, &dst);
              SDL_FreeSurface(rs);
            }
          }
          x += runWidth;
          i = j;
        }
      }
      if (software_) {
        block.coverage.resize(std::size_t(surface->w) * std::size_t(surface->h));
        for (int y = 0; y < surface->h; ++y) {
          // Surface rows may be padded, so they are stepped by pitch, while coverage is packed at
          // exactly width x height, the size StoreTextBlock insists on.
          const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + std::size_t(y) * std::size_t(surface->pitch);
          for (int x = 0; x < surface->w; ++x) block.coverage[std::size_t(y) * std::size_t(surface->w) + std::size_t(x)] = row[x * 4 + 3];
        }
        StoreTextBlock(diskKey, surface->w, surface->h, block.coverage);
      }
      // The software renderer draws text from its coverage (tinted copies or straight onto the
      // surface), never from the white texture.
      if (!software_) {
        block.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        if (block.texture) SDL_SetTextureBlendMode(block.texture, SDL_BLENDMODE_BLEND);
      }
      block.width = surface->w;
      block.height = surface->h;
      SDL_FreeSurface(surface);
      ++rendered_;
    }
  }
  // Stored even when layout or drawing failed, so a hopeless text is not tried every frame.
  auto& stored = blocks_[key] = block;
  return Drawable(stored) ? &stored : nullptr;
}

// A block holds one tinted texture, so drawing it in two colours by turns refills it each time.
SDL_Texture* SdlText::Tinted(const Block& b, SDL_Color c, std::uint32_t format) {
  std::uint32_t tint = std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16 | std::uint32_t(c.a) << 24;
  if (b.coverage.empty()) return nullptr;
  if (b.tinted && b.tint == tint) return b.tinted;
  if (!b.tinted) {
    b.tinted = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, b.width, b.height);
    if (!b.tinted) return nullptr;
    SDL_SetTextureBlendMode(b.tinted, SDL_BLENDMODE_BLEND);
  }
  std::vector<std::uint8_t> rgba(b.coverage.size() * 4);
  for (std::size_t i = 0; i < b.coverage.size(); ++i) {
    rgba[i * 4] = c.r;
    rgba[i * 4 + 1] = c.g;
    rgba[i * 4 + 2] = c.b;
    // Rounds to nearest: 128 of 255 coverage at alpha 128 gives 16511 / 255 = 64, and full
    // coverage gives the colour's alpha exactly.
    rgba[i * 4 + 3] = std::uint8_t((unsigned(b.coverage[i]) * c.a + 127) / 255);
  }
  // The buffer and both pitches assume four bytes per pixel, so the format must be a 32-bit one.
  if (format != SDL_PIXELFORMAT_RGBA32) {
    std::vector<std::uint8_t> converted(rgba.size());
    SDL_ConvertPixels(b.width, b.height, SDL_PIXELFORMAT_RGBA32, rgba.data(), b.width * 4, format, converted.data(), b.width * 4);
    rgba.swap(converted);
  }
  SDL_UpdateTexture(b.tinted, nullptr, rgba.data(), b.width * 4);
  b.tint = tint;
  return b.tinted;
}

void SdlText::EndFrame() {
  ++frame_;
  if (blocks_.size() < 256) return;
  for (auto it = blocks_.begin(); it != blocks_.end();) {
    // At frame 500 a block last used at 380 stays and one from 379 goes; below 256 blocks nothing
    // is dropped, whatever its age.
    if (frame_ - it->second.lastUsed > 120) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      if (it->second.tinted) SDL_DestroyTexture(it->second.tinted);
      it = blocks_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Vanto
