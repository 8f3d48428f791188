// The launch through the director on a small content set: the first and later starts, the
// services StartUp sets up without the plugin's resources, the UI ids and the atlas registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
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
#include "framework/data/KDEncrypt.h"
#include "game/launch/LWAtlasManager.h"
#include "game/launch/LWNotice.h"
#include "game/launch/LaunchScene.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/Launch.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"
#include "tests/support/DirectorContent.h"
#include "tests/support/TestApp.h"

namespace fs = std::filesystem;

namespace {

// The smallest scene the tests can load: one camera and nothing that acts by itself. A test then
// only has to look at the name of the active scene to know where the launch went.
const char* kScene = R"({"objects": [{"id": 1, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";

// The two temp directories belong to the fixture while the apps are locals of the tests. Several
// apps started in one test therefore see the same content and saved data, which is how a later
// start of the game is played through.
class LaunchRun : public ::testing::Test {
protected:
  void SetUp() override {
    VantoTest::WriteDirectorContent(content_, "game", "Launch");
    // Unlike the camera-only scenes below, this one carries the LaunchScene component, so the step
    // from the first scene to the next is made by the game's own code.
    content_.Write("Scenes/LaunchScene.scene.json", R"({"objects": [
      {"id": 1, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"id": 2, "name": "Launch", "components": [{"type": "LaunchScene"}]}]})");
    // "Level0" and "Welcome" are the two places the first scene can lead to, and "LevelName" is
    // the scene the level transition names.
    for (const char* s : {"Level0", "Welcome", "LevelName"}) content_.Write(std::string("Scenes/") + s + ".scene.json", kScene);
    // One record with an empty NextID: a chain of a single level, enough for new progress to have
    // a first level to open.
    content_.Write("Configs/LevelCfg.json", R"([{"ID": "Level1", "Path": "Level1", "Order": 0, "NextID": ""}])");
    fs::create_directories(content_.Path() / "Sounds");
    // The real track is copied because the music test measures the decoded samples, which a
    // placeholder file could not satisfy.
    fs::copy_file(fs::path(VantoTest::GameContentRoot()) / "Sounds/bgm1.wav", content_.Path() / "Sounds/bgm1.wav");
    // Set before an app starts, because StartUp already writes the progress file.
    Kordo::KDSaveData::SP().Directory(data_.Str());
  }
  // The save data and the level table are process-wide objects that outlive the fixture, so what
  // this test put in them is taken back here, before the temp directories go.
  void TearDown() override {
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
  }
  // A new app on the same content and data directory, started (StartUp has run).
  std::unique_ptr<VantoTest::TestApp> Start() {
    // The table survives from one app to the next. Clearing it makes sure that a level found after
    // the start was loaded by this StartUp.
    Game::LevelVoCfgMgr::SP().Clear();
    VantoTest::TestAppOptions o;
    o.contentRoot = content_.Str();
    o.runStartupHooks = true;
    // The caller owns the app, so the end of the caller's block ends that run of the game.
    auto t = std::make_unique<VantoTest::TestApp>(o);
    t->app().Start();
    return t;
  }
  // Asks for the first scene and runs four frames, which covers its loading and its own move to
  // the next scene. A test that stops earlier could still find "LaunchScene" active.
  static void RunFirstScene(VantoTest::TestApp& t) {
    Kordo::KDDirector::SP().LoadScene("LaunchScene");
    t.Step(4);
  }
  static std::string Active() { return Vanto::SceneManager::GetActiveScene().Name(); }

  VantoTest::TempDir content_, data_;
};

// The starts share one data directory. The first finds no progress, so IsFrist is true and the
// intro opens; the first scene then turns the flag off, and the two later starts read that back
// from disk.
TEST_F(LaunchRun, FirstStartGoesToTheIntroLevelAndEveryLaterStartToTheTitle) {
  {
    // The block ends this app before the loop starts another on the same directories.
    auto t = Start();
    // The first-run progress is on disk before any scene has run.
    EXPECT_TRUE(fs::exists(data_.Path() / "UserData.kordo"));
    EXPECT_TRUE(Game::LWUserDataManager::SP().IsFrist());
    // The progress is made after the level table: the first level is open.
    const Game::UserLevelData* first = Game::LWUserDataManager::SP().Data().Levels.Find("Level1");
    // An assertion rather than an expectation, because the next line reads through the pointer.
    ASSERT_NE(first, nullptr) << "the progress was made before the tables were loaded";
    EXPECT_EQ(first->Type, 1);
    RunFirstScene(*t);
    EXPECT_EQ(Active(), "Level0");
    EXPECT_FALSE(Game::LWUserDataManager::SP().IsFrist());
  }
  // Two later starts, not one: the second shows that passing through the title does not bring the
  // first-run flag back.
  for (int run = 0; run < 2; ++run) {
    auto t = Start();
    EXPECT_FALSE(Game::LWUserDataManager::SP().IsFrist()) << "run " << run;
    RunFirstScene(*t);
    EXPECT_EQ(Active(), "Welcome") << "run " << run;
  }
}

// The checks up to the music's file name look at what StartUp left behind before any scene was
// asked for; the rest need frames to run.
TEST_F(LaunchRun, StartUpWithoutThePluginResourcesSetsUpTheServicesAndPlaysTheMusic) {
  auto t = Start();
  EXPECT_FALSE(Vanto::Input::MultiTouchEnabled());
  EXPECT_EQ(Game::Launch::Key, Game::GameSettings::LaunchKey());
  // The cast gives null if another kind of command was installed, so this checks the type and
  // gives access to the scene name at once.
  auto* command = dynamic_cast<Game::LevelTransitionSceneCommand*>(Game::LevelManager::SP().Command());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->SceneName(), "LevelName");
  EXPECT_TRUE(Game::LevelVoCfgMgr::SP().GetConfig("Level1"));
  ASSERT_NE(Kordo::KDAudioManager::SP().Music(), nullptr);
  // Resource names have no extension: this is the "Sounds/bgm1.wav" that SetUp copied.
  EXPECT_EQ(Kordo::KDAudioManager::SP().Music()->m_file, "Sounds/bgm1");
  // The ad start waits for game time; the first scene runs meanwhile.
  RunFirstScene(*t);
  // Ten frames on top of the four above, after which the launch must still be in the intro level.
  t->Step(10);
  EXPECT_EQ(Active(), "Level0");
  // Playing, and not as silence: the track's samples are really there.
  Vanto::AudioSource* music = Kordo::KDAudioManager::SP().Music()->m_AudioSource.Get();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  ASSERT_TRUE(music->Clip());
  const auto& samples = music->Clip()->Samples();  // waits for the worker
  // Also keeps the mean below meaningful: with no samples it would be zero divided by zero.
  ASSERT_GT(music->Clip()->Frames(), 0u);
  double energy = 0;
  // Sums the squares, so that positive and negative samples do not cancel out. The mean square of
  // a steady amplitude of 0.01 is 0.0001, just the limit below; an amplitude of 0.02 gives 0.0004
  // and passes.
  for (float x : samples) energy += double(x) * x;
  EXPECT_GT(energy / double(samples.size()), 1e-4) << "the track decoded to silence";
  EXPECT_FALSE(Vanto::Debug::Contains("plays as silence", Vanto::LogLevel::Error));
}

// Needs no app: Init fills a static map, and the lookups read from it.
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
  // Walks the whole map, so a panel that gains or loses its link by mistake is found whichever it
  // is. It also checks that the key and the UIID stored in the entry agree.
  for (const auto& [id, vo] : Game::UIConfig::m_UIMaps) {
    EXPECT_EQ(vo.IsLink, id == Game::LWUIConfig::BagPanel) << id;
    EXPECT_EQ(vo.UIID, id);
  }
  // An id without an entry gives null; 0 and 10 are tried as ids just outside the table.
  EXPECT_EQ(Game::UIConfig::GetKDUIVo(0), nullptr);
  EXPECT_EQ(Game::UIConfig::GetKDUIVo(10), nullptr);
}

// The atlas files are written before Start because StartUp loads the atlases: the count is already
// 2 when it returns.
TEST_F(LaunchRun, AtlasesAreSearchedInLoadOrderAndAMissingOneIsSkipped) {
  // The sheet is 64 by 32, so it holds two 32 by 32 cells side by side, at x 0 and x 32. Both
  // atlases cut their sprites from it.
  content_.Write("SpriteAtlas/Sheet.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"><rect width="64" height="32" fill="#fff"/></svg>)");
  content_.Write("SpriteAtlas/ItemAtlas.atlas.json", R"({"name": "ItemAtlas", "sprites": [
    {"name": "Key", "sheet": "SpriteAtlas/Sheet", "rect": [0, 0, 32, 32]},
    {"name": "Coin", "sheet": "SpriteAtlas/Sheet", "rect": [32, 0, 32, 32]}]})");
  // "Coin" is in both atlases on purpose, at x 32 in ItemAtlas and at x 0 here, so the test can
  // tell which atlas answered.
  content_.Write("SpriteAtlas/StageAtlas.atlas.json", R"({"name": "StageAtlas", "sprites": [
    {"name": "Coin", "sheet": "SpriteAtlas/Sheet", "rect": [0, 0, 32, 32]},
    {"name": "Door", "sheet": "SpriteAtlas/Sheet", "rect": [32, 0, 32, 32]}]})");
  auto t = Start();
  Game::LWAtlasManager& atlases = Game::LWAtlasManager::SP();
  EXPECT_EQ(atlases.AtlasCount(), 2u);  // "SpriteAtlas/Achievement" is not packed
  // Without an atlas name the atlases are searched in load order, so ItemAtlas answers for "Coin",
  // while "Door" further down is found in StageAtlas.
  auto coin = atlases.GetSprite("Coin");
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin, atlases.GetSprite("Coin", "ItemAtlas"));
  EXPECT_NE(coin, atlases.GetSprite("Coin", "StageAtlas"));
  EXPECT_TRUE(atlases.GetSprite("Door"));
  // A given atlas name limits the search to that atlas. There is no fallback to the others,
  // although "Door" exists in StageAtlas.
  EXPECT_FALSE(atlases.GetSprite("Door", "ItemAtlas"));
  // Asking for an atlas that was not loaded gives an empty sprite and does not throw.
  EXPECT_FALSE(atlases.GetSprite("Door", "Achievement"));
  EXPECT_FALSE(atlases.GetSprite("Lamp"));
  // Loading an atlas a second time is an error, and the count after it shows that the registry is
  // unchanged.
  EXPECT_THROW(atlases.LoadAtlas("SpriteAtlas/StageAtlas"), Vanto::KeyError);
  EXPECT_EQ(atlases.AtlasCount(), 2u);
}

// The messages of the desktop plugin's message boxes.
struct BoxLog {
  // Static because Show is a plain function with no object to keep its messages in. The list
  // therefore lasts from test to test and has to be cleared before it is counted.
  static inline std::vector<std::string> shown;
  // Answers 0 at once, so no dialog waits for a user during the tests. Title and message are
  // joined, so one search covers both.
  static int Show(const std::string& title, const std::string& message, const std::vector<std::string>&, bool) {
    shown.push_back(title + ": " + message);
    return 0;
  }
};

// A launch over content with one fault: only what depends on it is missing, and the game says so.
class LaunchFaults : public LaunchRun {
protected:
  // The base SetUp comes first, since the notice files are added to the content it creates.
  void SetUp() override {
    LaunchRun::SetUp();
    // The notice and its art, as the game ships them.
    const fs::path game = VantoTest::GameContentRoot();
    for (const char* dir : {"UI/Notice", "UI/Help"}) {
      // The parents must exist before the recursive copy, which creates only the last directory by
      // itself.
      fs::create_directories(content_.Path() / dir);
      fs::copy(game / dir, content_.Path() / dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    auto& plugin = Kordo::KDDesktopPlugin::DefaultSettings();
    // The settings are shared by the whole process, so the old function is kept for TearDown.
    savedBox_ = plugin.messageBox;
    plugin.messageBox = &BoxLog::Show;
    BoxLog::shown.clear();
    Kordo::KDPluginSDKMgr::SetBridge(nullptr);  // made again from the settings
  }
  // The reverse of SetUp: the setting is restored before the bridge is dropped, so that the next
  // bridge is made with the restored function and not with BoxLog.
  void TearDown() override {
    Kordo::KDDesktopPlugin::DefaultSettings().messageBox = savedBox_;
    Kordo::KDPluginSDKMgr::SetBridge(nullptr);
    LaunchRun::TearDown();
  }
  static std::vector<Game::LWNotice*> Notices() { return Game::LWNotice::Open(); }

  Kordo::KDMessageBoxFn savedBox_ = nullptr;
};

// TipCfg is a table the game can do without. The fault is logged with the table's path, but it is
// not fatal: later tables load, the music is set and no notice is shown.
TEST_F(LaunchFaults, ABrokenTableIsLeftOutWithItsPathAndTheGameGoesOn) {
  content_.Write("Configs/TipCfg.json", R"([{"ID": "Level1", "Tip": )");  // cut off
  auto t = Start();
  EXPECT_TRUE(Vanto::Debug::Contains("the table \"Configs/TipCfg\" is left out", Vanto::LogLevel::Error));
  EXPECT_TRUE(Game::Launch::FatalFault().empty());
  EXPECT_TRUE(Game::LevelVoCfgMgr::SP().GetConfig("Level1")) << "the tables after it are loaded";
  ASSERT_NE(Kordo::KDAudioManager::SP().Music(), nullptr) << "the steps after it ran";
  RunFirstScene(*t);
  EXPECT_EQ(Active(), "Level0");
  EXPECT_TRUE(Notices().empty());
}

TEST_F(LaunchFaults, APluginTextThatDoesNotDecryptTurnsItsServiceOffNamingTheFileAndTheKeysSetting) {
  // Encrypted under another key than the launchKey written below, so that decrypting it at start
  // must fail.
  const Kordo::KDBytes wrong = Kordo::KDEncrypt::Encrypt(R"({"appId": "x"})", "not-the-launch-key");
  // Built from an iterator pair, which keeps zero bytes that a C string would end at.
  content_.Write("KDAnalyticsCfg.bytes", std::string(wrong.begin(), wrong.end()));
  content_.Write("Settings.json", R"({"launchKey": "a-key-of-this-game"})");
  auto t = Start();
  EXPECT_EQ(Game::Launch::Key, "a-key-of-this-game");
  const auto log = Vanto::Debug::Captured();
  // Finds the first error that names the file. The three parts are then looked for in that one
  // message, so hints scattered over several log entries would not pass.
  const auto said = std::find_if(log.begin(), log.end(), [](const Vanto::LogEntry& e) {
    return e.level == Vanto::LogLevel::Error && e.message.find("KDAnalyticsCfg.bytes") != std::string::npos;
  });
  ASSERT_NE(said, log.end());
  for (const char* part : {"does not decrypt", "\"launchKey\" in Settings.json", "analytics is off"})
    EXPECT_NE(said->message.find(part), std::string::npos) << said->message;
  EXPECT_TRUE(Game::LevelVoCfgMgr::SP().GetConfig("Level1"));
  RunFirstScene(*t);
  EXPECT_EQ(Active(), "Level0");
}

// The level table is the one the game cannot go on without. The same fault text must reach the log
// of the launch, the notice and the message box.
TEST_F(LaunchFaults, WithoutALevelTableTheFirstSceneShowsWhyOnScreenAndInAMessageBox) {
  struct Case {
    const char* what;
    // The broken table is valid JSON but a single object where a list of records is expected.
    const char* table;  // null: no table at all
  } cases[] = {{"broken", R"({"ID": "Level1"})"}, {"missing", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.table) content_.Write("Configs/LevelCfg.json", c.table);
    else fs::remove(content_.Path() / "Configs/LevelCfg.json");
    // Emptied for each case, so that exactly one box per start can be asked for.
    BoxLog::shown.clear();
    // Made inside the loop, so the app of one case is gone before the next one starts and counts
    // its notices.
    auto t = Start();
    EXPECT_NE(Game::Launch::FatalFault().find("\"Configs/LevelCfg\""), std::string::npos) << Game::Launch::FatalFault();
    RunFirstScene(*t);
    EXPECT_EQ(Active(), "LaunchScene") << "the game stays instead of opening a level";
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]->Title(), Game::LaunchScene::FaultTitle);
    EXPECT_EQ(notices[0]->Message(), Game::Launch::FatalFault());
    EXPECT_FALSE(notices[0]->Closable()) << "there is nothing to go on to";
    ASSERT_EQ(BoxLog::shown.size(), 1u);
    EXPECT_NE(BoxLog::shown[0].find("Configs/LevelCfg"), std::string::npos) << BoxLog::shown[0];
  }
}

// The first save fails in StartUp, before a scene could show anything, so the notice has to wait
// until there is a screen for it.
TEST_F(LaunchFaults, AProgressThatCannotBeWrittenIsToldOnScreenOnce) {
  // A data directory below a plain file: no write can succeed, whoever runs the test.
  data_.Write("file", "x");
  // Replaces the directory from SetUp and must come before Start. "file" is a plain file, so
  // "file/data" below it can never be created.
  Kordo::KDSaveData::SP().Directory((data_.Path() / "file/data").string());
  auto t = Start();
  EXPECT_TRUE(Game::Launch::FatalFault().empty()) << "the game plays on with its progress in memory";
  RunFirstScene(*t);
  EXPECT_EQ(Active(), "Level0");
  Game::LWUserDataManager::SP().IsGuide(true);  // another save that fails
  // Plenty of frames for a second notice to appear, if the later failure caused one.
  t->Step(150);
  const auto notices = Notices();
  ASSERT_EQ(notices.size(), 1u) << "told once, however many saves fail";
  EXPECT_EQ(notices[0]->Title(), Game::LWUserDataManager::SaveFailedTitle);
  EXPECT_NE(notices[0]->Message().find((data_.Path() / "file/data").string()), std::string::npos) << notices[0]->Message();
  EXPECT_TRUE(notices[0]->Closable());
  notices[0]->Close();
  // The open notices are read again after a frame; the pointers taken before the close are not
  // used any more.
  t->Step(1);
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(BoxLog::shown.empty()) << "no message box for what the game survives";
}

}  // namespace

// Names are compared exactly, letter case included: "appstore" has its own table, but "AppStore"
// gets the default. Three channels share the Oppo table.
TEST(ChannelMap, EachStoreChannelHasItsTableAndAnyOtherNameTheDefault) {
  const std::pair<const char*, const char*> cases[] = {
      {"appstore", "Configs/ChannelAppStoreCfg"}, {"googleplay", "Configs/ChannelGooglePlayCfg"},
      {"taptap", "Configs/ChannelTapTapCfg"},     {"oppo", "Configs/ChannelOppoCfg"},
      {"meizu", "Configs/ChannelOppoCfg"},        {"vivo", "Configs/ChannelOppoCfg"},
      {"review", "Configs/ChannelReviewNoAdsCfg"}, {"", "Configs/ChannelDefualtCfg"},
      {"huawei", "Configs/ChannelDefualtCfg"},    {"AppStore", "Configs/ChannelDefualtCfg"},
  };
  // The name is printed in quotes so that a failure for the empty name can be seen.
  for (const auto& [name, table] : cases) EXPECT_EQ(Game::Launch::ChannelTable(name), table) << '"' << name << '"';
}

TEST_F(LaunchRun, StartUpChoosesTheTableOfThePluginsChannel) {
  auto& plugin = Kordo::KDDesktopPlugin::DefaultSettings();
  // A copy, because the setting itself is overwritten on the next line and must be put back at the
  // end.
  const std::string before = plugin.channel;
  plugin.channel = "meizu";
  // The desktop plugin is made from the settings on first use: an earlier test of the same
  // process may have made it already.
  Kordo::KDPluginSDKMgr::SetBridge(nullptr);
  {
    // The app ends with this block, before the channel is restored and the bridge dropped again.
    auto t = Start();
    // "meizu" has no table of its own name, so this also shows that the choice went through the
    // channel map.
    EXPECT_EQ(Game::Launch::ChosenChannelTable(), "Configs/ChannelOppoCfg");
  }
  plugin.channel = before;
  Kordo::KDPluginSDKMgr::SetBridge(nullptr);
}
