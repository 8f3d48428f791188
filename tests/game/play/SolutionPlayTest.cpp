// Every level played by its solution script through the real input path, from the card book to
// its win panel: the bus tells the win before the game's end, nothing logs an error, and the
// encrypted progress on disk has the next level open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"
#include "game/panels/GameWinPanel.h"
#include "game/panels/GameWinPanelCtrl.h"
#include "framework/ui/KDUIMananger.h"
#include "game/play/SolutionPlayer.h"
#include "game/stages/AchievementMgr.h"
#include "game/stages/AchievementVo.h"
#include "game/stages/CardStageScene.h"
#include "game/stages/StageScene.h"
#include "tests/game/play/PlayedGame.h"
#include "tests/support/TestApp.h"

namespace {

namespace fs = std::filesystem;
using Game::SolutionError;
using Game::SolutionScript;

fs::path SolutionOf(const std::string& level) { return fs::path(VantoTest::GameContentRoot()) / "Solutions" / (level + ".txt"); }

// The chain's levels in play order, read from the shipped table.
std::vector<std::string> ChainLevels() {
  std::ifstream in(fs::path(VantoTest::GameContentRoot()) / "Configs/LevelCfg.json");
  const Vanto::Json table = Vanto::Json::parse(in);
  std::vector<std::pair<int, std::string>> rows;
  for (const auto& row : table) rows.emplace_back(row["Order"].get<int>(), row["ID"].get<std::string>());
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> ids;
  for (auto& r : rows) ids.push_back(r.second);
  return ids;
}

TEST(SolutionPlayScripts, MistakesAreToldWithTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"tap Door\njump Door\nexpect win\n", "s.txt:2: unknown command \"jump\""},
      {"tap\nexpect win\n", "s.txt:1: usage: tap TARGET"},
      {"wait soon\nexpect win\n", "s.txt:1: \"soon\" is not a time"},
      {"# c\n\ntap @12\nexpect win\n", "s.txt:3: \"@12\" is not a screen point"},
      {"use key Door\nexpect win\n", "s.txt:1: \"key\" is not an item id"},
      {"tap Door+1\nexpect win\n", "s.txt:1: \"Door+1\" has an offset"},
      {"expect colour Door\nexpect win\n", "s.txt:1: unknown check \"colour\""},
      {"tap Door\n", "s.txt: a solution ends with \"expect win\""},
  };
  for (const Case& c : cases) {
    try {
      SolutionScript::Parse(c.text, "s.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const SolutionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  const SolutionScript ok = SolutionScript::Parse("tap Room+2.5,-1 # beside it\ndrag @10,20 Door 0.5\nexpect state Door:Lock Open\nexpect bag 3 3\nexpect win", "s.txt");
  ASSERT_EQ(ok.steps.size(), 5u);
  EXPECT_EQ(ok.steps[0].a.path, "Room");
  EXPECT_FLOAT_EQ(ok.steps[0].a.offset.y, -1.f);
  EXPECT_FLOAT_EQ(ok.steps[1].a.at.x, 10.f);
  EXPECT_FLOAT_EQ(ok.steps[1].seconds, 0.5f);
  EXPECT_EQ(ok.steps[2].machine, "Lock");
  EXPECT_EQ(ok.steps[3].items, (std::vector<int>{3, 3}));
  EXPECT_EQ(ok.steps[4].line, 5);
}

// The game on a 540 x 960 phone, with the bus's level ends recorded.
class SolutionPlay : public PlayTest::PlayedGame {
protected:
  void SetUp() override {
    StartGame();
    for (const char* tag : {Game::LWEvent::LevelWin, Game::LWEvent::GameOver})
      Kordo::KDEventManager::SP().AddEvent(tag, Kordo::KDEventHandler::From<&SolutionPlay::OnEnd>(this), this);
  }
  void TearDown() override {
    Kordo::KDEventManager::SP().RemoveAllEvent(this);
    PlayedGame::TearDown();
  }

public:
  void OnEnd(const std::string& tag, const Kordo::KDEventArgs&) { ends.push_back(tag); }

protected:
  // Plays the level on screen by its script to the win panel and checks what a win leaves.
  void PlayToWin(const std::string& level, const std::string& next) {
    SCOPED_TRACE(level);
    ends.clear();
    Vanto::Debug::ClearCaptured();
    player_->CloseGuide();
    SolutionScript script;
    try {
      script = SolutionScript::Load(SolutionOf(level).string());
    } catch (const SolutionError& e) {
      FAIL() << e.what();
    }
    const std::string problem = player_->Play(script);
    ASSERT_EQ(problem, "");
    // A level lost on purpose and retried told its end before; the win is told once, last,
    // before the game's end.
    ASSERT_GE(ends.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(ends.end() - 2, ends.end()),
              (std::vector<std::string>{Game::LWEvent::LevelWin, Game::LWEvent::GameOver}));
    EXPECT_EQ(std::count(ends.begin(), ends.end(), std::string(Game::LWEvent::LevelWin)), 1);
    for (const auto& e : Vanto::Debug::Captured())
      EXPECT_NE(e.level, Vanto::LogLevel::Error) << "logged while playing: " << e.message;

    Game::LWUserDataManager::SP().Init();  // read back from the encrypted file
    if (level != Game::LevelManager::IntroSceneName) {
      auto won = Game::LWUserDataManager::SP().GetLevelData(level);
      ASSERT_TRUE(won);
      EXPECT_EQ(won->Type, 2) << "won";
    }
    if (!next.empty()) {
      auto open = Game::LWUserDataManager::SP().GetLevelData(next);
      EXPECT_TRUE(open && open->Type >= 1) << next << " is open";
    }
  }

  // Taps a button of the win panel on screen.
  bool TapWinPanel(Vanto::Ref<Kordo::KDButtonScale> Game::GameWinPanel::*button) {
    auto* ctrl = dynamic_cast<Game::GameWinPanelCtrl*>(Kordo::KDUIMananger::SP().GetUICtrl(Game::LWUIConfig::GameWinPanel));
    Game::GameWinPanel* view = ctrl ? ctrl->View() : nullptr;
    return view && player_->TapUI((view->*button).Get());
  }

  bool HasSolution(const std::string& level) const {
    return fs::exists(SolutionOf(level)) && fs::exists(fs::path(VantoTest::GameContentRoot()) / "Scenes" / (level + ".scene.json"));
  }

  std::vector<std::string> ends;
};

TEST_F(SolutionPlay, TheIntroductionOnTheFirstStart) {
  ASSERT_TRUE(player_->WaitForScene(Game::LevelManager::IntroSceneName)) << "the first start opens the introduction";
  EXPECT_TRUE(player_->CloseGuide()) << "the guide shows at the first level start";
  PlayToWin(Game::LevelManager::IntroSceneName, ChainLevels().front());
}

// The whole game from a fresh data directory: the introduction, then every level in play order,
// each chosen on the card book after the last one's win panel sent the player home; the end of
// the chain comes back to the card book.
TEST_F(SolutionPlay, TheWholeChainInPlayOrder) {
  const auto chain = ChainLevels();
  ASSERT_TRUE(player_->WaitForScene(Game::LevelManager::IntroSceneName));
  PlayToWin(Game::LevelManager::IntroSceneName, chain.front());
  int played = 0;
  for (std::size_t i = 0; i < chain.size() && !HasFailure(); ++i) {
    ASSERT_TRUE(HasSolution(chain[i])) << chain[i] << " has no scene or no solution script";
    ASSERT_TRUE(TapWinPanel(&Game::GameWinPanel::HomeBtn)) << "after " << (i ? chain[i - 1] : "Level0");
    ASSERT_TRUE(player_->WaitForScene("StageScene"));
    t_->Step(10);
    ASSERT_EQ(player_->StartFromCardBook(chain[i]), "");
    PlayToWin(chain[i], i + 1 < chain.size() ? chain[i + 1] : "");
    ++played;
  }
  ASSERT_EQ(played, int(chain.size()));
  // Every achievement of the table is earned on the way, and saved.
  std::ifstream in(fs::path(VantoTest::GameContentRoot()) / "Configs/AchievementCfg.json");
  std::vector<int> all;
  for (const auto& row : Vanto::Json::parse(in)) all.push_back(row["ID"].get<int>());
  std::vector<int> earned = Game::LWUserDataManager::SP().Data().Achievements;
  std::sort(all.begin(), all.end());
  std::sort(earned.begin(), earned.end());
  EXPECT_EQ(earned, all);
  ASSERT_TRUE(TapWinPanel(&Game::GameWinPanel::NextBtn));
  EXPECT_TRUE(player_->WaitForScene("StageScene")) << "the end of the chain comes back to the card book";
}

class SolutionPlayLevel : public SolutionPlay, public ::testing::WithParamInterface<std::string> {};

// Each level alone, with the levels before it won, started from the card book.
TEST_P(SolutionPlayLevel, WinsByItsSolutionFromTheCardBook) {
  const std::string level = GetParam();
  ASSERT_TRUE(HasSolution(level)) << level << " has no scene or no solution script";
  ASSERT_TRUE(player_->WaitForScene(Game::LevelManager::IntroSceneName));
  player_->CloseGuide();
  const auto chain = ChainLevels();
  const auto at = std::find(chain.begin(), chain.end(), level);
  for (auto it = chain.begin(); it != at; ++it) Game::LWUserDataManager::SP().ChangeLevelDataType(*it);
  Game::LevelManager::SP().BackLevelScene();
  ASSERT_TRUE(player_->WaitForScene("StageScene"));
  t_->Step(10);
  ASSERT_EQ(player_->StartFromCardBook(level), "");
  PlayToWin(level, at + 1 == chain.end() ? "" : *(at + 1));
}

INSTANTIATE_TEST_SUITE_P(Chain, SolutionPlayLevel, ::testing::ValuesIn(ChainLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
