// The game's screens against their reference pictures (tests/goldens), in English and in a
// language of the CJK fonts, and the title, the HUD and a panel at three screen shapes: a phone,
// a tall phone with a notch and a home bar, a tablet. A failure leaves the frame and a
// difference picture in golden-out/; scripts/refresh-goldens.sh takes a wanted change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "tests/game/play/PlayedGame.h"
#include "tests/support/Golden.h"

namespace {

struct Shape {
  const char* name;
  PlayTest::Screen screen;
};

const Shape kPhone{"phone", {540, 960, 0, 0, "en"}};
const Shape kNotch{"notch", {1080, 2340, 132, 68, "en"}};
const Shape kTablet{"tablet", {1536, 2048, 0, 0, "en"}};

class GoldenShot : public PlayTest::PlayedGame {
protected:
  void Start(PlayTest::Screen screen) {
    StartGame(screen);
    ASSERT_TRUE(Vanto::SdlRenderDevice::InstallOffscreen(t_->app()));
    ASSERT_TRUE(player_->WaitForScene("Level0")) << "a first start opens the introduction";
  }
  void Check(const std::string& name, VantoTest::GoldenTolerance tolerance = {}) {
    auto* rs = t_->app().GetSystem<Vanto::RenderSystem>();
    t_->Step();
    auto img = rs->ReadPixels();
    ASSERT_TRUE(img) << "no pixels";
    const std::string problem = VantoTest::CompareWithGolden(*img, name, tolerance);
    EXPECT_EQ(problem, "");
  }
};

// From the first start through the introduction: the guide, the level, the item panel, the bag
// with the key, the win panel.
TEST_F(GoldenShot, TheIntroductionInEnglishAndJapanese) {
  for (const char* lang : {"en", "ja"}) {
    SCOPED_TRACE(lang);
    PlayTest::Screen screen = kPhone.screen;
    screen.language = lang;
    Start(screen);
    const std::string at = std::string("-") + lang;
    t_->Step(40);
    Check("guide" + at);
    player_->CloseGuide();
    Steps("wait 0.5");
    Check("level0" + at);
    Steps("tap Key\nwait 0.6");
    Check("item-panel" + at);
    Steps("confirm\nwait 0.6");
    Check("hud-bag" + at);
    Steps("tap TipBtn\nwait 0.6");
    Check("tip" + at);
    Steps("tap CloseBtn\nwait 0.4\ntap MenuBtn\nwait 0.6");
    Check("setup" + at);
    Steps("tap CloseBtn\nwait 0.4\nuse 1 Door\nexpect win");
    Check("win" + at);
    TearDown();
  }
}

TEST_F(GoldenShot, TheTitleTheCardBookAndALostLevel) {
  for (const char* lang : {"en", "ja"}) {
    SCOPED_TRACE(lang);
    PlayTest::Screen screen = kPhone.screen;
    screen.language = lang;
    Start(screen);
    player_->CloseGuide();
    const std::string at = std::string(lang) == "en" ? "" : std::string("-") + lang;
    Kordo::KDDirector::SP().LoadScene("Welcome");
    ASSERT_TRUE(player_->WaitForScene("Welcome"));
    Steps("wait 1.5");
    Check("title" + at);
    Kordo::KDDirector::SP().LoadScene("StageScene");
    ASSERT_TRUE(player_->WaitForScene("StageScene"));
    Steps("wait 1");
    // The current level's card pulses, and its dashed border is rasterised anew at some sizes
    // with a stray line of pixels (a known fault of the SVG rasteriser, docs/status.md): about
    // 0.3 % of the screen comes and goes from run to run.
    Check("cardbook" + at, {24, 0.012});
    Kordo::KDDirector::SP().LoadScene("Tests/LoseAndRetry");
    ASSERT_TRUE(player_->WaitForScene("Tests/LoseAndRetry"));
    Steps("wait 0.3\ntap Pebble\nexpect lose");
    Check("lose" + at);
    TearDown();
  }
}

// The screen adaptation and the safe area: the title, the HUD with an item, and the win panel.
TEST_F(GoldenShot, TheTitleTheHudAndThePanelAtThreeShapes) {
  for (const Shape& shape : {kPhone, kNotch, kTablet}) {
    SCOPED_TRACE(shape.name);
    Start(shape.screen);
    player_->CloseGuide();
    const std::string at = std::string("-") + shape.name;
    Steps("tap Key\nconfirm\nwait 0.6");
    Check("shape-hud" + at);
    Steps("use 1 Door\nexpect win");
    Check("shape-win" + at);
    Kordo::KDDirector::SP().LoadScene("Welcome");
    ASSERT_TRUE(player_->WaitForScene("Welcome"));
    Steps("wait 1.5");
    Check("shape-title" + at);
    TearDown();
  }
}

}  // namespace

namespace {

// The comparison itself: small changes pass, a changed corner fails and leaves its pictures.
TEST(GoldenCompare, AChangedFrameIsCaughtAndItsPicturesKept) {
  if (std::getenv("VANTO_GOLDEN_REFRESH")) GTEST_SKIP() << "refreshing";
  VantoTest::TestApp t;  // an app for the image codec
  std::ifstream in(std::filesystem::path(VantoTest::GoldenRoot()) / "title.png", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::string error;
  auto frame = Vanto::GetImageCodec().decode(bytes, error);
  ASSERT_TRUE(frame) << error;
  VantoTest::TempDir out;
  ::setenv("VANTO_GOLDEN_OUT", out.Str().c_str(), 1);
  std::uint8_t* px = frame->rgba.data();
  for (int i = 0; i < 1000; ++i) px[std::size_t(i) * 4] = std::uint8_t(px[std::size_t(i) * 4] ^ 0x08);  // within the tolerance
  EXPECT_EQ(VantoTest::CompareWithGolden(*frame, "title"), "");
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) px[(std::size_t(y) * std::size_t(frame->width) + std::size_t(x)) * 4 + 1] ^= 0xFF;
  const std::string problem = VantoTest::CompareWithGolden(*frame, "title");
  ::unsetenv("VANTO_GOLDEN_OUT");
  EXPECT_NE(problem.find("3600 pixels"), std::string::npos) << problem;
  EXPECT_TRUE(std::filesystem::exists(out.Path() / "title.actual.png"));
  EXPECT_TRUE(std::filesystem::exists(out.Path() / "title.diff.png"));
}

}  // namespace

namespace {

// The first screens of three chain levels, and a level's tip and answer once their videos are
// watched (the simulated network on its frame clock answers at the same frames every run).
TEST_F(GoldenShot, ChainLevelsAndATipAndAnAnswerInEnglishAndJapanese) {
  for (const char* lang : {"en", "ja"}) {
    SCOPED_TRACE(lang);
    PlayTest::Screen screen = kPhone.screen;
    screen.language = lang;
    Start(screen);
    player_->CloseGuide();
    const std::string at = std::string("-") + lang;
    const bool english = std::string(lang) == "en";
    for (const char* level : {"Level1", "Level5", "Level9"}) {
      if (!english && std::string(level) != "Level1") continue;
      Game::LevelManager::SP().BackLevelScene();
      ASSERT_TRUE(player_->WaitForScene("StageScene"));
      for (const auto& before : Game::LevelVoCfgMgr::SP().LevelVoLists) {  // the levels before it won
        if (before->ID == level) break;
        Game::LWUserDataManager::SP().ChangeLevelDataType(before->ID);
      }
      Kordo::KDDirector::SP().LoadScene("StageScene");  // the book again, with those levels open
      ASSERT_TRUE(player_->WaitForScene("StageScene"));
      t_->Step(10);
      ASSERT_EQ(player_->StartFromCardBook(level), "");
      Steps("wait 1");
      Check(std::string("first-") + level + at);
    }
    Kordo::KDDirector::SP().LoadScene("StageScene");
    ASSERT_TRUE(player_->WaitForScene("StageScene"));
    t_->Step(10);
    ASSERT_EQ(player_->StartFromCardBook("Level1"), "");
    Steps("wait 0.5\ntap TipBtn\nwait 0.6\ntap GetTipBtn\nwait 6.5");
    Check("tip-watched" + at);
    Steps("tap GetAnswerBtn\nwait 6.5");
    Check("answer" + at);
    TearDown();
  }
}

}  // namespace
