// The title scene of the game's content: the sound switch, what it sets and saves, and the
// state it shows when the title comes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/events/EventData.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDDirector.h"
#include "framework/data/KDSaveData.h"
#include "framework/ui/KDButtonToggle.h"
#include "game/ads/KDAdsToLWAdsAdpater.h"
#include "game/ads/LWADSManager.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelVo.h"
#include "tests/game/ads/RecordingAdapter.h"
#include "tests/support/TestApp.h"

namespace {

// Opens the title scene on the game's content, works its components directly, and reads the
// outcome from process-wide singletons for audio, user data, scenes and ads. The save directory
// belongs to the fixture and not to the app, so a second OpenTitle in the same test finds what the
// first one saved. The title has to be open before its objects are looked up.
class WelcomeScene : public ::testing::Test {
protected:
  void SetUp() override { Kordo::KDSaveData::SP().Directory(data_.Str()); }
  void TearDown() override {
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
  }
  // A new app on the game's content, on the title scene.
  std::unique_ptr<VantoTest::TestApp> OpenTitle() {
    Game::LevelVoCfgMgr::SP().Clear();
    VantoTest::TestAppOptions o;
    o.useGameContent = true;
    o.runStartupHooks = true;
    auto t = std::make_unique<VantoTest::TestApp>(o);
    t->app().Start();
    Kordo::KDDirector::SP().LoadScene("Welcome");
    t->Step(2);
    EXPECT_EQ(Vanto::SceneManager::GetActiveScene().Name(), "Welcome");
    return t;
  }
  // Null when the scene has no such object or the object has no toggle, so callers assert before
  // they use it.
  static Kordo::KDButtonToggle* Toggle() {
    Vanto::Stagebit* go = Vanto::Stagebit::Find("Sound Toggle");
    return go ? go->GetComponent<Kordo::KDButtonToggle>() : nullptr;
  }
  // Calls the handler itself, with no touch involved: this covers what a click does, not whether
  // the button can be reached.
  static void Click(Kordo::KDButtonToggle& toggle) {
    Vanto::PointerEventData e;
    e.button = Vanto::InputButton::Left;
    toggle.OnPointerClick(e);
  }
  // The progress as written to disk.
  static Game::LWUserDataManager& Reread() {
    // Init loads the progress again, so the checks do not pass on values the click merely left in
    // memory.
    Game::LWUserDataManager::SP().Init();
    return Game::LWUserDataManager::SP();
  }

  VantoTest::TempDir data_;
};

TEST_F(WelcomeScene, SoundOffSilencesBothAndIsSavedAndTheTitleShowsItNextTime) {
  {
    // The braces destroy this app before the second title is opened.
    auto t = OpenTitle();
    Kordo::KDButtonToggle* toggle = Toggle();
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isDisable());  // first run: sound on
    Click(*toggle);
    Kordo::KDAudioManager& audio = Kordo::KDAudioManager::SP();
    EXPECT_EQ(audio.MusicVolume(), 0);
    EXPECT_EQ(audio.SoundVolume(), 0);
    t->Step(1);  // the deferred save
    Game::LWUserDataManager& saved = Reread();
    // IsSound() is true with the volume at 0 here and false with it at 60 below: the flag reads as
    // "muted".
    EXPECT_TRUE(saved.IsSound());
    EXPECT_EQ(saved.SoundVolume(), 0);
  }
  auto t = OpenTitle();
  Kordo::KDButtonToggle* toggle = Toggle();
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->isDisable());
  Click(*toggle);
  EXPECT_EQ(Kordo::KDAudioManager::SP().MusicVolume(), 60);
  EXPECT_EQ(Kordo::KDAudioManager::SP().SoundVolume(), 60);
  t->Step(1);
  Game::LWUserDataManager& saved = Reread();
  EXPECT_FALSE(saved.IsSound());
  EXPECT_EQ(saved.SoundVolume(), 60);
}

TEST_F(WelcomeScene, StartOpensTheStageSelect) {
  auto t = OpenTitle();
  Vanto::Stagebit* welcome = Vanto::Stagebit::Find("Welcome");
  ASSERT_NE(welcome, nullptr);
  Vanto::Component* title = welcome->GetComponent("Welcome");
  ASSERT_NE(title, nullptr);
  // Component and method are both reached by name, so the test needs no header of the title's
  // class.
  EXPECT_TRUE(title->Invoke("ClickStart"));
  t->Step(2);
  EXPECT_EQ(Vanto::SceneManager::GetActiveScene().Name(), "StageScene");
}

TEST_F(WelcomeScene, TheLaunchSetsTheAdServiceAndTheTitleHidesTheBanner) {
  Game::LWADSManager::Reset();  // the service is process-wide: an earlier run may have set it
  auto t = OpenTitle();
  EXPECT_EQ(Game::LWADSManager::Adapter(), nullptr) << "the ad service waits 0.1 s";
  t->Step(10);
  EXPECT_NE(dynamic_cast<Game::KDAdsToLWAdsAdpater*>(Game::LWADSManager::Adapter()), nullptr);
  auto ads = std::make_shared<GameTest::RecordingAdapter>();
  // The recorder goes in before the title is loaded again, so it hears that second load and
  // nothing of the launch.
  Game::LWADSManager::Init(ads);
  Kordo::KDDirector::SP().LoadScene("Welcome");
  t->Step(2);
  // Takes the recorder out of the process-wide service; the local shared_ptr keeps its calls
  // readable.
  Game::LWADSManager::Reset();
  EXPECT_EQ(ads->calls, std::vector<std::string>{"HideBanner banner"});
}

}  // namespace
