// lwcheck: checks every file of a content folder (default: the game's) the way the game reads
// it and prints each problem with the file and the place in it. Exits 1 when there is an error
// (warnings alone exit 0), 2 for a wrong command line.
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/ContentCheck.h"
#include "engine/core/Debug.h"
#include "engine/platform/null/NullPlatform.h"
#include "tools/contentcheck/Kit.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: lwcheck [--content DIR] [--json] [--allow-missing-levels]\n"
               "  --json                  one JSON object on stdout: {\"files\", \"errors\", \"warnings\", \"problems\"}\n"
               "  --allow-missing-levels  a level table entry whose scene is not there yet is a warning\n");
}

const char* LevelName(Vanto::ProblemLevel l) { return l == Vanto::ProblemLevel::Error ? "error" : "warning"; }

}  // namespace

int main(int argc, char** argv) {
  if (int rc = LwCheck::RunKitCommand(argc, argv); rc >= 0) return rc;
  Vanto::NullPlatform::Options po;
  Vanto::ContentCheckOptions co;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--content" && i + 1 < argc) po.contentRoot = argv[++i];
    else if (a == "--json") json = true;
    else if (a == "--allow-missing-levels") co.asWarnings.insert("level-scene-missing");
    else {
      Usage();
      return 2;
    }
  }
  Vanto::Debug::Echo(false);
  Vanto::AppOptions ao;
  ao.platform = std::make_unique<Vanto::NullPlatform>(po);
  ao.runStartupHooks = false;
  Vanto::App app(std::move(ao));
  std::vector<std::string> checked;
  auto problems = Vanto::CheckContent(nullptr, &checked, co);
  std::size_t errors = Vanto::CountErrors(problems);
  if (json) {
    nlohmann::json out = {{"files", checked.size()}, {"errors", errors}, {"warnings", problems.size() - errors}};
    nlohmann::json& list = out["problems"] = nlohmann::json::array();
    for (auto& p : problems)
      list.push_back({{"level", LevelName(p.level)}, {"file", p.file}, {"place", p.place}, {"code", p.code}, {"message", p.message}});
    std::printf("%s\n", out.dump(1).c_str());
  } else {
    for (auto& p : problems) {
      // Loader messages begin with their file already.
      std::string where = p.file.empty() || p.message.rfind(p.file, 0) == 0 ? "" : p.file + ": ";
      if (!p.place.empty()) where += p.place + ": ";
      std::printf("%s: %s%s\n", LevelName(p.level), where.c_str(), p.message.c_str());
    }
    std::printf("%zu files checked, %zu errors, %zu warnings\n", checked.size(), errors, problems.size() - errors);
  }
  return errors == 0 ? 0 : 1;
}
