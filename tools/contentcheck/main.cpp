// lwcheck: checks every file of a content folder (default: the game's) and prints each problem
// with the file and the place in it. Exits 1 when there is any.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/core/ContentCheck.h"
#include "engine/core/Debug.h"
#include "engine/platform/null/NullPlatform.h"
#include "tools/contentcheck/Kit.h"

int main(int argc, char** argv) {
  if (int rc = LwCheck::RunKitCommand(argc, argv); rc >= 0) return rc;
  Vanto::NullPlatform::Options po;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--content" && i + 1 < argc) po.contentRoot = argv[++i];
    else {
      std::fprintf(stderr, "usage: lwcheck [--content DIR]\n");
      return 2;
    }
  }
  Vanto::Debug::Echo(false);
  Vanto::AppOptions ao;
  ao.platform = std::make_unique<Vanto::NullPlatform>(po);
  ao.runStartupHooks = false;
  Vanto::App app(std::move(ao));
  std::vector<std::string> checked;
  auto problems = Vanto::CheckContent(nullptr, &checked);
  for (auto& p : problems) std::printf("%s: %s\n", p.file.c_str(), p.message.c_str());
  std::printf("%zu files checked, %zu problems\n", checked.size(), problems.size());
  return problems.empty() ? 0 : 1;
}
