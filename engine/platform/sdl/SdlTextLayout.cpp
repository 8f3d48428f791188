// Text layout: UTF-8 decoding, the font chain with fallback per character, line breaking.
#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/platform/sdl/SdlText.h"
#include "engine/platform/sdl/SdlTextParts.h"

namespace Vanto {
namespace TextParts {

// Picks the shortest of the four forms by range, then writes a lead byte and continuation bytes of
// six bits each. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& s, char32_t cp) {
  if (cp < 0x80) s += char(cp);
  else if (cp < 0x800) {
    s += char(0xC0 | (cp >> 6));
    s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | (cp >> 18));
    s += char(0x80 | ((cp >> 12) & 0x3F));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace TextParts

using namespace TextParts;

namespace {

// Malformed bytes don't stop the decoding: a byte that starts no complete sequence yields U+FFFD
// and the loop resumes at the byte after it.
std::vector<char32_t> DecodeUtf8(const std::string& s) {
  std::vector<char32_t> out;
  std::size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Refusing a sequence cut off by the end of the string lets the loop below read its
    // continuation bytes without a bounds check.
    if (len == 0 || i + std::size_t(len) > n) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // A bad sequence gives up only its lead byte, so characters inside it survive: E2 41 42
    // decodes to U+FFFD, "A", "B".
    i += ok ? std::size_t(len) : 1;
  }
  return out;
}

// Scripts written without spaces: a line may break between any two of their characters.
bool BreaksAnywhere(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x3000 && cp <= 0x30FF);
}

}  // namespace

// `index` is a position in SystemFontFiles(). FallbackFor only appends to that list, so the
// indexes used as cache keys keep naming the same files.
TTF_Font* SdlText::OpenSystem(std::size_t index, int size) {
  auto key = std::make_pair(index, size);
  if (auto it = systemFonts_.find(key); it != systemFonts_.end()) return it->second;
  auto files = SystemFontFiles();
  TTF_Font* f = index < files.size() ? Ttf().OpenFont(files[index].c_str(), size) : nullptr;
  if (!f && index < files.size()) Debug::LogError("Font \"" + files[index] + "\" could not be opened: " + SDL_GetError());
  // A null is cached too, so a file that cannot be opened is tried and logged once per size.
  systemFonts_[key] = f;
  return f;
}

// Faces in order of preference: the style's own font, then one system font. Empty when SDL_ttf is
// not ready or nothing opens, which makes DoLayout return false.
std::vector<TTF_Font*> SdlText::Chain(const TextStyle& style) {
  std::vector<TTF_Font*> chain;
  if (!TtfReady()) return chain;
  // DoLayout clamps to the same range for its fallback fonts, so both reach the same systemFonts_
  // entries and its pointer comparison recognises a face already in the chain.
  int size = std::clamp(style.size, 1, 512);
  if (style.font) {
    auto key = std::make_pair(style.font->Id(), size);
    auto it = contentFonts_.find(key);
    if (it == contentFonts_.end()) {
      const auto& bytes = style.font->Bytes();
      // SDL reads the bytes in place and the font needs them while it is open, hence the entry in
      // keepAlive_. The 1 makes closing the font free the SDL_RWops as well.
      TTF_Font* f = bytes.empty() ? nullptr : Ttf().OpenFontRW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, size);
      if (!f) Debug::LogError("Font \"" + style.font->Path() + "\" could not be read: " + SDL_GetError() + "; using the system fonts.");
      else keepAlive_.push_back(style.font);
      it = contentFonts_.emplace(key, f).first;
    }
    if (it->second) chain.push_back(it->second);
  }
  // The first system font that opens; the others are opened when a character needs them.
  const std::size_t systemCount = SystemFontFiles().size();
  for (std::size_t i = 0; i < systemCount; ++i)
    if (TTF_Font* f = OpenSystem(i, size)) {
      chain.push_back(f);
      break;
    }
  return chain;
}

// Fills lines greedily, one character at a time. Each glyph stores its face as an index into
// out.faces, so faces may be appended but not reordered.
bool SdlText::DoLayout(const std::string& text, const TextStyle& style, int maxWidth, Layout& out) {
  out.faces = Chain(style);
  if (out.faces.empty()) return false;
  std::vector<bool> used(out.faces.size(), false);
  // The first face counts even when no glyph uses it, so an empty text still gets a line height.
  used[0] = true;
  out.lines.assign(1, {});
  std::vector<Glyph>* line = &out.lines.back();
  // Index in the current line just after the last place it may break; 0 means there is none.
  std::size_t breakAt = 0;
  int width = 0;
  auto widthOf = [](const std::vector<Glyph>& l, std::size_t from, std::size_t to) {
    int w = 0;
    for (std::size_t i = from; i < to; ++i) w += l[i].advance;
    return w;
  };
  for (char32_t cp : DecodeUtf8(text)) {
    if (cp == '\r') continue;
    if (cp == '\n') {
      out.lines.emplace_back();
      line = &out.lines.back();
      breakAt = 0;
      width = 0;
      continue;
    }
    if (cp == '\t') cp = ' ';
    int face = -1;
    for (std::size_t i = 0; i < out.faces.size(); ++i)
      if (Ttf().GlyphIsProvided32(out.faces[i], cp)) {
        face = int(i);
        break;
      }
    if (face < 0 && cp > ' ') {
      // None of the fonts so far has it: the other system fonts in their order, then whatever
      // installed font fontconfig finds with it.
      const int size = std::clamp(style.size, 1, 512);
      auto tryFace = [&](TTF_Font* f) {
        // Faces already in the chain were asked by the loop above. `used` has to grow together
        // with out.faces, as both share indexes.
        if (!f || std::find(out.faces.begin(), out.faces.end(), f) != out.faces.end() || !Ttf().GlyphIsProvided32(f, cp)) return false;
        out.faces.push_back(f);
        used.push_back(false);
        face = int(out.faces.size()) - 1;
        return true;
      };
      const std::size_t systemCount = SystemFontFiles().size();
      for (std::size_t i = 0; i < systemCount && face < 0; ++i) tryFace(OpenSystem(i, size));
      if (face < 0)
        if (int file = FallbackFor(cp); file >= 0) tryFace(OpenSystem(std::size_t(file), size));
    }
    if (face < 0) face = 0;
    int advance = 0;
    Ttf().GlyphMetrics32(out.faces[std::size_t(face)], cp, nullptr, nullptr, nullptr, nullptr, &advance);
    // A glyph wider than maxWidth still goes on an empty line, and a space may overhang the edge
    // instead of starting a new line.
    if (style.wrap && maxWidth > 0 && width + advance > maxWidth && !line->empty() && cp != ' ') {
      std::vector<Glyph> rest;
      // With advances of 10 and maxWidth 50, "ab cdef" overflows at "e" with breakAt 3: "cd" moves
      // to the next line and "ab " loses its space. Without an earlier break the word is split
      // before the current character.
      if (breakAt > 0 && breakAt < line->size()) {
        rest.assign(line->begin() + long(breakAt), line->end());
        line->resize(breakAt);
      }
      while (!line->empty() && line->back().cp == ' ') line->pop_back();
      out.lines.push_back(std::move(rest));
      // The push may have reallocated out.lines, so the old pointer cannot be kept.
      line = &out.lines.back();
      width = widthOf(*line, 0, line->size());
      breakAt = 0;
    }
    if (cp == ' ' && line->empty() && out.lines.size() > 1 && style.wrap && maxWidth > 0 && width == 0) continue;
    line->push_back({cp, face, advance});
    used[std::size_t(face)] = true;
    width += advance;
    // The break lies after the character, so a space stays on the upper line, where wrapping trims
    // it.
    if (cp == ' ' || BreaksAnywhere(cp)) breakAt = line->size();
  }
  int ascent = 0, descent = 0;
  // Only faces that count as used shape the line, so a system font merely standing by in the chain
  // does not make it taller.
  for (std::size_t i = 0; i < out.faces.size(); ++i)
    if (used[i]) {
      ascent = std::max(ascent, Ttf().FontAscent(out.faces[i]));
      // SDL_ttf gives the descent as a negative number below the baseline.
      descent = std::max(descent, -Ttf().FontDescent(out.faces[i]));
    }
  out.ascent = ascent;
  // With a line skip of 20, ascent 18, descent 6 and spacing 1.5, the height is 24 * 1.5 = 36. The
  // floor of 0.1 keeps a zero or negative spacing from collapsing the lines.
  out.lineHeight = int(float(std::max(Ttf().FontLineSkip(out.faces[0]), ascent + descent)) * std::max(0.1f, style.lineSpacing));
  out.widths.clear();
  out.width = 0;
  // Summed afresh because wrapping has moved glyphs and trimmed spaces.
  for (auto& l : out.lines) {
    int w = widthOf(l, 0, l.size());
    out.widths.push_back(w);
    out.width = std::max(out.width, w);
  }
  out.height = out.lineHeight * int(out.lines.size());
  return true;
}

}  // namespace Vanto
