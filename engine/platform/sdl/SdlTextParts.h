// Shared by the text files of the SDL platform: SDL_ttf and fontconfig opened on demand, the
// system font list, UTF-8 writing and the disk cache of rendered blocks.
#pragma once

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Vanto::TextParts {

struct TtfLibrary {
  decltype(&::TTF_WasInit) WasInit = nullptr;
  decltype(&::TTF_Init) Init = nullptr;
  decltype(&::TTF_CloseFont) CloseFont = nullptr;
  decltype(&::TTF_OpenFont) OpenFont = nullptr;
  decltype(&::TTF_OpenFontRW) OpenFontRW = nullptr;
  decltype(&::TTF_GlyphIsProvided32) GlyphIsProvided32 = nullptr;
  decltype(&::TTF_GlyphMetrics32) GlyphMetrics32 = nullptr;
  decltype(&::TTF_FontAscent) FontAscent = nullptr;
  decltype(&::TTF_FontDescent) FontDescent = nullptr;
  decltype(&::TTF_FontLineSkip) FontLineSkip = nullptr;
  decltype(&::TTF_RenderUTF8_Blended) RenderUTF8_Blended = nullptr;
  bool ok = false;
  std::string error;
};

// SDL_ttf's functions; `ok` false (with `error`) when the library or one of them is missing.
const TtfLibrary& Ttf();

struct FcLibrary {
  decltype(&::FcInit) Init = nullptr;
  decltype(&::FcNameParse) NameParse = nullptr;
  decltype(&::FcConfigSubstitute) ConfigSubstitute = nullptr;
  decltype(&::FcDefaultSubstitute) DefaultSubstitute = nullptr;
  decltype(&::FcFontMatch) FontMatch = nullptr;
  decltype(&::FcPatternGetString) PatternGetString = nullptr;
  decltype(&::FcPatternDestroy) PatternDestroy = nullptr;
  decltype(&::FcPatternCreate) PatternCreate = nullptr;
  decltype(&::FcCharSetCreate) CharSetCreate = nullptr;
  decltype(&::FcCharSetAddChar) CharSetAddChar = nullptr;
  decltype(&::FcPatternAddCharSet) PatternAddCharSet = nullptr;
  decltype(&::FcPatternGetCharSet) PatternGetCharSet = nullptr;
  decltype(&::FcCharSetHasChar) CharSetHasChar = nullptr;
  decltype(&::FcCharSetDestroy) CharSetDestroy = nullptr;
  bool ok = false;
  std::string error;
};

const FcLibrary& Fc();
// fontconfig opened and initialised (once per process; logged when it cannot be).
bool FontconfigReady();

std::mutex& FontListMutex();
// The system font files in fallback order, fallback fonts appended as they are found. With
// FontListMutex held.
std::vector<std::string>& FontList();
// The files and stamps of the fonts every text starts from; set with FontList. With
// FontListMutex held.
std::string& BaseFontStamp();

void AppendUtf8(std::string& s, char32_t cp);

// The block of `key` from disk: its size, and its coverage when `coverage` is given.
bool LoadTextBlock(const std::string& key, int& width, int& height, std::vector<std::uint8_t>* coverage);
void StoreTextBlock(const std::string& key, int width, int height, const std::vector<std::uint8_t>& coverage);

}  // namespace Vanto::TextParts
