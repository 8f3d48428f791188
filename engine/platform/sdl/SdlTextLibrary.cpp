// SDL_ttf and fontconfig opened on demand, and the system font files found through them.
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/core/Files.h"
#include "engine/core/Platform.h"
#include "engine/platform/sdl/SdlText.h"
#include "engine/platform/sdl/SdlTextParts.h"

namespace Vanto::TextParts {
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

}  // namespace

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

namespace {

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

std::string StampOf(const std::vector<std::string>& files) {
  std::string out;
  for (const std::string& f : files) out.append(f).append("=").append(FileStamp(f)).append(";");
  return out;
}

}  // namespace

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

std::mutex& FontListMutex() {
  static std::mutex m;
  return m;
}

// The files and stamps of the fonts every text starts from (set with the font list, before
// any fallback font joins it): part of the key of a text block on disk.
std::string& BaseFontStamp() {
  static std::string stamp;
  return stamp;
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

}  // namespace Vanto::TextParts

namespace Vanto {

using namespace TextParts;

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

}  // namespace Vanto
