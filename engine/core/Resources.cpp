/*
 * Turns content paths into shared assets through a registry of loaders, each found by a type tag
 * and tried with its file endings in turn. Calls that take a path run CheckPath before they touch
 * the cache or the platform. LoadTagged looks in the running App's cache, then reads a file, runs
 * the loader and caches the result; ReleaseUnused later drops entries that only the cache still
 * holds. Loaders and configuration classes have to be registered before a load asks for them.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/Errors.h"
#include "engine/core/Fields.h"
#include "engine/core/ResourceCache.h"

namespace Vanto {
namespace {

struct Loader {
  const char* typeName;
  std::vector<std::string> endings;
  Resources::LoadFn load;
  // 0 means the whole file is read at once; otherwise LoadTagged first asks a reader for this many
  // bytes.
  std::size_t headBytes = 0;
};

struct Registry {
  std::map<const void*, Loader> loaders;
  std::map<std::string, std::function<std::shared_ptr<ConfigAsset>()>> configClasses;
};

Registry& Reg() {
  // Built on first use, so registrations by namespace-scope objects such as textLoader find it
  // ready whatever the order of static initialisation.
  static Registry r;
  return r;
}

std::string BaseName(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

const Loader& FindLoader(const void* tag) {
  auto it = Reg().loaders.find(tag);
  if (it == Reg().loaders.end()) throw ArgumentError("No resource loader is registered for this kind of resource.");
  return it->second;
}

std::shared_ptr<Asset> ReadConfigAsset(const ResourceFile& f) {
  Json j = ParseJson(f.bytes, f.file);
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
    throw FormatError(f.file + ": a configuration asset needs {\"type\": \"<class>\", \"fields\": {...}}.");
  std::string type = j["type"].get<std::string>();
  auto cls = Reg().configClasses.find(type);
  if (cls == Reg().configClasses.end()) throw FormatError(f.file + ": unknown configuration asset class \"" + type + "\".");
  std::shared_ptr<ConfigAsset> asset = cls->second();
  ContentContext ctx;
  ctx.file = f.file;
  ctx.where = "asset '" + type + "'";
  static const Json empty = Json::object();
  const Json& fields = j.contains("fields") ? j["fields"] : empty;
  FieldVisitor v(fields, ctx);
  asset->Fields(v);
  auto unknown = v.UnknownKeys();
  if (!unknown.empty()) ctx.Fail("unknown field '" + unknown.front() + "'");
  return asset;
}

RegisterResourceLoader<TextAsset> textLoader({".json", ".txt", ".bytes"}, [](const ResourceFile& f) {
  return std::shared_ptr<Asset>(std::make_shared<TextAsset>(f.bytes));
});
RegisterResourceLoader<ConfigAsset> configLoader({".asset.json"}, ReadConfigAsset);

}  // namespace

void Resources::CheckPath(std::string_view path) {
  auto refuse = [&](const std::string& why) {
    std::string shown;
    for (char c : path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    throw ArgumentError("Resource path \"" + shown + "\" is refused: " + why + ".");
  };
  // Comes first because path.front() below needs a non-empty path; refuse throws, so later checks
  // run only on what passed.
  if (path.empty()) refuse("it is empty");
  if (path.find('\0') != std::string_view::npos) refuse("it contains a NUL character");
  if (path.find('\\') != std::string_view::npos) refuse("it contains a backslash");
  if (path.front() == '/' || (path.size() > 1 && path[1] == ':')) refuse("it is absolute");
  if (path.find("..") != std::string_view::npos) refuse("it contains \"..\"");
  // Longer would fail to open as "no such file" at best; no content needs such names.
  if (path.size() > kMaxPathBytes) refuse("it is longer than " + std::to_string(kMaxPathBytes) + " bytes");
  // Splits at '/': "ui/icons/gem" is checked as parts of 2, 5 and 3 bytes. After the last part
  // start lies past path.size(), which stops the loop.
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end - start > kMaxPathPartBytes)
      refuse("a part of it is longer than " + std::to_string(kMaxPathPartBytes) + " bytes");
    start = end + 1;
  }
}

void Resources::RegisterTagged(const void* tag, const char* typeName, std::vector<std::string> endings, LoadFn fn,
                               std::size_t headBytes) {
  Reg().loaders[tag] = Loader{typeName, std::move(endings), std::move(fn), headBytes};
}

void Resources::RegisterConfigClass(std::string className, std::function<std::shared_ptr<ConfigAsset>()> make) {
  Reg().configClasses[std::move(className)] = std::move(make);
}

std::shared_ptr<Asset> Resources::LoadTagged(const void* tag, std::string_view path) {
  CheckPath(path);
  App& app = App::Require();
  ResourceCache& cache = app.Cache();
  auto key = std::make_pair(tag, std::string(path));
  if (auto it = cache.assets.find(key); it != cache.assets.end()) return it->second;
  const Loader& loader = FindLoader(tag);
  for (const std::string& ending : loader.endings) {
    std::string file = std::string(path) + ending;
    ResourceFile rf{std::string(path), file, {}};
    if (loader.headBytes > 0) rf.reader = app.GetPlatform().ContentFileReader(file);
    auto bytes = rf.reader ? rf.reader(0, loader.headBytes) : app.GetPlatform().ReadContentFile(file);
    if (!bytes) continue;
    // A read shorter than headBytes got the whole file, so the loader needs no reader; one that
    // fills headBytes, even exactly, counts as partial and keeps its reader for the rest. With
    // headBytes 4096, a 100-byte file is complete.
    rf.partial = rf.reader && bytes->size() >= loader.headBytes;
    if (!rf.partial) rf.reader = nullptr;
    rf.bytes = std::move(*bytes);
    std::shared_ptr<Asset> asset = loader.load(rf);
    // A null from the loader ends the search: later endings are not tried and nothing is cached,
    // so the next call loads again.
    if (!asset) return nullptr;
    asset->name_ = BaseName(path);
    asset->path_ = std::string(path);
    cache.assets[key] = asset;
    return asset;
  }
  return nullptr;
}

std::size_t Resources::ReleaseUnused() {
  ResourceCache& cache = App::Require().Cache();
  auto& assets = cache.assets;
  // A count of 1 is the cache's own share. The loops here bind by reference, since a copied
  // pointer would raise the count.
  const auto unused = [](const std::shared_ptr<Asset>& a) { return a.use_count() == 1 && a->ReleasedWhenUnused(); };
  // What nothing holds now goes when nothing held it at the last load either; the rest of it
  // waits for the next load.
  std::set<std::pair<const void*, std::string>> unheld;
  for (auto& [key, asset] : assets)
    if (unused(asset)) unheld.insert(key);
  std::size_t released = 0;
  // An asset goes on the second call in a row that finds it unheld: the first call puts it in
  // unheldAtLastLoad, the next erases it here. If a call finds it held, the wait starts over.
  for (const auto& key : cache.unheldAtLastLoad)
    if (unheld.erase(key)) released += assets.erase(key);
  // What only those held (a sprite's texture, an atlas's sprites) goes with them.
  for (bool again = released > 0; again;) {
    again = false;
    for (auto it = assets.begin(); it != assets.end();) {
      // Entries in unheld are waiting for the next call and stay. The passes repeat because
      // erasing an atlas may free its sprites, and these a texture that the map order has already
      // passed.
      if (unused(it->second) && !unheld.count(it->first)) {
        it = assets.erase(it);
        ++released;
        again = true;
      } else {
        ++it;
      }
    }
  }
  cache.unheldAtLastLoad = std::move(unheld);
  return released;
}

std::size_t Resources::ReleaseCopiesUnusedSince(std::int64_t frame) {
  std::size_t bytes = 0;
  // Entries stay in the cache; the total sums what each asset reports.
  for (auto& [key, asset] : App::Require().Cache().assets) bytes += asset->ReleaseCopiesUnusedSince(frame);
  return bytes;
}

bool Resources::ExistsTagged(const void* tag, std::string_view path) {
  CheckPath(path);
  App& app = App::Require();
  // A cached asset answers without a look at the files, and before FindLoader could throw for an
  // unregistered tag.
  if (app.Cache().assets.count({tag, std::string(path)})) return true;
  for (const std::string& ending : FindLoader(tag).endings)
    if (app.GetPlatform().ContentFileExists(std::string(path) + ending)) return true;
  return false;
}

// Configuration classes share one tag, so a path has one cached asset whatever class the caller
// wants.
std::shared_ptr<Asset> Resources::LoadConfigAsset(std::string_view path) { return LoadTagged(TagOf<ConfigAsset>(), path); }

void Resources::ThrowWrongType(std::string_view path, const char* type) {
  throw FormatError("The configuration asset \"" + std::string(path) + "\" is not a " + type + ".");
}

std::vector<std::string> Resources::KnownEndings() {
  std::vector<std::string> out;
  for (auto& [tag, loader] : Reg().loaders)
    for (auto& e : loader.endings) out.push_back(e);
  // Ordering by length, then text, puts equal endings side by side, as std::unique needs. The two
  // loaders registered here give .asset.json, .bytes, .json, .txt.
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::shared_ptr<Asset> Resources::LoadFileUncached(const std::string& file) {
  CheckPath(file);
  const Loader* best = nullptr;
  std::size_t bestLen = 0;
  // The longest match wins: "x.asset.json" fits .json (5) and .asset.json (11), so the
  // configuration loader takes it with the path "x".
  for (auto& [tag, loader] : Reg().loaders)
    for (auto& e : loader.endings)
      if (e.size() > bestLen && file.size() > e.size() && file.compare(file.size() - e.size(), e.size(), e) == 0) {
        best = &loader;
        bestLen = e.size();
      }
  if (!best) throw ArgumentError("No resource loader takes \"" + file + "\".");
  auto bytes = App::Require().GetPlatform().ReadContentFile(file);
  if (!bytes) throw ArgumentError("No content file \"" + file + "\".");
  std::string path = file.substr(0, file.size() - bestLen);
  ResourceFile rf{path, file, std::move(*bytes)};
  auto asset = best->load(rf);
  if (asset) {
    asset->name_ = BaseName(path);
    asset->path_ = path;
  }
  return asset;
}

std::vector<std::uint8_t> Resources::ReadFileBytes(std::string_view file) {
  CheckPath(file);
  auto bytes = App::Require().GetPlatform().ReadContentFile(std::string(file));
  if (!bytes) throw ArgumentError("No content file \"" + std::string(file) + "\".");
  return std::move(*bytes);
}

}  // namespace Vanto
