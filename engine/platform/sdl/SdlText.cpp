#include "engine/platform/sdl/SdlText.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/core/Files.h"
#include "engine/core/Platform.h"
#include "engine/render/RasterCache.h"

namespace Vanto {
namespace {

// SDL_ttf and fontconfig (with FreeType, HarfBuzz and GLib behind them) are opened when a text
// is first laid out or a font first looked up, not at start: a start that finds its texts in
// the disk cache and its fonts in the font list needs neither.
void* OpenLibrary(std::initializer_list<const char*> names, std::string& error) {
  for (const char* name : names)
    if (void* h = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return h;
  const char* why = ::dlerror();
  error = why ? why : "not found";
  return nullptr;
}

template <class F>
bool Bind(void* handle, const char* name, F& out) {
  out = handle ? reinterpret_cast<F>(::dlsym(handle, name)) : nullptr;
  return out != nullptr;
}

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

const TtfLibrary& Ttf() {
  static const TtfLibrary lib = [] {
    TtfLibrary l;
    void* h = OpenLibrary({"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"}, l.error);
    l.ok = Bind(h, "TTF_WasInit", l.WasInit) && Bind(h, "TTF_Init", l.Init) && Bind(h, "TTF_CloseFont", l.CloseFont) &&
           Bind(h, "TTF_OpenFont", l.OpenFont) && Bind(h, "TTF_OpenFontRW", l.OpenFontRW) &&
           Bind(h, "TTF_GlyphIsProvided32", l.GlyphIsProvided32) && Bind(h, "TTF_GlyphMetrics32", l.GlyphMetrics32) &&
           Bind(h, "TTF_FontAscent", l.FontAscent) && Bind(h, "TTF_FontDescent", l.FontDescent) &&
           Bind(h, "TTF_FontLineSkip", l.FontLineSkip) && Bind(h, "TTF_RenderUTF8_Blended", l.RenderUTF8_Blended);
    if (h && !l.ok) l.error = "SDL_ttf lacks a function this engine uses (2.0.18 or later is needed)";
    return l;
  }();
  return lib;
}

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

const FcLibrary& Fc() {
  static const FcLibrary lib = [] {
    FcLibrary l;
    void* h = OpenLibrary({"libfontconfig.so.1", "libfontconfig.so"}, l.error);
    l.ok = Bind(h, "FcInit", l.Init) && Bind(h, "FcNameParse", l.NameParse) && Bind(h, "FcConfigSubstitute", l.ConfigSubstitute) &&
           Bind(h, "FcDefaultSubstitute", l.DefaultSubstitute) && Bind(h, "FcFontMatch", l.FontMatch) &&
           Bind(h, "FcPatternGetString", l.PatternGetString) && Bind(h, "FcPatternDestroy", l.PatternDestroy) &&
           Bind(h, "FcPatternCreate", l.PatternCreate) && Bind(h, "FcCharSetCreate", l.CharSetCreate) &&
           Bind(h, "FcCharSetAddChar", l.CharSetAddChar) && Bind(h, "FcPatternAddCharSet", l.PatternAddCharSet) &&
           Bind(h, "FcPatternGetCharSet", l.PatternGetCharSet) && Bind(h, "FcCharSetHasChar", l.CharSetHasChar) &&
           Bind(h, "FcCharSetDestroy", l.CharSetDestroy);
    if (h && !l.ok) l.error = "fontconfig lacks a function this engine uses";
    return l;
  }();
  return lib;
}

std::vector<char32_t> DecodeUtf8(const std::string& s) {
  std::vector<char32_t> out;
  std::size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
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
    i += ok ? std::size_t(len) : 1;
  }
  return out;
}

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

// Scripts written without spaces: a line may break between any two of their characters.
bool BreaksAnywhere(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x3000 && cp <= 0x30FF);
}

std::string FindFontFile(const char* family, bool& exact) {
  std::string file;
  FcPattern* pat = Fc().NameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pat) return file;
  Fc().ConfigSubstitute(nullptr, pat, FcMatchPattern);
  Fc().DefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = Fc().FontMatch(nullptr, pat, &result);
  if (match) {
    FcChar8* path = nullptr;
    FcChar8* fam = nullptr;
    bool sameFamily = Fc().PatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch &&
                      std::string(reinterpret_cast<char*>(fam)) == family;
    if (Fc().PatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
    exact = sameFamily && !file.empty();
    if (!sameFamily)
      Debug::LogWarning(std::string("Font \"") + family + "\" is not installed; using \"" + file + "\" instead.");
    Fc().PatternDestroy(match);
  }
  Fc().PatternDestroy(pat);
  return file;
}

// The families tried for every text, in fallback order.
constexpr const char* kFamilies[] = {"DejaVu Sans", "Droid Sans Fallback", "NanumGothic"};

bool FontconfigReady() {
  static const bool ready = [] {
    if (!Fc().ok) {
      Debug::LogError("fontconfig could not be opened (" + Fc().error + "); texts will not be drawn.");
      return false;
    }
    bool ok = Fc().Init();
    if (!ok) Debug::LogError("fontconfig could not be initialised; texts will not be drawn.");
    return ok;
  }();
  return ready;
}

// The font files found for kFamilies are kept in the cache directory with their sizes and
// times, so that a start need not load fontconfig's configuration (the slowest part of the
// first text) while the files stay as they were.
std::string FontListCacheHeader() {
  std::string h = "vanto-font-files 1";
  for (const char* f : kFamilies) h.append("|").append(f);
  return h;
}

std::string FileStamp(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

std::string FontListCachePath() {
  std::string dir = Application::TemporaryCachePath();
  return dir.empty() ? dir : dir + "/font-files.txt";
}

bool LoadFontListCache(std::vector<std::string>& files) {
  const std::string path = FontListCachePath();
  std::vector<std::uint8_t> bytes;
  if (path.empty() || Files::ReadWhole(path, bytes) != 0) return false;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  if (!std::getline(in, line) || line != FontListCacheHeader()) return false;
  std::vector<std::string> found;
  while (std::getline(in, line)) {
    auto tab = line.find('\t');
    if (tab == std::string::npos) return false;
    std::string file = line.substr(0, tab);
    if (FileStamp(file) != line.substr(tab + 1)) return false;
    found.push_back(std::move(file));
  }
  if (found.size() != std::size(kFamilies)) return false;
  for (auto& f : found)
    if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(std::move(f));
  return true;
}

void StoreFontListCache(const std::vector<std::string>& familyFiles) {
  const std::string path = FontListCachePath();
  if (path.empty()) return;
  std::string text = FontListCacheHeader() + "\n";
  for (const std::string& f : familyFiles) {
    std::string stamp = FileStamp(f);
    if (stamp.empty()) return;
    text.append(f).append("\t").append(stamp).append("\n");
  }
  std::error_code ec;
  std::filesystem::create_directories(Application::TemporaryCachePath(), ec);
  Files::ReplaceUnsynced(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Rendered text blocks kept on disk ("<cache>/texts"), so that a start whose texts, fonts and
// sizes are unchanged opens no font at all. An entry holds its whole key (compared in full) and
// a hash of its coverage; one that does not match is removed and made again.
constexpr char kTextMagic[4] = {'V', 'T', 'X', 'T'};
constexpr std::uint32_t kTextVersion = 1;
constexpr std::uint32_t kTextMaxSide = 8192;

struct TextHeader {
  char magic[4];
  std::uint32_t version;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t keySize;
  std::uint32_t reserved;
  std::uint64_t coverage;  // hash of the coverage bytes
};
static_assert(sizeof(TextHeader) == 32);

std::string TextCacheDir() {
  std::string cache = Application::TemporaryCachePath();
  return cache.empty() ? cache : cache + "/texts";
}

std::string TextEntryPath(const std::string& dir, const std::string& key) {
  char name[40];
  std::snprintf(name, sizeof name, "%016llx.text",
                static_cast<unsigned long long>(RasterCache::Hash(reinterpret_cast<const std::uint8_t*>(key.data()), key.size())));
  return dir + "/" + name;
}

// The block of `key` from disk: its size, and its coverage when `coverage` is given.
bool LoadTextBlock(const std::string& key, int& width, int& height, std::vector<std::uint8_t>* coverage) {
  const std::string dir = TextCacheDir();
  if (dir.empty()) return false;
  const std::string path = TextEntryPath(dir, key);
  std::vector<std::uint8_t> bytes;
  if (Files::ReadWhole(path, bytes) != 0) return false;
  TextHeader h{};
  bool sound = bytes.size() >= sizeof h;
  if (sound) {
    std::memcpy(&h, bytes.data(), sizeof h);
    const std::size_t pixels = std::size_t(h.width) * std::size_t(h.height);
    sound = std::memcmp(h.magic, kTextMagic, 4) == 0 && h.version == kTextVersion && h.width > 0 && h.height > 0 &&
            h.width <= kTextMaxSide && h.height <= kTextMaxSide && bytes.size() == sizeof h + h.keySize + pixels &&
            h.keySize == key.size() && std::memcmp(bytes.data() + sizeof h, key.data(), key.size()) == 0 &&
            h.coverage == RasterCache::Hash(bytes.data() + sizeof h + h.keySize, pixels);
  }
  if (!sound) {
    // Another key with the same hash is not damage: only a file that is not sound is removed.
    if (bytes.size() >= sizeof h && h.keySize == key.size() && bytes.size() >= sizeof h + h.keySize &&
        std::memcmp(bytes.data() + sizeof h, key.data(), key.size()) != 0)
      return false;
    Debug::LogWarning("Text cache: the entry " + path + " is damaged; it is removed and made again.");
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
  }
  width = int(h.width);
  height = int(h.height);
  if (coverage) coverage->assign(bytes.begin() + long(sizeof h + h.keySize), bytes.end());
  return true;
}

void StoreTextBlock(const std::string& key, int width, int height, const std::vector<std::uint8_t>& coverage) {
  const std::string dir = TextCacheDir();
  if (dir.empty() || width <= 0 || height <= 0 || coverage.size() != std::size_t(width) * std::size_t(height)) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  TextHeader h{};
  std::memcpy(h.magic, kTextMagic, 4);
  h.version = kTextVersion;
  h.width = std::uint32_t(width);
  h.height = std::uint32_t(height);
  h.keySize = std::uint32_t(key.size());
  h.coverage = RasterCache::Hash(coverage.data(), coverage.size());
  std::vector<std::uint8_t> bytes(sizeof h + key.size() + coverage.size());
  std::memcpy(bytes.data(), &h, sizeof h);
  std::memcpy(bytes.data() + sizeof h, key.data(), key.size());
  std::memcpy(bytes.data() + sizeof h + key.size(), coverage.data(), coverage.size());
  if (Files::ReplaceUnsynced(TextEntryPath(dir, key), bytes.data(), bytes.size()) == 0) RasterCache::PruneFolder(dir, ".text");
}

}  // namespace

std::mutex& FontListMutex() {
  static std::mutex m;
  return m;
}

// The files and stamps of the fonts every text starts from (set with the font list, before
// any fallback font joins it): part of the key of a text block on disk.
static std::string& BaseFontStamp() {
  static std::string stamp;
  return stamp;
}

static std::string StampOf(const std::vector<std::string>& files) {
  std::string out;
  for (const std::string& f : files) out.append(f).append("=").append(FileStamp(f)).append(";");
  return out;
}

std::vector<std::string>& FontList() {
  static std::vector<std::string> files;
  static bool ready = false;
  if (!ready) {
    ready = true;
    if (LoadFontListCache(files)) {
      BaseFontStamp() = StampOf(files);
      return files;
    }
    if (!FontconfigReady()) return files;
    // Kept only when every family is installed as itself: a missing one is looked up again
    // next time, in case it has been installed since.
    std::vector<std::string> familyFiles;
    for (const char* family : kFamilies) {
      bool exact = false;
      std::string f = FindFontFile(family, exact);
      if (exact) familyFiles.push_back(f);
      if (!f.empty() && std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
    }
    if (files.empty()) Debug::LogError("No system font was found; texts will not be drawn.");
    if (familyFiles.size() == std::size(kFamilies)) StoreFontListCache(familyFiles);
    BaseFontStamp() = StampOf(files);
  }
  return files;
}

std::vector<std::string> SdlText::SystemFontFiles() {
  std::lock_guard lock(FontListMutex());
  return FontList();
}

int SdlText::FallbackFor(char32_t cp) {
  std::lock_guard lock(FontListMutex());
  static std::set<char32_t> missing;
  std::vector<std::string>& files = FontList();
  if (files.empty() || missing.count(cp) || !FontconfigReady()) return -1;
  int found = -1;
  FcPattern* pat = Fc().PatternCreate();
  FcCharSet* cs = Fc().CharSetCreate();
  Fc().CharSetAddChar(cs, FcChar32(cp));
  Fc().PatternAddCharSet(pat, FC_CHARSET, cs);
  Fc().ConfigSubstitute(nullptr, pat, FcMatchPattern);
  Fc().DefaultSubstitute(pat);
  FcResult result;
  if (FcPattern* match = Fc().FontMatch(nullptr, pat, &result)) {
    FcCharSet* has = nullptr;
    FcChar8* path = nullptr;
    if (Fc().PatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && Fc().CharSetHasChar(has, FcChar32(cp)) &&
        Fc().PatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      std::string file = reinterpret_cast<char*>(path);
      auto it = std::find(files.begin(), files.end(), file);
      if (it == files.end()) it = files.insert(files.end(), file);
      found = int(it - files.begin());
    }
    Fc().PatternDestroy(match);
  }
  Fc().CharSetDestroy(cs);
  Fc().PatternDestroy(pat);
  if (found < 0) missing.insert(cp);
  return found;
}

SdlText::SdlText(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

bool SdlText::TtfReady() {
  // Once per process: SDL_ttf stays initialised for every device.
  static const bool ready = [] {
    if (!Ttf().ok) {
      Debug::LogError("SDL_ttf could not be opened (" + Ttf().error + "); texts will not be drawn.");
      return false;
    }
    bool ok = Ttf().WasInit() > 0 || Ttf().Init() == 0;
    if (!ok) Debug::LogError(std::string("SDL_ttf could not be initialised: ") + SDL_GetError());
    return ok;
  }();
  return ready;
}

SdlText::~SdlText() {
  for (auto& [k, b] : blocks_) {
    if (b.texture) SDL_DestroyTexture(b.texture);
    if (b.tinted) SDL_DestroyTexture(b.tinted);
  }
  for (auto& [k, f] : systemFonts_) Ttf().CloseFont(f);
  for (auto& [k, f] : contentFonts_) Ttf().CloseFont(f);
  // TTF stays initialised: other devices of the process may use it.
}

TTF_Font* SdlText::OpenSystem(std::size_t index, int size) {
  auto key = std::make_pair(index, size);
  if (auto it = systemFonts_.find(key); it != systemFonts_.end()) return it->second;
  auto files = SystemFontFiles();
  TTF_Font* f = index < files.size() ? Ttf().OpenFont(files[index].c_str(), size) : nullptr;
  if (!f && index < files.size()) Debug::LogError("Font \"" + files[index] + "\" could not be opened: " + SDL_GetError());
  systemFonts_[key] = f;
  return f;
}

std::vector<TTF_Font*> SdlText::Chain(const TextStyle& style) {
  std::vector<TTF_Font*> chain;
  if (!TtfReady()) return chain;
  int size = std::clamp(style.size, 1, 512);
  if (style.font) {
    auto key = std::make_pair(style.font->Id(), size);
    auto it = contentFonts_.find(key);
    if (it == contentFonts_.end()) {
      const auto& bytes = style.font->Bytes();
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

bool SdlText::DoLayout(const std::string& text, const TextStyle& style, int maxWidth, Layout& out) {
  out.faces = Chain(style);
  if (out.faces.empty()) return false;
  std::vector<bool> used(out.faces.size(), false);
  used[0] = true;
  out.lines.assign(1, {});
  std::vector<Glyph>* line = &out.lines.back();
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
    if (style.wrap && maxWidth > 0 && width + advance > maxWidth && !line->empty() && cp != ' ') {
      std::vector<Glyph> rest;
      if (breakAt > 0 && breakAt < line->size()) {
        rest.assign(line->begin() + long(breakAt), line->end());
        line->resize(breakAt);
      }
      while (!line->empty() && line->back().cp == ' ') line->pop_back();
      out.lines.push_back(std::move(rest));
      line = &out.lines.back();
      width = widthOf(*line, 0, line->size());
      breakAt = 0;
    }
    if (cp == ' ' && line->empty() && out.lines.size() > 1 && style.wrap && maxWidth > 0 && width == 0) continue;
    line->push_back({cp, face, advance});
    used[std::size_t(face)] = true;
    width += advance;
    if (cp == ' ' || BreaksAnywhere(cp)) breakAt = line->size();
  }
  int ascent = 0, descent = 0;
  for (std::size_t i = 0; i < out.faces.size(); ++i)
    if (used[i]) {
      ascent = std::max(ascent, Ttf().FontAscent(out.faces[i]));
      descent = std::max(descent, -Ttf().FontDescent(out.faces[i]));
    }
  out.ascent = ascent;
  out.lineHeight = int(float(std::max(Ttf().FontLineSkip(out.faces[0]), ascent + descent)) * std::max(0.1f, style.lineSpacing));
  out.widths.clear();
  out.width = 0;
  for (auto& l : out.lines) {
    int w = widthOf(l, 0, l.size());
    out.widths.push_back(w);
    out.width = std::max(out.width, w);
  }
  out.height = out.lineHeight * int(out.lines.size());
  return true;
}

std::string SdlText::DiskKey(const std::string& text, const TextStyle& style, int maxWidth) {
  std::string fonts;
  {
    std::lock_guard lock(FontListMutex());
    FontList();
    fonts = BaseFontStamp();
  }
  std::uint32_t spacing = 0;
  std::memcpy(&spacing, &style.lineSpacing, sizeof spacing);
  std::uint64_t font = 0;
  if (style.font) font = RasterCache::Hash(style.font->Bytes().data(), style.font->Bytes().size()) | 1;
  char head[160];
  std::snprintf(head, sizeof head, "size=%d wrap=%d align=%d spacing=%08x font=%016llx\n", std::clamp(style.size, 1, 512),
                style.wrap ? maxWidth : 0, int(style.alignment) % 3, spacing, static_cast<unsigned long long>(font));
  return std::string(head) + fonts + "\n" + text;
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
  Key key{text, style.font ? style.font->Id() : 0, style.size, style.wrap ? maxWidth : 0, halign, style.lineSpacing};
  if (auto it = blocks_.find(key); it != blocks_.end()) {
    it->second.lastUsed = frame_;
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
        int x = (l.width - l.widths[li]) * halign / 2;
        int y = int(li) * l.lineHeight;
        for (std::size_t i = 0; i < glyphs.size();) {
          std::size_t j = i;
          std::string run;
          int runWidth = 0;
          bool blank = true;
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
  auto& stored = blocks_[key] = block;
  return Drawable(stored) ? &stored : nullptr;
}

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
    rgba[i * 4 + 3] = std::uint8_t((unsigned(b.coverage[i]) * c.a + 127) / 255);
  }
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
