// Watching the content root: polled stamps, cache forgetting and single-file checks.
#include "engine/core/ContentWatch.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/App.h"
#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"
#include "engine/core/World.h"

namespace Vanto {

namespace {

bool EndsWith(const std::string& s, const std::string& e) {
  return s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// The resource path of a file: relative, without the ending its loader registered.
std::string PathOf(const std::string& file) {
  for (const std::string& e : Resources::KnownEndings())  // longest first
    if (EndsWith(file, e)) return file.substr(0, file.size() - e.size());
  const auto slash = file.rfind('/');
  const auto dot = file.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? file.substr(0, dot) : file;
}

std::size_t ErrorCount() {
  std::size_t n = 0;
  for (auto& e : Debug::Captured())
    if (e.level == LogLevel::Error) ++n;
  return n;
}

}  // namespace

ContentWatch::ContentWatch(std::string root) : root_(std::move(root)) { files_ = Scan(); }

std::map<std::string, ContentWatch::Stamp> ContentWatch::Scan() const {
  namespace fs = std::filesystem;
  std::map<std::string, Stamp> out;
  std::error_code ec;
  const fs::path root(root_);
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code fec;
    if (!it->is_regular_file(fec)) continue;
    Stamp s;
    s.time = static_cast<std::int64_t>(it->last_write_time(fec).time_since_epoch().count());
    s.size = it->file_size(fec);
    if (fec) continue;  // gone while we looked: the next poll sees it removed
    out[it->path().lexically_relative(root).generic_string()] = s;
  }
  return out;
}

std::vector<std::string> ContentWatch::Changed() {
  std::map<std::string, Stamp> now = Scan();
  std::vector<std::string> changed;
  for (auto& [file, stamp] : now) {
    auto it = files_.find(file);
    if (it == files_.end() || !(it->second == stamp)) changed.push_back(file);
  }
  for (auto& [file, stamp] : files_)
    if (!now.count(file)) changed.push_back(file);
  std::sort(changed.begin(), changed.end());
  files_ = std::move(now);
  return changed;
}

void ContentWatch::Forget(App& app, const std::vector<std::string>& files) {
  auto& assets = app.Cache().assets;
  for (const std::string& file : files) {
    const std::string path = PathOf(file);
    for (auto it = assets.begin(); it != assets.end();) {
      // Any kind cached under this path (a text and a sprite may share one); text tables key
      // their entries "<path>\0<fields>".
      const std::string& key = it->first.second;
      const bool same = key == path || key == file || (key.size() > path.size() && key.compare(0, path.size(), path) == 0 && key[path.size()] == '\0');
      if (same) it = assets.erase(it);
      else ++it;
    }
  }
}

std::vector<std::string> ContentWatch::Check(const std::string& file) {
  std::vector<std::string> problems;
  const std::size_t before = ErrorCount();
  try {
    if (EndsWith(file, ".scene.json")) {
      auto asset = std::dynamic_pointer_cast<SceneAsset>(Resources::LoadFileUncached(file));
      if (!asset) throw FormatError(file + ": not a scene");
      // Staged into a scene id that is never made active, then freed without notifications.
      auto roots = detail::BuildScene(*asset, file, -1);
      for (Stagebit* r : roots) App::Require().GetWorld().DestroyNow(r, false);
    } else if (EndsWith(file, ".template.json")) {
      // Built staged inside a scene of its own, so no component of it wakes in the running game.
      Forget(App::Require(), {file});
      SceneAsset wrap(Json{{"objects", Json::array({Json{{"template", PathOf(file)}}})}});
      auto roots = detail::BuildScene(wrap, file, -1);
      for (Stagebit* r : roots) App::Require().GetWorld().DestroyNow(r, false);
    } else {
      const auto& endings = Resources::KnownEndings();
      if (std::any_of(endings.begin(), endings.end(), [&](const std::string& e) { return EndsWith(file, e); }))
        Resources::LoadFileUncached(file);
    }
  } catch (const std::exception& e) {
    problems.push_back(e.what());
  }
  const auto log = Debug::Captured();
  std::size_t seen = 0;
  for (auto& e : log) {
    if (e.level != LogLevel::Error) continue;
    if (++seen > before) problems.push_back(e.message);
  }
  return problems;
}

}  // namespace Vanto
