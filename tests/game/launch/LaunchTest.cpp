// The launch through the director on a small content set: the first and later starts, the
// services StartUp sets up without the plugin's resources, the UI ids and the atlas registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "framework/ads/KDDesktopPlugin.h"
#include "framework/ads/KDPluginSDKMgr.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDDirector.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/GameSettings.h"
#include "game/launch/LWAtlasManager.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/Launch.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"
#include "tests/support/DirectorContent.h"
#include "tests/support/TestApp.h"

namespace fs = std::filesystem;

namespace {

const char* kScene = R"({"objects": [{"id": 1, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";

class LaunchRun : public ::testing::Test {
protected:
  void SetUp() override {
    VantoTest::WriteDirectorContent(content_, "game", "Launch");
    content_.Write("Scenes/LaunchScene.scene.json", R"({"objects": [
      {"id": 1, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"id": 2, "name": "Launch", "components": [{"type": "LaunchScene"}]}]})");
    for (const char* s : {"Level0", "Welcome", "LevelName"}) content_.Write(std::string("Scenes/") + s + ".scene.json", kScene);
    content_.Write("Configs/LevelCfg.json", R"([{"ID": "Level1", "Path": "Level1", "Order": 0, "NextID": ""}])");
    fs::create_directories(content_.Path() / "Sounds");
    fs::copy_file(fs::path(VantoTest::GameContentRoot()) / "Sounds/bgm1.wav", content_.Path() / "Sounds/bgm1.wav");
    Kordo::KDSaveData::SP().Directory(data_.Str());
  }
  void TearDown() override {
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
  }
  // A new app on the same content and data directory, started (StartUp has run).
  std::unique_ptr<VantoTest::TestApp> Start() {
    Game::LevelVoCfgMgr::SP().Clear();
    VantoTest::TestAppOptions o;
    o.contentRoot = content_.Str();
    o.runStartupHooks = true;
    auto t = std::make_unique<VantoTest::TestApp>(o);
    t->app().Start();
    return t;
  }
  static void RunFirstScene(VantoTest::TestApp& t) {
    Kordo::KDDirector::SP().LoadScene("LaunchScene");
    t.Step(4);
  }
  static std::string Active() { return Vanto::SceneManager::GetActiveScene().Name(); }

  VantoTest::TempDir content_, data_;
};

TEST_F(LaunchRun, FirstStartGoesToTheIntroLevelAndEveryLaterStartToTheTitle) {
  {
    auto t = Start();
    // The first-run progress is on disk before any scene has run.
    EXPECT_TRUE(fs::exists(data_.Path() / "UserData.kordo"));
    EXPECT_TRUE(Game::LWUserDataManager::SP().IsFrist());
    RunFirstScene(*t);
    EXPECT_EQ(Active(), "Level0");
    EXPECT_FALSE(Game::LWUserDataManager::SP().IsFrist());
  }
  for (int run = 0; run < 2; ++run) {
    auto t = Start();
    EXPECT_FALSE(Game::LWUserDataManager::SP().IsFrist()) << "run " << run;
    RunFirstScene(*t);
    EXPECT_EQ(Active(), "Welcome") << "run " << run;
  }
}

TEST_F(LaunchRun, StartUpWithoutThePluginResourcesSetsUpTheServicesAndPlaysTheMusic) {
  auto t = Start();
  EXPECT_FALSE(Vanto::Input::MultiTouchEnabled());
  EXPECT_EQ(Game::Launch::Key, Game::GameSettings::LaunchKey());
  auto* command = dynamic_cast<Game::LevelTransitionSceneCommand*>(Game::LevelManager::SP().Command());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->SceneName(), "LevelName");
  EXPECT_TRUE(Game::LevelVoCfgMgr::SP().GetConfig("Level1"));
  ASSERT_NE(Kordo::KDAudioManager::SP().Music(), nullptr);
  EXPECT_EQ(Kordo::KDAudioManager::SP().Music()->m_file, "Sounds/bgm1");
  // The ad start waits for game time; the first scene runs meanwhile.
  RunFirstScene(*t);
  t->Step(10);
  EXPECT_EQ(Active(), "Level0");
}

TEST(UIConfig, TableHoldsTheNinePanelsWithTheirOrdersAndOnlyTheBagLinked) {
  Game::UIConfig::Init();
  ASSERT_EQ(Game::UIConfig::m_UIMaps.size(), 9u);
  const Kordo::KDUIVo* guide = Game::UIConfig::GetKDUIVo(Game::LWUIConfig::GuidePanel);
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->UIID, 9);
  EXPECT_EQ(guide->Url, "GuidePanel");
  EXPECT_EQ(guide->Order, 5);
  for (int id : {Game::LWUIConfig::GameWinPanel, Game::LWUIConfig::GameLosePanel}) {
    EXPECT_EQ(Game::UIConfig::GetKDUIVo(id)->Order, 10) << id;
  }
  for (const auto& [id, vo] : Game::UIConfig::m_UIMaps) {
    EXPECT_EQ(vo.IsLink, id == Game::LWUIConfig::BagPanel) << id;
    EXPECT_EQ(vo.UIID, id);
  }
  EXPECT_EQ(Game::UIConfig::GetKDUIVo(0), nullptr);
  EXPECT_EQ(Game::UIConfig::GetKDUIVo(10), nullptr);
}

TEST_F(LaunchRun, AtlasesAreSearchedInLoadOrderAndAMissingOneIsSkipped) {
  content_.Write("SpriteAtlas/Sheet.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"><rect width="64" height="32" fill="#fff"/></svg>)");
  content_.Write("SpriteAtlas/ItemAtlas.atlas.json", R"({"name": "ItemAtlas", "sprites": [
    {"name": "Key", "sheet": "SpriteAtlas/Sheet", "rect": [0, 0, 32, 32]},
    {"name": "Coin", "sheet": "SpriteAtlas/Sheet", "rect": [32, 0, 32, 32]}]})");
  content_.Write("SpriteAtlas/StageAtlas.atlas.json", R"({"name": "StageAtlas", "sprites": [
    {"name": "Coin", "sheet": "SpriteAtlas/Sheet", "rect": [0, 0, 32, 32]},
    {"name": "Door", "sheet": "SpriteAtlas/Sheet", "rect": [32, 0, 32, 32]}]})");
  auto t = Start();
  Game::LWAtlasManager& atlases = Game::LWAtlasManager::SP();
  EXPECT_EQ(atlases.AtlasCount(), 2u);  // "SpriteAtlas/Achievement" is not packed
  auto coin = atlases.GetSprite("Coin");
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin, atlases.GetSprite("Coin", "ItemAtlas"));
  EXPECT_NE(coin, atlases.GetSprite("Coin", "StageAtlas"));
  EXPECT_TRUE(atlases.GetSprite("Door"));
  EXPECT_FALSE(atlases.GetSprite("Door", "ItemAtlas"));
  EXPECT_FALSE(atlases.GetSprite("Door", "Achievement"));
  EXPECT_FALSE(atlases.GetSprite("Lamp"));
  EXPECT_THROW(atlases.LoadAtlas("SpriteAtlas/StageAtlas"), Vanto::KeyError);
  EXPECT_EQ(atlases.AtlasCount(), 2u);
}

}  // namespace

TEST(ChannelMap, EachStoreChannelHasItsTableAndAnyOtherNameTheDefault) {
  const std::pair<const char*, const char*> cases[] = {
      {"appstore", "Configs/ChannelAppStoreCfg"}, {"googleplay", "Configs/ChannelGooglePlayCfg"},
      {"taptap", "Configs/ChannelTapTapCfg"},     {"oppo", "Configs/ChannelOppoCfg"},
      {"meizu", "Configs/ChannelOppoCfg"},        {"vivo", "Configs/ChannelOppoCfg"},
      {"review", "Configs/ChannelReviewNoAdsCfg"}, {"", "Configs/ChannelDefualtCfg"},
      {"huawei", "Configs/ChannelDefualtCfg"},    {"AppStore", "Configs/ChannelDefualtCfg"},
  };
  for (const auto& [name, table] : cases) EXPECT_EQ(Game::Launch::ChannelTable(name), table) << '"' << name << '"';
}

TEST_F(LaunchRun, StartUpChoosesTheTableOfThePluginsChannel) {
  auto& plugin = Kordo::KDDesktopPlugin::DefaultSettings();
  const std::string before = plugin.channel;
  plugin.channel = "meizu";
  // The desktop plugin is made from the settings on first use: an earlier test of the same
  // process may have made it already.
  Kordo::KDPluginSDKMgr::SetBridge(nullptr);
  {
    auto t = Start();
    EXPECT_EQ(Game::Launch::ChosenChannelTable(), "Configs/ChannelOppoCfg");
  }
  plugin.channel = before;
  Kordo::KDPluginSDKMgr::SetBridge(nullptr);
}
