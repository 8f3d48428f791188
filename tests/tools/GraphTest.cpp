// lwcheck --graph: a level's machines, templates' included, as DOT files (and SVG with Graphviz).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/TestApp.h"
#include "tools/contentcheck/Graph.h"

namespace {

// A file that cannot be opened gives an empty text, so a missing graph shows up as a failed search
// in the checks below.
std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(LevelGraphs, EveryMachineOfTheSceneBecomesOneFileNamedByItsObject) {
  VantoTest::TestAppOptions o;
  o.useGameContent = true;
  VantoTest::TestApp t(o);
  auto machines = LwCheck::LevelMachines("Tests/ThreeStages");
  // Fatal on a wrong count, since the lines below index both entries.
  ASSERT_EQ(machines.size(), 2u);
  EXPECT_EQ(machines[0].object, "Stage3/Bell");
  EXPECT_EQ(machines[1].object, "Level");
  EXPECT_EQ(machines[1].graph.name, "Stages");

  VantoTest::TempDir out;
  auto files = LwCheck::WriteGraphs(machines, out.Str());
  ASSERT_EQ(files.dot.size(), 2u);
  // The slash in "Stage3/Bell" becomes an underscore, so the file lands directly in the output
  // directory; the machine's name follows after a dot.
  EXPECT_EQ(std::filesystem::path(files.dot[0]).filename(), "Stage3_Bell.Bell.dot");
  const std::string bell = ReadFile(files.dot[0]);
  EXPECT_NE(bell.find("digraph \"Stage3/Bell: Bell\""), std::string::npos) << bell;
  EXPECT_NE(bell.find("\"Ring\" -> \"Settle\" [label=\"FINISHED\"]"), std::string::npos) << bell;
  // Pictures depend on Graphviz being installed. Without it the test still passes, provided the
  // problem text mentions dot.
  if (files.svg.empty()) {
    EXPECT_NE(files.svgProblem.find("dot"), std::string::npos) << "says why there is no picture";
  } else {
    ASSERT_EQ(files.svg.size(), 2u);
    EXPECT_NE(ReadFile(files.svg[1]).find("<svg"), std::string::npos);
  }
}

TEST(LevelGraphs, ALevelIdLeadsToItsSceneAndAMissingSceneIsNamed) {
  // Declared before the app, so the content root outlives the app reading it.
  VantoTest::TempDir content;
  content.Write("Configs/LevelCfg.json", R"([{"ID": "Level7", "Path": "Tests/Seven"}])");
  VantoTest::TestAppOptions o;
  o.contentRoot = content.Str();
  VantoTest::TestApp t(o);
  EXPECT_EQ(LwCheck::LevelScene("Level7"), "Tests/Seven");
  EXPECT_EQ(LwCheck::LevelScene("Level0"), "Level0") << "a scene name stands for itself";
  try {
    // Has to throw: the table leads to this scene, but no scene file was written.
    LwCheck::LevelMachines("Tests/Seven");
    FAIL() << "no scene, no graphs";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Scenes/Tests/Seven.scene.json"), std::string::npos) << e.what();
  }
}
