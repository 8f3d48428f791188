// Every file of the game's content loads, and every scene and template builds.
#include <gtest/gtest.h>

#include "engine/core/ContentCheck.h"
#include "tests/support/TestApp.h"

TEST(GameContent, EveryFileLoadsAndEverySceneBuilds) {
  VantoTest::TestAppOptions o;
  o.useGameContent = true;
  VantoTest::TestApp t(o);
  std::vector<std::string> checked;
  auto problems = Vanto::CheckContent(nullptr, &checked);
  for (auto& p : problems) ADD_FAILURE() << p.file << ": " << p.message;
  EXPECT_FALSE(checked.empty());
}

TEST(GameContent, TheCheckerReportsABrokenFileWithItsPlace) {
  VantoTest::TestApp t;
  t.content().Write("Scenes/Bad.scene.json", R"({"objects": [{"name": "Apple", "components": [{"type": "Nope"}]}]})");
  t.content().Write("Broken.template.json", "{");
  t.content().Write("Configs/Fine.json", "[]");
  std::vector<std::string> checked;
  auto problems = Vanto::CheckContent(nullptr, &checked);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].file, "Broken.template.json");
  EXPECT_EQ(problems[1].file, "Scenes/Bad.scene.json");
  EXPECT_NE(problems[1].message.find("object 'Apple': unknown component 'Nope'"), std::string::npos);
  EXPECT_EQ(checked.size(), 3u);
}
