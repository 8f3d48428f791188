// The component that ties a level scene to the game: stage changes, the HUD's lifetime, the
// guide in the first level ever, and the clean-up after the end of a level that keeps the camera.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDExecuteMgr.h"
#include "framework/data/KDSaveData.h"
#include "framework/ui/KDUIEvent.h"
#include "game/ads/LWADSManager.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelScene.h"
#include "game/launch/LevelVo.h"
#include "tests/game/ads/RecordingAdapter.h"
#include "tests/support/DirectorContent.h"
#include "tests/support/TestApp.h"

using Game::LevelScene;

namespace {

// The start-up class the test app is given. Its StartUp is empty, so no scene is opened on launch
// and each test picks its own through Load.
struct NoLaunch : Kordo::KDLaunchApp {
  void StartUp() override {}
};
// The two strings are the ones SetUp hands to WriteDirectorContent; change them in both places, or
// the director's content names a class that is not registered.
Kordo::RegisterLaunchClass<NoLaunch> registerNoLaunch("tests", "LevelSceneTestLaunch");

// A level's own transition: counts the stage changes it is asked for.
class CountingTransition : public Game::LWStageTransitionDefault {
public:
  int transforms = 0;

protected:
  // The base version is not called, so counting is the sole effect. The stage number does not
  // depend on it: in the ThreeOwn test the level still goes from 2 to 3 with transforms at 1.
  bool transformLogic() override {
    ++transforms;
    return true;
  }
};
Vanto::RegisterComponent<CountingTransition> registerCounting("CountingTransition");

// Sends "GameOver" from inside a frame once armed, as a level's win action does.
class GameOverSender : public Vanto::Component {
public:
  // Static because the scene loader creates the component; a test can arm it without looking it
  // up. It outlives the scene for the same reason, so TearDown disarms it.
  static inline bool armed = false;
  void Update() override {
    // The flag is swapped to false before the event goes out, so one arming gives one GameOver
    // however many frames follow.
    if (!std::exchange(armed, false)) return;
    Kordo::KDEventManager::SP().ExecuteEvent(Game::LWEvent::GameOver);
  }
};
Vanto::RegisterComponent<GameOverSender> registerSender("GameOverSender");

// Every UI request sent on the bus, as (tag, id).
struct UIProbe {
  std::vector<std::pair<std::string, int>> seen;
  void On(const std::string& tag, const Kordo::KDEventArgs& args) {
    // An event without arguments is stored with id -1, so reading args[0] is never tried on an
    // empty list.
    seen.emplace_back(tag, args.empty() ? -1 : args[0].AsInt());
  }
  int Count(const char* tag, int id) const {
    int n = 0;
    // The whole comparison is evaluated before the addition and counts as 0 or 1. The tag is
    // compared as text because t is a std::string.
    for (const auto& [t, i] : seen) n += t == tag && i == id;
    return n;
  }
};

// Builds a scene with four root objects; Prop is a child of Backdrop, so it shows whether the
// clean-up reaches below the roots. GameOverSender sits on Extra, apart from the level, and stays
// idle until armed.
std::string LevelSceneText(int total, int cur, bool ownTransition) {
  // The fragment starts with its own comma because it continues the component list after
  // LevelScene; left empty, the list still parses.
  const std::string transition = ownTransition ? R"(, {"type": "CountingTransition"})" : "";
  return R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Backdrop", "children": [{"name": "Prop"}]},
    {"name": "Level", "components": [{"type": "LevelScene", "fields": {"m_TotalStage": )" +
         std::to_string(total) + R"(, "m_CurStage": )" + std::to_string(cur) + "}}" + transition + R"(]},
    {"name": "Extra", "tag": "Player", "components": [{"type": "GameOverSender"}]}]})";
}

class LevelSceneTest : public ::testing::Test {
protected:
  static VantoTest::TestAppOptions Options() {
    VantoTest::TestAppOptions o;
    o.runStartupHooks = true;
    return o;
  }
  // The order matters: content is written before the app starts, the level table is loaded once
  // resources are up, and the save directory is set before the user data is initialised. A fatal
  // failure here makes gtest skip the test body, but TearDown still runs.
  void SetUp() override {
    VantoTest::WriteDirectorContent(t.content(), "tests", "LevelSceneTestLaunch");
    t.content().Write("Configs/LevelCfg.json", R"([{"ID": "A", "Path": "One", "Order": 0, "NextID": ""}])");
    t.content().Write("Scenes/One.scene.json", LevelSceneText(1, 1, true));
    t.content().Write("Scenes/Three.scene.json", LevelSceneText(3, 1, false));
    t.content().Write("Scenes/ThreeOwn.scene.json", LevelSceneText(3, 2, true));
    t.app().Start();
    Game::LevelVoCfgMgr::SP().Clear();
    ASSERT_TRUE(Game::LevelVoCfgMgr::SP().Init(Vanto::Resources::LoadText("Configs/LevelCfg")));
    Kordo::KDExecuteMgr::SP().Init(Game::LWExecuteTag::TagMaxNum);
    // A directory belonging to this test's app keeps progress of other tests out; the guide test
    // relies on starting with no guide seen.
    Kordo::KDSaveData::SP().Directory(t.data().Str());
    Game::LWUserDataManager::SP().Init();
    for (const char* tag : {Kordo::KDUIEvent::UIShow, Kordo::KDUIEvent::UIDestory})
      bus().AddEvent(tag, Kordo::KDEventHandler::From<&UIProbe::On>(&probe), &probe);
  }
  // The bus and the save store are singletons that outlive the fixture, so what points at this
  // test is taken back here, above all the listeners bound to probe, which is destroyed right
  // after.
  void TearDown() override {
    GameOverSender::armed = false;
    bus().RemoveAllEvent(&probe);
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
  }
  // LoadScene is followed by one frame, after which the tests expect the new scene's objects and
  // its UI requests to be there.
  void Load(const char* scene) {
    Kordo::KDDirector::SP().LoadScene(scene);
    t.Step(1);
  }
  static Kordo::KDEventManager& bus() { return Kordo::KDEventManager::SP(); }
  // Looks the component up afresh on every call, since Load replaces the scene and an earlier
  // pointer would dangle. Gives null when there is no Level object.
  static LevelScene* Level() {
    Vanto::Stagebit* level = Vanto::Stagebit::Find("Level");
    return level ? level->GetComponent<LevelScene>() : nullptr;
  }
  static std::vector<std::string> RootNames() {
    std::vector<std::string> names;
    for (Vanto::Stagebit* s : Vanto::SceneManager::GetActiveScene().GetRootStagebits()) names.push_back(s->Name());
    return names;
  }
  // Two arguments set the stage given second, one argument is a step: from stage 1, {0, 3} leads
  // to 3 and a following {-1} to 2.
  static void ChangeStage(Kordo::KDEventArgs args) { bus().ExecuteEvent(Game::LWEvent::ChangeStage, args); }

  // Built with the fixture but started in SetUp, which leaves room to write the content files in
  // between.
  VantoTest::TestApp t{Options()};
  UIProbe probe;
};

}  // namespace

TEST_F(LevelSceneTest, ChangeStageMovesWithinTheStagesOfTheLevel) {
  Load("Three");
  LevelScene* level = Level();
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->m_Transition) << "a default transition is added when the level has none";
  struct Step {
    Kordo::KDEventArgs args;
    int stage;
  };
  // The steps run in sequence on one level, so each expected stage builds on the one before: 1,
  // then 3, 2, 3, 3, 1, 1, 3. Inserting or reordering a row changes what the later rows must
  // expect.
  const Step steps[] = {
      {{0, 3}, 3},   // absolute
      {{-1}, 2},     // one back
      {{1}, 3},      // one on
      {{1}, 3},      // past the last stays on the last
      {{0, 1}, 1},
      {{-1}, 1},     // before the first stays on the first
      {{2.0f}, 3},   // a step sent as a number from level content
  };
  for (const Step& s : steps) {
    ChangeStage(s.args);
    EXPECT_EQ(level->CurStage(), s.stage) << "after " << s.args.size() << " argument(s)";
  }
}

TEST_F(LevelSceneTest, TheLevelsOwnTransitionIsUsedAndOneStageLevelsIgnoreChangeStage) {
  Load("ThreeOwn");
  auto* own = Vanto::Stagebit::Find("Level")->GetComponent<CountingTransition>();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(Level()->m_Transition.Get(), own);
  EXPECT_EQ(Level()->CurStage(), 2) << "the stage set in the scene is shown first";
  ChangeStage({1});
  EXPECT_EQ(own->transforms, 1);
  EXPECT_EQ(Level()->CurStage(), 3);

  Load("One");
  // The first component went with its scene, so the pointer is fetched again; the new one starts
  // counting from 0.
  own = Vanto::Stagebit::Find("Level")->GetComponent<CountingTransition>();
  ASSERT_NE(own, nullptr);
  ChangeStage({0, 1});
  ChangeStage({1});
  EXPECT_EQ(own->transforms, 0) << "a level of one stage does not listen to ChangeStage";
}

TEST_F(LevelSceneTest, TheHudLivesWithTheSceneAndTheGuideShowsInTheFirstLevelOnly) {
  ASSERT_FALSE(Game::LWUserDataManager::SP().IsGuide());
  Load("One");
  EXPECT_EQ(probe.Count(Kordo::KDUIEvent::UIShow, LevelScene::GameUIId), 1);
  EXPECT_EQ(probe.Count(Kordo::KDUIEvent::UIShow, LevelScene::GuidePanelId), 1);
  EXPECT_TRUE(Game::LWUserDataManager::SP().IsGuide());

  Load("Three");
  // The probe is not cleared between the loads, so its counts add up: two HUD shows in all, one
  // for each scene, against a single destroy.
  EXPECT_EQ(probe.Count(Kordo::KDUIEvent::UIDestory, LevelScene::GameUIId), 1) << "the HUD goes with the old scene";
  EXPECT_EQ(probe.Count(Kordo::KDUIEvent::UIShow, LevelScene::GameUIId), 2);
  EXPECT_EQ(probe.Count(Kordo::KDUIEvent::UIShow, LevelScene::GuidePanelId), 1) << "the guide shows once ever";
}

TEST_F(LevelSceneTest, GameOverClearsTheSceneOneFrameLaterButTheCamera) {
  Load("Three");
  // Drops the requests sent while loading, so the counts below belong to the end of the level.
  probe.seen.clear();
  // Taken while the component still exists, because Level() finds nothing after the clean-up;
  // later it serves as the key for asking the bus.
  const Kordo::KDTarget level = Level();
  ASSERT_TRUE(bus().HasListener(Game::LWEvent::GameOver, level));
  ASSERT_TRUE(bus().HasListener(Game::LWEvent::ChangeStage, level));
  // The sender fires from its Update in the next step, so the event arrives in the middle of a
  // frame and not between two.
  GameOverSender::armed = true;
  t.Step(1);
  EXPECT_FALSE(GameOverSender::armed);
  EXPECT_EQ(RootNames().size(), 4u) << "nothing goes in the frame of the event";
  EXPECT_EQ(probe.Count(Kordo::KDUIEvent::UIDestory, LevelScene::GameUIId), 0);

  t.Step(1);
  EXPECT_EQ(RootNames(), std::vector<std::string>{"Main Camera"});
  EXPECT_EQ(Vanto::Stagebit::Find("Prop"), nullptr);
  EXPECT_EQ(probe.Count(Kordo::KDUIEvent::UIDestory, LevelScene::GameUIId), 1);

  // The component's listeners went with it (a listener of a destroyed object would otherwise
  // stay on the bus, only skipped).
  t.Step(1);
  EXPECT_FALSE(bus().HasListener(Game::LWEvent::GameOver, level));
  EXPECT_FALSE(bus().HasListener(Game::LWEvent::ChangeStage, level));
}

TEST_F(LevelSceneTest, EveryLevelStartShowsTheBannerAndOffersAnInterstitial) {
  // The test holds its own reference to the adapter, so the recorded calls can still be read after
  // Reset.
  auto ads = std::make_shared<GameTest::RecordingAdapter>();
  Game::LWADSManager::Init(ads);
  Load("Three");
  Load("One");
  Game::LWADSManager::Reset();
  // The full list is compared, so a missing, extra or swapped call fails: two loads give the same
  // pair twice, the banner first.
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"ShowBanner banner", "ShowInterstitial", "ShowBanner banner", "ShowInterstitial"}));
}
