// The game started on its own content in a fresh data directory on the headless platform, on a
// phone-shaped screen of the test's choosing, with a solution player on its touches.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Platform.h"
#include "framework/ads/KDDesktopPlugin.h"
#include "framework/core/KDDirector.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/LevelVo.h"
#include "game/play/SolutionPlayer.h"
#include "game/stages/AchievementMgr.h"
#include "game/stages/AchievementVo.h"
#include "game/stages/CardStageScene.h"
#include "game/stages/StageScene.h"
#include "tests/support/TestApp.h"

namespace PlayTest {

struct Screen {
  int width = 540, height = 960;
  int top = 0, bottom = 0;  // safe-area insets in pixels (a notch, a home bar)
  std::string language = "en";
};

class PlayedGame : public ::testing::Test {
protected:
  // Starts the game on `screen`, from the engine configuration's first scene as lwgame does.
  void StartGame(const Screen& screen = {}) {
    data_ = std::make_unique<VantoTest::TempDir>();  // each start a first start
    Kordo::KDSaveData::SP().Directory(data_->Str());
    ClearSingletons();
    VantoTest::TestAppOptions o;
    o.useGameContent = true;
    o.runStartupHooks = true;
    o.screenWidth = screen.width;
    o.screenHeight = screen.height;
    t_ = std::make_unique<VantoTest::TestApp>(o);
    Vanto::DeviceInfo& d = t_->platform().MutableDevice();
    d.touchSupported = true;
    d.language = screen.language;
    d.safeArea = {0, float(screen.bottom), float(screen.width), float(screen.height - screen.top - screen.bottom)};
    Kordo::KDDesktopPlugin::DefaultSettings().ads.frameClock = true;  // ad answers at set frames
    input_ = std::make_unique<Game::NullPlatformInput>(t_->platform(), [this](int n) { t_->Step(n); });
    player_ = std::make_unique<Game::SolutionPlayer>(*input_);
    t_->app().Start();
    Kordo::KDDirector::SP().LoadScene("LaunchScene");
  }
  void TearDown() override {
    player_.reset();
    t_.reset();
    Kordo::KDSaveData::SP().Directory("");
    Kordo::KDDesktopPlugin::DefaultSettings().ads.frameClock = false;
    ClearSingletons();
  }
  static void ClearSingletons() {
    Game::LevelVoCfgMgr::SP().Clear();
    Game::AchievementVoCfgMgr::SP().Clear();
    Game::AchievementMgr::SP().ResetAchievementVo();
    Game::StageScene::ClearLists();
    Game::CardStageScene::m_CurPage = 0;
  }
  // Plays steps that need not win; fails the test with the script's line when one goes wrong.
  void Steps(const std::string& text, const std::string& name = "steps") {
    const std::string problem = player_->Play(Game::SolutionScript::ParseSteps(text, name));
    ASSERT_EQ(problem, "");
  }

  std::unique_ptr<VantoTest::TempDir> data_;
  std::unique_ptr<VantoTest::TestApp> t_;
  std::unique_ptr<Game::NullPlatformInput> input_;
  std::unique_ptr<Game::SolutionPlayer> player_;
};

}  // namespace PlayTest
