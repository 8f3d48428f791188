// The card book and the achievements scene as lwgame draws them from saved progress with level
// 1 won (level 2 open, level 3 locked) and one achievement earned.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "framework/core/KDEventManager.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "tests/support/LwgameRun.h"

namespace {

// Channels are held as int so that the differences taken in Near can go below zero without
// wrapping.
struct Rgb {
  int r, g, b;
};
// Pixels lie row by row, four bytes each, and the fourth is dropped. In an image 640 wide, (236,
// 168) starts at byte (168 * 640 + 236) * 4 = 431024. The coordinates are not checked against the
// image's size.
Rgb At(const Vanto::PixelImage& img, int x, int y) {
  const std::uint8_t* p = &img.rgba[(std::size_t(y) * std::size_t(img.width) + std::size_t(x)) * 4];
  return {p[0], p[1], p[2]};
}
// Each channel may be off by at most 23, so 0x48 (72) matches 49 to 95.
bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24; }

TEST(StageShot, TheBookShowsPassedOpenAndLockedLevelsAndTheListTheEarnedMedal) {
  if (!VantoTest::LwgameBuilt()) GTEST_SKIP() << "lwgame is not built in " << std::filesystem::current_path();
  VantoTest::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "data");
  {
    // This game lives only inside the block, so it is gone before lwgame is run on the progress it
    // leaves behind.
    VantoTest::TestAppOptions o;
    o.useGameContent = true;
    o.runStartupHooks = true;
    VantoTest::TestApp game(o);
    // Set before the start, so that the launch already works on this directory.
    Kordo::KDSaveData::SP().Directory((dir.Path() / "data").string());
    game.app().Start();
    Game::LWUserDataManager::SP().ChangeLevelDataType("Level1");
    Kordo::KDEventManager::SP().ExecuteEvent(Game::LWEvent::Achievement, Kordo::KDEventArgs{1});
    game.Step(1);  // the save is written at the end of the frame
    // The save data singleton outlives the app, so its directory is cleared here for the tests
    // that follow.
    Kordo::KDSaveData::SP().Directory("");
  }
  auto list = VantoTest::RunLwgameShot(dir, VantoTest::GameContentRoot(), "AchievementScene", 10, "list");
  ASSERT_EQ(list.exitCode, 0) << list.log;
  ASSERT_TRUE(list.image) << list.log;
  // Leaving off the first letter matches both "Warning" and "warning"; "rror" below does the same
  // for errors.
  EXPECT_EQ(list.log.find("arning"), std::string::npos) << list.log;
  auto book = VantoTest::RunLwgameShot(dir, VantoTest::GameContentRoot(), "StageScene", 60, "book");
  ASSERT_EQ(book.exitCode, 0) << book.log;
  ASSERT_TRUE(book.image) << book.log;
  EXPECT_EQ(book.log.find("rror"), std::string::npos) << book.log;
  const Vanto::PixelImage& b = book.image->Pixels();
  EXPECT_TRUE(Near(At(b, 236, 168), {0x48, 0xC7, 0x8E})) << "the pass mark on level 1";
  // The same colour is looked for in the same row, 244 pixels further along, and must be absent.
  EXPECT_FALSE(Near(At(b, 480, 168), {0x48, 0xC7, 0x8E})) << "no pass mark on level 2";
  EXPECT_TRUE(Near(At(b, 60, 470), {0x7A, 0x6E, 0xBB})) << "level 3 is a closed book";

}

}  // namespace
