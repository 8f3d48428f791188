// The level chain through the director: the transition scene, reloads without it, the end of
// the sequence, wins recorded in the progress; titles per language with their fallbacks; the
// game's own level tables.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDExecuteMgr.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWHelpUtils.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelVo.h"
#include "tests/support/DirectorContent.h"
#include "tests/support/TestApp.h"

using Game::LevelManager;

namespace {

// StartUp does nothing, so the fixture can set up just the services the level chain needs, in its
// own order.
struct NoLaunch : Kordo::KDLaunchApp {
  void StartUp() override {}
};
// A static object, so the class is registered before any test runs. The two names must match those
// SetUp gives to WriteDirectorContent.
Kordo::RegisterLaunchClass<NoLaunch> registerNoLaunch("tests", "LevelTestLaunch");

const char* kScene = R"({"objects": [{"id": 1, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";

class LevelChain : public ::testing::Test {
protected:
  // Static because it is called to initialise the member t, before the fixture is fully
  // constructed.
  static VantoTest::TestAppOptions Options() {
    VantoTest::TestAppOptions o;
    o.runStartupHooks = true;
    return o;
  }
  void SetUp() override {
    VantoTest::WriteDirectorContent(t.content(), "tests", "LevelTestLaunch");
    for (const char* s : {"Main", "LevelName", "StageScene", "SceneA", "SceneB", "SceneC"})
      t.content().Write(std::string("Scenes/") + s + ".scene.json", kScene);
    // A leads to B and B to C, where the empty NextID ends the chain. D names a scene that is not
    // among those written above.
    t.content().Write("Configs/LevelCfg.json", R"([
      {"ID": "A", "Path": "SceneA", "Order": 0, "NextID": "B"},
      {"ID": "B", "Path": "SceneB", "Order": 1, "NextID": "C"},
      {"ID": "C", "Path": "SceneC", "Order": 2, "NextID": ""},
      {"ID": "D", "Path": "NotPacked", "Order": 3, "NextID": ""}])");  // outside the chain
    t.app().Start();
    // Drops records that an earlier test may have left in the shared table.
    Game::LevelVoCfgMgr::SP().Clear();
    ASSERT_TRUE(Game::LevelVoCfgMgr::SP().Init(Vanto::Resources::LoadText("Configs/LevelCfg")));
    Kordo::KDExecuteMgr::SP().Init(Game::LWExecuteTag::TagMaxNum);
    // The order matters: the progress is made by the next line, which needs the level table to
    // open the first level and the directory to save into.
    Kordo::KDSaveData::SP().Directory(t.data().Str());
    Game::LWUserDataManager::SP().Init();
    // The manager takes ownership of the command, which decides that a new level passes through
    // "LevelName".
    LevelManager::SP().Init(std::make_unique<Game::LevelTransitionSceneCommand>("LevelName"));
    Load("Main");
  }
  void TearDown() override {
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
  }
  // A requested scene becomes the active one in the next frame, hence the single step.
  void Load(const char* scene) {
    Kordo::KDDirector::SP().LoadScene(scene);
    t.Step(1);
  }
  static std::string Active() { return Vanto::SceneManager::GetActiveScene().Name(); }
  static LevelManager& levels() { return LevelManager::SP(); }

  // Made anew for each test before SetUp, and destroyed after TearDown.
  VantoTest::TestApp t{Options()};
};

// The handler is bound to the address of such an object, so the object must live until it is
// unsubscribed.
struct OverCounter {
  int calls = 0;
  void On() { ++calls; }
};

}  // namespace

// Opening a level takes two calls: CreateLevel makes it current and shows the title scene, then
// LoadLevel opens the level's own scene.
TEST_F(LevelChain, CreateGoesThroughTheTitleSceneResetDoesNot) {
  levels().CreateLevel("A");
  t.Step(1);
  EXPECT_EQ(Active(), "LevelName");
  ASSERT_TRUE(levels().CurLevelVo());
  EXPECT_EQ(levels().CurLevelVo()->ID, "A");

  // The "LevelName" scene here holds only a camera, so the test makes the call that the title's
  // animation makes in the game.
  levels().LoadLevel();  // the title has played
  t.Step(1);
  EXPECT_EQ(Active(), "SceneA");

  levels().ResetLevel();
  t.Step(1);
  EXPECT_EQ(Active(), "SceneA") << "a restart skips the title scene";

  // Takes the NextID of the current level, so A leads to B, again by way of the title scene.
  levels().NextLevel();
  t.Step(1);
  EXPECT_EQ(Active(), "LevelName");
  EXPECT_EQ(levels().CurLevelVo()->ID, "B");

  levels().BackLevelScene();
  t.Step(1);
  EXPECT_EQ(Active(), "StageScene");
}

// The missing scene is noticed when the title has played, not when the level is created, so the
// title scene is already active by then.
TEST_F(LevelChain, ALevelWhoseSceneIsMissingLeadsBackToTheStageSelect) {
  levels().CreateLevel("D");
  t.Step(1);
  ASSERT_EQ(Active(), "LevelName");
  // Emptied so that the error found below must come from LoadLevel.
  Vanto::Debug::ClearCaptured();
  levels().LoadLevel();
  t.Step(1);
  EXPECT_EQ(Active(), "StageScene") << "not stranded on the title card";
  EXPECT_TRUE(Vanto::Debug::Contains("level 'D' names the scene 'NotPacked'", Vanto::LogLevel::Error));
}

TEST_F(LevelChain, TheCurrentLevelIsACopy) {
  levels().CreateLevel("A");
  // The change stays in the manager's record; the table still says that B follows A.
  levels().CurLevelVo()->NextID = "C";
  EXPECT_EQ(Game::LevelVoCfgMgr::SP().GetConfig("A")->NextID, "B");
}

TEST_F(LevelChain, UnknownLevelOpensNothing) {
  // Gives the manager a current level first, to show below that a failed call keeps it.
  levels().CreateLevel("B");
  t.Step(1);
  // Moves away from "LevelName", so that a transition started by the unknown id would be visible.
  Load("StageScene");
  Vanto::Debug::ClearCaptured();
  levels().CreateLevel("Nope");
  t.Step(1);
  EXPECT_EQ(Active(), "StageScene");
  EXPECT_EQ(levels().CurLevelVo()->ID, "B");
  EXPECT_TRUE(Vanto::Debug::Contains("Nope", Vanto::LogLevel::Warning));
}

// C has an empty NextID, so there is no scene to open and the active one stays. The call without a
// listener leaves nothing behind: the one made after subscribing counts as 1, not 2.
TEST_F(LevelChain, NextAfterTheLastLevelRaisesLevelOverOnce) {
  levels().CreateLevel("C");
  t.Step(1);
  Load("SceneC");
  levels().NextLevel();  // nobody listening: nothing
  t.Step(1);
  EXPECT_EQ(Active(), "SceneC");

  OverCounter over;
  auto handler = Game::LevelOverHandle::From<&OverCounter::On>(&over);
  levels().LevelOverAction().Subscribe(handler);
  levels().NextLevel();
  t.Step(1);
  EXPECT_EQ(over.calls, 1);
  EXPECT_EQ(Active(), "SceneC");
  // The manager outlives this test and the counter does not, so the handler has to be removed
  // before the counter goes.
  levels().LevelOverAction().Unsubscribe(handler);
}

// A win sets the level's Type to 2 and opens the next level with Type 1. If the second event
// counted from B, then C would be open as well.
TEST_F(LevelChain, LevelWinRecordsTheWinOnce) {
  auto& user = Game::LWUserDataManager::SP();
  levels().CreateLevel("A");
  Kordo::KDEventManager::SP().ExecuteEvent(Game::LWEvent::LevelWin);
  Kordo::KDEventManager::SP().ExecuteEvent(Game::LWEvent::LevelWin);  // twice in one level
  t.Step(1);
  EXPECT_EQ(user.GetLevelData("A")->Type, 2);
  ASSERT_TRUE(user.GetLevelData("B").has_value());
  EXPECT_EQ(user.GetLevelData("B")->Type, 1);
  EXPECT_FALSE(user.GetLevelData("C").has_value());
  // The file is read back and compared with the progress in memory, so a win that was recorded but
  // not saved would fail here.
  const std::string saved = Kordo::KDSaveData::SP().ReadData("UserData.kordo");
  EXPECT_EQ(saved, user.Data().ToJson());
}

// TitleOf tries the language, then English, then gives back the id. An empty text counts as
// missing: B in "jp" is "" and so becomes "Well".
TEST(LevelTitles, LanguageThenEnglishThenTheLevelId) {
  VantoTest::TestApp t;
  t.content().Write("Configs/LevelNameCfg.json", R"([
    {"ID": "A", "LangTxt": {"en": "Door", "jp": "扉", "ko": "문", "zh-cn": "门", "zh-hk": "門"}},
    {"ID": "B", "LangTxt": {"en": "Well", "jp": ""}},
    {"ID": "C", "LangTxt": {"ko": "탑"}}])");
  auto& names = Game::LevelNameVoCfgMgr::SP();
  names.Clear();
  ASSERT_TRUE(names.Init(Vanto::Resources::LoadText("Configs/LevelNameCfg")));
  struct Case {
    const char* id;
    const char* lang;
    const char* title;
  };
  const Case cases[] = {
      {"A", "en", "Door"}, {"A", "jp", "扉"}, {"A", "ko", "문"}, {"A", "zh-cn", "门"}, {"A", "zh-hk", "門"},
      {"B", "zh-hk", "Well"},  // no entry: English
      {"B", "jp", "Well"},     // empty entry: English
      {"C", "jp", "C"},        // neither: the id
      {"C", "ko", "탑"},
      {"Z", "en", "Z"},  // no record
  };
  for (const Case& c : cases) EXPECT_EQ(names.TitleOf(c.id, c.lang), c.title) << c.id << " " << c.lang;
  names.Clear();
}

// Both "-" and "_" separate the parts of a locale. For Chinese a script goes before the region:
// "zh-HK" gives "zh-hk", but "zh-Hans-HK" gives "zh-cn". Languages without a key of their own get
// "en".
TEST(LevelTitles, LanguageKeysOfDeviceLocales) {
  struct Case {
    const char* locale;
    const char* key;
  };
  const Case cases[] = {{"ja", "jp"},       {"ja-JP", "jp"},      {"ko_KR", "ko"},   {"zh", "zh-cn"},
                        {"zh-Hans", "zh-cn"}, {"zh-CN", "zh-cn"}, {"zh-Hant", "zh-hk"}, {"zh_TW", "zh-hk"},
                        {"zh-HK", "zh-hk"},   {"zh-Hans-HK", "zh-cn"}, {"de", "en"},  {"en-US", "en"},
                        {"", "en"}};
  for (const Case& c : cases) EXPECT_EQ(Game::LWHelpUtils::LanguageKeyOf(c.locale), c.key) << c.locale;
}

// Reads the tables the game ships with, so an edit of the content that breaks the chain or leaves
// out a title fails here.
TEST(LevelTables, TheGameLevelsFormOneChainWithTitlesInEveryLanguage) {
  VantoTest::TestAppOptions o;
  o.useGameContent = true;
  VantoTest::TestApp t(o);
  auto& levels = Game::LevelVoCfgMgr::SP();
  auto& names = Game::LevelNameVoCfgMgr::SP();
  levels.Clear();
  names.Clear();
  ASSERT_TRUE(levels.Init(Vanto::Resources::LoadText(Game::LevelVoCfgMgr::ResourceName)));
  ASSERT_TRUE(names.Init(Vanto::Resources::LoadText(Game::LevelNameVoCfgMgr::ResourceName)));
  ASSERT_GE(levels.LevelVoLists.size(), 3u);

  std::set<std::string> seen;
  // Starts at the first record and follows NextID until it is empty. An id without a record gives
  // null and ends the walk too.
  for (auto vo = levels.LevelVoLists.front(); vo; vo = vo->NextID.empty() ? nullptr : levels.GetConfig(vo->NextID)) {
    // A repeated id means the chain runs in a circle; the assertion leaves the test instead of
    // looping for ever.
    ASSERT_TRUE(seen.insert(vo->ID).second) << "the chain repeats " << vo->ID;
    auto name = names.GetConfig(vo->ID);
    ASSERT_TRUE(name) << vo->ID;
    for (const char* lang : {"en", "jp", "ko", "zh-cn", "zh-hk"}) {
      auto it = name->LangTxt.find(lang);
      // An empty title would quietly fall back to English in the game, so it is refused here just
      // like a missing one.
      EXPECT_TRUE(it != name->LangTxt.end() && !it->second.empty()) << vo->ID << " " << lang;
    }
    if (!vo->NextID.empty()) {
      EXPECT_TRUE(levels.Has(vo->NextID)) << vo->ID << " names " << vo->NextID;
    }
  }
  // Finds levels that no other level leads to: with four records and a walk over three of them,
  // the sizes differ.
  EXPECT_EQ(seen.size(), levels.LevelVoLists.size()) << "every level is on the chain from the first";
  levels.Clear();
  names.Clear();
}

// One bad record refuses the whole table, and the error names the table and the position of the
// record.
TEST(LevelTables, ARecordWithoutAnIdFailsTheLoad) {
  VantoTest::TestApp t;
  t.content().Write("Configs/LevelCfg.json", R"([{"ID": "Level1", "Path": "Level1"}, {"Path": "Level2", "Order": 1}])");
  t.content().Write("Configs/LevelNameCfg.json", R"([{"LangTxt": {"en": "Door"}}])");
  auto& levels = Game::LevelVoCfgMgr::SP();
  auto& names = Game::LevelNameVoCfgMgr::SP();
  levels.Clear();
  names.Clear();
  try {
    levels.Init(Vanto::Resources::LoadText(Game::LevelVoCfgMgr::ResourceName));
    // Reached only if Init did not throw.
    ADD_FAILURE() << "a level without an ID was loaded";
  } catch (const Vanto::FormatError& e) {
    // Positions count from zero, so [1] is the second record, the one without an ID.
    EXPECT_STREQ(e.what(), "table \"Configs/LevelCfg\": record [1]: missing required key 'ID'");
  }
  try {
    names.Init(Vanto::Resources::LoadText(Game::LevelNameVoCfgMgr::ResourceName));
    ADD_FAILURE() << "a level name without an ID was loaded";
  } catch (const Vanto::FormatError& e) {
    EXPECT_STREQ(e.what(), "table \"Configs/LevelNameCfg\": record [0]: missing required key 'ID'");
  }
  // The valid "Level1" record before the bad one is not kept either, neither by id nor in the
  // list.
  EXPECT_TRUE(levels.ItemTable().empty());
  EXPECT_TRUE(levels.LevelVoLists.empty());
  EXPECT_TRUE(names.ItemTable().empty());
}
