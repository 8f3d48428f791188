// The title scene between the stage select and a level, with the game's own "LevelName" scene:
// the title in the device language, the level opened only by the animation's last event, and
// the way restarts and next levels pass (or skip) it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDExecuteMgr.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelName.h"
#include "game/launch/LevelVo.h"
#include "tests/support/DirectorContent.h"
#include "tests/support/TestApp.h"

using Game::LevelManager;

namespace {

// An empty StartUp leaves the setup to the fixture, which loads its own small tables.
struct NoLaunch : Kordo::KDLaunchApp {
  void StartUp() override {}
};
// Registered under a name of its own, which SetUp has to repeat exactly for the director to find
// the class.
Kordo::RegisterLaunchClass<NoLaunch> registerNoLaunch("tests", "LevelNameTestLaunch");

const char* kScene = R"({"objects": [{"id": 1, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";

// Reads a file of the real game content byte for byte. A file that cannot be opened gives an empty
// string, not an error.
std::string GameFile(const std::string& relative) {
  std::ifstream in(VantoTest::GameContentRoot() + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// 60 frames a second: the slide takes 30 frames, the title animation 84 more.
constexpr int kSlideFrames = 30;
// Both counts start when the title scene opens: the level is due after 114 frames, or 1.9 seconds.
constexpr int kTitleFrames = 30 + 84;

// The title scene, its clip and its controller are the game's own, so the timing and the last
// event come from real content. The levels around it are scenes with a camera only.
class LevelNameScene : public ::testing::Test {
protected:
  static VantoTest::TestAppOptions Options() {
    VantoTest::TestAppOptions o;
    o.runStartupHooks = true;
    return o;
  }
  void SetUp() override {
    VantoTest::WriteDirectorContent(t.content(), "tests", "LevelNameTestLaunch");
    for (const char* f : {"Scenes/LevelName.scene.json", "Anim/LevelName/Title.anim.json",
                          "Anim/LevelName/Title.controller.json"})
      t.content().Write(f, GameFile(f));
    for (const char* s : {"Main", "SceneA", "SceneB"})
      t.content().Write(std::string("Scenes/") + s + ".scene.json", kScene);
    // C has a level record but no title record below, which leaves its id as the only thing to
    // show.
    t.content().Write("Configs/LevelCfg.json", R"([
      {"ID": "A", "Path": "SceneA", "Order": 0, "NextID": "B"},
      {"ID": "B", "Path": "SceneB", "Order": 1, "NextID": ""},
      {"ID": "C", "Path": "SceneA", "Order": 2, "NextID": ""}])");
    t.content().Write("Configs/LevelNameCfg.json", R"([
      {"ID": "A", "LangTxt": {"en": "Door", "jp": "扉", "ko": "문", "zh-cn": "门", "zh-hk": "門"}},
      {"ID": "B", "LangTxt": {"en": "Well", "jp": ""}}])");
    t.app().Start();
    Game::LevelVoCfgMgr::SP().Clear();
    Game::LevelNameVoCfgMgr::SP().Clear();
    ASSERT_TRUE(Game::LevelVoCfgMgr::SP().Init(Vanto::Resources::LoadText("Configs/LevelCfg")));
    ASSERT_TRUE(Game::LevelNameVoCfgMgr::SP().Init(Vanto::Resources::LoadText("Configs/LevelNameCfg")));
    Kordo::KDExecuteMgr::SP().Init(Game::LWExecuteTag::TagMaxNum);
    Kordo::KDSaveData::SP().Directory(t.data().Str());
    Game::LWUserDataManager::SP().Init();
    LevelManager::SP().Init(std::make_unique<Game::LevelTransitionSceneCommand>("LevelName"));
    Kordo::KDDirector::SP().LoadScene("Main");
    t.Step(1);
  }
  void TearDown() override {
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
    Game::LevelNameVoCfgMgr::SP().Clear();
  }
  static std::string Active() { return Vanto::SceneManager::GetActiveScene().Name(); }
  // Null when there is no such object, as in the level scenes; the tests use this to tell that the
  // title is absent.
  static Game::LevelName* Title() {
    Vanto::Stagebit* title = Vanto::Stagebit::Find("Canvas/Title");
    return title ? title->GetComponent<Game::LevelName>() : nullptr;
  }
  static std::string TitleText() {
    Game::LevelName* name = Title();
    // The placeholder makes a missing title a readable failure instead of a crash.
    return name && name->m_Text ? name->m_Text->GetText() : "<no title>";
  }
  // Opens a level and lets the title scene start.
  void Open(const char* id) {
    LevelManager::SP().CreateLevel(id);
    t.Step(1);
  }

  VantoTest::TestApp t{Options()};
};

}  // namespace

// The device language is changed before each level is opened, and each opening loads the title
// scene again, so one app can serve for all the languages.
TEST_F(LevelNameScene, ShowsTheTitleInTheDeviceLanguage) {
  struct Case {
    const char* locale;
    const char* id;
    const char* title;
  };
  const Case cases[] = {
      {"en-US", "A", "Door"}, {"ja-JP", "A", "扉"},  {"ko", "A", "문"},  {"zh-Hans", "A", "门"},
      {"zh-TW", "A", "門"},   {"de", "A", "Door"},   // a language without titles: English
      {"zh-HK", "B", "Well"},                         // no entry for the language: English
      {"ja", "B", "Well"},                            // an empty entry: English
      {"ko", "C", "C"},                               // no title at all: the level's id
  };
  for (const Case& c : cases) {
    t.platform().MutableDevice().language = c.locale;
    Open(c.id);
    ASSERT_EQ(Active(), "LevelName");
    EXPECT_EQ(TitleText(), c.title) << c.locale << " " << c.id;
  }
}

// The waits add up to 30, then 104, then 124 frames after the opening. The end of the title at 114
// lies between the last two, with ten frames to spare on each side.
TEST_F(LevelNameScene, SlidesInThenOpensTheLevelOnTheAnimationsLastEvent) {
  Open("A");
  ASSERT_EQ(Active(), "LevelName");
  Game::LevelName* name = Title();
  ASSERT_NE(name, nullptr);
  ASSERT_TRUE(name->m_Animator);
  EXPECT_LT(name->GetTransform()->LocalPosition().x, 0.0f) << "the title starts off screen";
  // Disabled during the slide, so that the clip and its last event do not run ahead of it.
  EXPECT_FALSE(name->m_Animator->Enabled());

  t.Step(kSlideFrames);
  // The slide must end exactly at x 0, the title's resting place.
  EXPECT_FLOAT_EQ(name->GetTransform()->LocalPosition().x, 0.0f);
  EXPECT_TRUE(name->m_Animator->Enabled()) << "the animation starts when the slide ends";

  t.Step(kTitleFrames - kSlideFrames - 10);
  EXPECT_EQ(Active(), "LevelName") << "the level waits for the end of the title animation";

  t.Step(20);
  EXPECT_EQ(Active(), "SceneA");
}

TEST_F(LevelNameScene, RestartSkipsTheTitleNextLevelPassesThroughIt) {
  Open("A");
  // Ten frames past the end of the title, so that the level scene is surely open.
  t.Step(kTitleFrames + 10);
  ASSERT_EQ(Active(), "SceneA");

  LevelManager::SP().ResetLevel();
  t.Step(1);
  EXPECT_EQ(Active(), "SceneA");
  // The scene name alone would not show a title object carried over into the level, so the object
  // is looked for as well.
  EXPECT_EQ(Vanto::Stagebit::Find("Canvas/Title"), nullptr) << "a restart never shows the title";

  LevelManager::SP().NextLevel();
  t.Step(1);
  EXPECT_EQ(Active(), "LevelName");
  // B has just an English text, so this holds whatever the device language is.
  EXPECT_EQ(TitleText(), "Well");
  t.Step(kTitleFrames + 10);
  EXPECT_EQ(Active(), "SceneB");
}
