// The title screen as a player sees it in each language: lwgame renders it headless with the
// device language given, and every language draws its own texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "tests/support/LwgameRun.h"

namespace {

// Runs the built lwgame once for each locale in the table, takes a picture of the Welcome scene
// and keeps its pixels, then compares the pictures in pairs. A run that exits with an error or
// gives no image ends the test at once, while a suspicious log only marks it failed.
struct Lang {
  const char* locale;
  const char* name;
};
const Lang kLangs[] = {{"en-US", "en"}, {"ja-JP", "jp"}, {"ko-KR", "ko"}, {"zh-Hans", "zh-cn"}, {"zh-Hant-HK", "zh-hk"}};

TEST(WelcomeShot, EachLanguageDrawsItsOwnTitleScreen) {
  if (!VantoTest::LwgameBuilt()) GTEST_SKIP() << "lwgame is not built in " << std::filesystem::current_path();
  VantoTest::TempDir dir;
  std::vector<std::vector<std::uint8_t>> shots;
  for (const Lang& l : kLangs) {
    SCOPED_TRACE(l.name);
    auto run = VantoTest::RunLwgameShot(dir, VantoTest::GameContentRoot(), "Welcome", 5, std::string("welcome-") + l.name,
                                        std::string("--lang ") + l.locale);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_TRUE(run.image) << run.log;
    // Without its first letter the word matches both "Error" and "error".
    EXPECT_EQ(run.log.find("rror"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("LanguageText"), std::string::npos) << "every text has a translation:\n" << run.log;
    const Vanto::PixelImage& img = run.image->Pixels();
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    shots.emplace_back(img.rgba.begin(), img.rgba.end());
  }
  // Five pictures make ten pairs. The indices of shots and kLangs agree because a failed run
  // leaves the test instead of being skipped.
  for (std::size_t a = 0; a < shots.size(); ++a)
    for (std::size_t b = a + 1; b < shots.size(); ++b)
      EXPECT_NE(shots[a], shots[b]) << kLangs[a].name << " and " << kLangs[b].name << " look the same";
}

}  // namespace
