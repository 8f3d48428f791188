/*
 * Loads each content file with a known ending and gathers what goes wrong as problems.
 * CheckContent lists the files, runs the Before passes, then loads each file, building scenes and
 * templates for real, and ends with the After passes. Exceptions and new error-level log lines
 * both end up in one ContentReport. The register functions fill static lists that CheckContent
 * reads, so they must be called before it.
 */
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

// A function-local static, so registration works during static initialisation. Keyed by file
// ending: registering the same ending again replaces the earlier check.
std::map<std::string, std::function<void(const std::string&)>>& Checks() {
  static std::map<std::string, std::function<void(const std::string&)>> checks;
  return checks;
}

std::vector<BuiltCheck>& BuiltChecks() {
  static std::vector<BuiltCheck> checks;
  return checks;
}

std::vector<std::pair<ContentPhase, std::function<void(ContentReport&)>>>& Passes() {
  static std::vector<std::pair<ContentPhase, std::function<void(ContentReport&)>>> passes;
  return passes;
}

// Error-level log lines since `before`, as problems of `file`.
void TakeLoggedErrors(std::size_t before, const std::string& file, ContentReport& report) {
  // With before at 3 and five errors captured, the fourth and fifth are reported. This holds as
  // long as captured lines are not removed between the LoggedErrors call and this one.
  std::size_t seen = 0;
  for (auto& e : Debug::Captured()) {
    if (e.level != LogLevel::Error) continue;
    if (++seen > before) report.Error(file, "", e.message, "load");
  }
}

std::size_t LoggedErrors() {
  std::size_t n = 0;
  for (auto& e : Debug::Captured())
    if (e.level == LogLevel::Error) ++n;
  return n;
}

void RunPasses(ContentPhase phase, ContentReport& report) {
  for (auto& [p, pass] : Passes()) {
    if (p != phase) continue;
    std::size_t before = LoggedErrors();
    // A pass that throws becomes a problem and the remaining passes still run.
    try {
      pass(report);
    } catch (const std::exception& ex) {
      report.Error("", "", ex.what(), "load");
    }
    TakeLoggedErrors(before, "", report);
  }
}

// Strictly longer: a string that is nothing but the ending does not match.
bool EndsWith(const std::string& s, const std::string& e) {
  return s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

void RunBuiltChecks(const std::string& file, const std::vector<Stagebit*>& roots, ContentReport& report) {
  for (auto& check : BuiltChecks()) check(file, roots, report);
}

void CheckScene(const std::string& file, ContentReport& report) {
  auto asset = std::dynamic_pointer_cast<SceneAsset>(Resources::LoadFileUncached(file));
  if (!asset) throw FormatError(file + ": not a scene");
  World& world = App::Require().GetWorld();
  // Built staged into a scene id that is never made active, then freed without notifications.
  auto roots = detail::BuildScene(*asset, file, -1);
  // BuildScene frees its own objects when it throws, so the guard starts here. From this point the
  // roots are this function's to destroy.
  try {
    RunBuiltChecks(file, roots, report);
  } catch (...) {
    for (Stagebit* r : roots) world.DestroyNow(r, false);
    throw;
  }
  for (Stagebit* r : roots) world.DestroyNow(r, false);
}

void CheckTemplate(const std::string& file, ContentReport& report) {
  // "Props/Box.template.json" becomes "Props/Box", the form Instantiate takes.
  std::string path = file.substr(0, file.size() - std::string(".template.json").size());
  // Unlike a scene, the template is activated, in the active scene, before the checks see it.
  Stagebit* s = Instantiate(path);
  try {
    RunBuiltChecks(file, {s}, report);
  } catch (...) {
    Object::DestroyImmediate(s);
    throw;
  }
  Object::DestroyImmediate(s);
}

}  // namespace

void ContentReport::Error(std::string file, std::string place, std::string message, std::string code) {
  // A code listed in asWarnings lowers the problem to a warning, so CountErrors leaves it out.
  ProblemLevel level = options_.asWarnings.count(code) ? ProblemLevel::Warning : ProblemLevel::Error;
  problems_.push_back({std::move(file), std::move(message), level, std::move(place), std::move(code)});
}

void ContentReport::Warning(std::string file, std::string place, std::string message, std::string code) {
  problems_.push_back({std::move(file), std::move(message), ProblemLevel::Warning, std::move(place), std::move(code)});
}

void RegisterContentCheck(std::string ending, std::function<void(const std::string&)> check) {
  Checks()[std::move(ending)] = std::move(check);
}

void RegisterBuiltCheck(BuiltCheck check) { BuiltChecks().push_back(std::move(check)); }

void RegisterContentPass(ContentPhase phase, std::function<void(ContentReport&)> pass) {
  Passes().emplace_back(phase, std::move(pass));
}

std::size_t CountErrors(const std::vector<ContentProblem>& problems) {
  return std::size_t(std::count_if(problems.begin(), problems.end(),
                                   [](const ContentProblem& p) { return p.level == ProblemLevel::Error; }));
}

std::vector<ContentProblem> CheckContent(std::vector<std::string>* skipped, std::vector<std::string>* checked,
                                         const ContentCheckOptions& options) {
  namespace fs = std::filesystem;
  ContentReport report(options);
  App& app = App::Require();
  fs::path root = app.GetPlatform().ContentRoot();
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // Lexically: resolving links here would name a linked file by where it leads.
    if (it->is_regular_file()) files.push_back(it->path().lexically_relative(root).generic_string());
  }
  // Directory order differs between systems; sorting gives a stable report.
  std::sort(files.begin(), files.end());
  RunPasses(ContentPhase::Before, report);
  std::vector<std::string> endings = Resources::KnownEndings();
  for (const std::string& file : files) {
    auto ending = std::find_if(endings.begin(), endings.end(), [&](const std::string& e) { return EndsWith(file, e); });
    // A file whose ending no loader knows is not a problem; it is handed back through skipped when
    // the caller asks for that list.
    if (ending == endings.end()) {
      if (skipped) skipped->push_back(file);
      continue;
    }
    if (checked) checked->push_back(file);
    // Counted before loading, so that lines logged for earlier files are not blamed on this one.
    std::size_t errorsBefore = LoggedErrors();
    std::string thrown;
    try {
      if (*ending == ".scene.json") CheckScene(file, report);
      else if (*ending == ".template.json") CheckTemplate(file, report);
      else Resources::LoadFileUncached(file);
      // Reached only if loading did not throw. Several endings may match one file, and the first
      // check that throws ends the loop.
      for (auto& [e, check] : Checks())
        if (EndsWith(file, e)) check(file);
    } catch (const std::exception& ex) {
      thrown = ex.what();
    }
    // Loading may log errors with or without throwing (a missing asset named by a field, a file
    // refused for where its links lead).
    // A refused file is also "missing" to the loader; the logged refusal says why.
    bool consequence = thrown.rfind("No content file", 0) == 0 && LoggedErrors() > errorsBefore;
    if (!thrown.empty() && !consequence) report.Error(file, "", thrown, "load");
    TakeLoggedErrors(errorsBefore, file, report);
  }
  RunPasses(ContentPhase::After, report);
  return std::move(report.Problems());
}

}  // namespace Vanto
