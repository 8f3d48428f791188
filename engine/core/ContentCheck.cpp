#include "engine/core/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/App.h"
#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneTable.h"
#include "engine/core/Stagebit.h"
#include "engine/core/World.h"

namespace Vanto {
namespace {

std::map<std::string, std::function<void(const std::string&)>>& Checks() {
  static std::map<std::string, std::function<void(const std::string&)>> checks;
  return checks;
}

bool EndsWith(const std::string& s, const std::string& e) {
  return s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

void CheckScene(const std::string& file) {
  auto asset = std::dynamic_pointer_cast<SceneAsset>(Resources::LoadFileUncached(file));
  if (!asset) throw FormatError(file + ": not a scene");
  World& world = App::Require().GetWorld();
  // Built staged into a scene id that is never made active, then freed without notifications.
  auto roots = detail::BuildScene(*asset, file, -1);
  for (Stagebit* r : roots) world.DestroyNow(r, false);
}

void CheckTemplate(const std::string& file) {
  std::string path = file.substr(0, file.size() - std::string(".template.json").size());
  Stagebit* s = Instantiate(path);
  Object::DestroyImmediate(s);
}

}  // namespace

void RegisterContentCheck(std::string ending, std::function<void(const std::string&)> check) {
  Checks()[std::move(ending)] = std::move(check);
}

std::vector<ContentProblem> CheckContent(std::vector<std::string>* skipped, std::vector<std::string>* checked) {
  namespace fs = std::filesystem;
  std::vector<ContentProblem> problems;
  App& app = App::Require();
  fs::path root = app.GetPlatform().ContentRoot();
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // Lexically: resolving links here would name a linked file by where it leads.
    if (it->is_regular_file()) files.push_back(it->path().lexically_relative(root).generic_string());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> endings = Resources::KnownEndings();
  for (const std::string& file : files) {
    auto ending = std::find_if(endings.begin(), endings.end(), [&](const std::string& e) { return EndsWith(file, e); });
    if (ending == endings.end()) {
      if (skipped) skipped->push_back(file);
      continue;
    }
    if (checked) checked->push_back(file);
    std::size_t errorsBefore = 0;
    for (auto& e : Debug::Captured())
      if (e.level == LogLevel::Error) ++errorsBefore;
    std::string thrown;
    try {
      if (*ending == ".scene.json") CheckScene(file);
      else if (*ending == ".template.json") CheckTemplate(file);
      else Resources::LoadFileUncached(file);
      for (auto& [e, check] : Checks())
        if (EndsWith(file, e)) check(file);
    } catch (const std::exception& ex) {
      thrown = ex.what();
    }
    // Loading may log errors with or without throwing (a missing asset named by a field, a file
    // refused for where its links lead).
    if (!thrown.empty()) problems.push_back({file, thrown});
    std::size_t seen = 0;
    for (auto& e : Debug::Captured()) {
      if (e.level != LogLevel::Error) continue;
      if (++seen > errorsBefore) problems.push_back({file, e.message});
    }
  }
  return problems;
}

}  // namespace Vanto
