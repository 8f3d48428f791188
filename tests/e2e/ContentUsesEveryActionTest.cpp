// The game's levels use every state action and every level behaviour in real content: a building
// block no level needs is either missing its puzzle or not needed at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "statecraft/FsmAction.h"
#include "tests/support/TestApp.h"

namespace {

namespace fs = std::filesystem;

// Every "type" named in the level scenes (the chain and the introduction) and the templates.
std::set<std::string> TypesInLevels() {
  std::set<std::string> types;
  const fs::path root = VantoTest::GameContentRoot();
  const std::regex level(R"(Level\d+\.scene\.json)");
  const std::regex type(R"re("type"\s*:\s*"([A-Za-z0-9_]+)")re");
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    const bool isLevel = std::regex_match(name, level) && e.path().parent_path() == root / "Scenes";
    if (!isLevel && !name.ends_with(".template.json")) continue;
    std::ifstream in(e.path());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (std::sregex_iterator it(text.begin(), text.end(), type), end; it != end; ++it) types.insert((*it)[1]);
  }
  return types;
}

TEST(GameContent, TheLevelsUseEveryStateActionAndLevelBehaviour) {
  const std::set<std::string> used = TypesInLevels();
  std::string missing;
  for (const std::string& name : Statecraft::FsmActionRegistry::Names())
    if (!used.count(name)) missing += " " + name;
  for (const char* behaviour : {"Level4StageTransition", "Level5Sky", "Level10Camera", "Level24PTGame",
                                "Level24ItemDrag", "Level24DragEntry", "Level24Drop", "Level25Pao", "Level28LuDrag"})
    if (!used.count(behaviour)) missing += " " + std::string(behaviour);
  EXPECT_EQ(missing, "") << "no level uses:" << missing;
}

}  // namespace
