// Text for the SDL renderer: fonts found through fontconfig (DejaVu Sans for Latin, Droid
// Sans Fallback for CJK, Nanum Gothic for Hangul, a content font first when a text names one), a fallback per
// character (asking fontconfig for any installed font as a last resort), line breaking at spaces and between CJK characters, and a cache of rendered
// blocks so that a text that does not change is rendered once.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/RenderDevice.h"

namespace Vanto {

class SdlText {
public:
  explicit SdlText(SDL_Renderer* renderer);
  ~SdlText();
  SdlText(const SdlText&) = delete;
  SdlText& operator=(const SdlText&) = delete;

  struct Block {
    SDL_Texture* texture = nullptr;  // white, tinted when drawn; none on the software renderer
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;
    std::vector<std::uint8_t> coverage;  // alpha per pixel, kept on the software renderer
    mutable SDL_Texture* tinted = nullptr;
    mutable std::uint32_t tint = 0;
  };
  // The rendered text, wrapped at maxWidth (<= 0: only at line breaks); null when nothing
  // can be drawn.
  const Block* Get(const std::string& text, const TextStyle& style, int maxWidth);
  static bool Drawable(const Block& b) { return b.texture || !b.coverage.empty(); }
  // The block in one colour, alpha included, in `format` (remade when the colour changes). On
  // the software renderer a colour-modulated copy takes a slow per-pixel path; a plain blend
  // of a texture in the target's format is the fast one.
  SDL_Texture* Tinted(const Block& block, SDL_Color color, std::uint32_t format);
  Vector2 Measure(const std::string& text, const TextStyle& style, int maxWidth);
  // Drops blocks not used for a while; call once per frame.
  void EndFrame();
  std::size_t CachedBlocks() const { return blocks_.size(); }
  std::uint64_t BlocksRendered() const { return rendered_; }

  // The system font files in fallback order (found once per process).
  static std::vector<std::string> SystemFontFiles();
  // An installed font file with the character, added to the system list; its index or -1.
  static int FallbackFor(char32_t cp);

private:
  struct Glyph {
    char32_t cp;
    int face;
    int advance;
  };
  struct Layout {
    std::vector<std::vector<Glyph>> lines;
    std::vector<int> widths;
    std::vector<TTF_Font*> faces;
    int width = 0, height = 0, lineHeight = 0, ascent = 0;
  };
  std::vector<TTF_Font*> Chain(const TextStyle& style);
  TTF_Font* OpenSystem(std::size_t index, int size);
  bool DoLayout(const std::string& text, const TextStyle& style, int maxWidth, Layout& out);
  // SDL_ttf opened and initialised (on the first text laid out).
  static bool TtfReady();
  // The key of a block on disk: everything its pixels depend on, the base fonts' files and
  // stamps included.
  static std::string DiskKey(const std::string& text, const TextStyle& style, int maxWidth);

  SDL_Renderer* renderer_;
  bool software_ = false;
  std::map<std::pair<std::size_t, int>, TTF_Font*> systemFonts_;
  std::map<std::pair<std::uint64_t, int>, TTF_Font*> contentFonts_;
  std::vector<std::shared_ptr<Font>> keepAlive_;
  using Key = std::tuple<std::string, std::uint64_t, int, int, int, float>;
  std::map<Key, Block> blocks_;
  std::uint64_t frame_ = 0;
  std::uint64_t rendered_ = 0;
};

}  // namespace Vanto
