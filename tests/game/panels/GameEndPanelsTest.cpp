// The win and lose panels over a level, from the game's own templates and launch: the picture,
// the rectangle advertisement on the desktop plugin's simulated network, the sound, the ways on
// pressed with scripted touches, the closing at the end of the frame, the tip panel's round
// trip, and the intro level that is no level of the sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"
#include "framework/ads/KDDesktopPlugin.h"
#include "framework/ads/KDPluginSDKMgr.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/data/KDSaveData.h"
#include "framework/ui/KDUIEvent.h"
#include "framework/ui/KDUIMananger.h"
#include "game/ads/LWADSManager.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"
#include "game/panels/GameLosePanelCtrl.h"
#include "game/panels/GameWinPanelCtrl.h"
#include "tests/support/TestApp.h"

namespace fs = std::filesystem;
using Game::LWUIConfig;
using Kordo::KDEventArgs;

namespace {

// Drives the win and lose panels over small levels in a temporary content directory: templates,
// sounds and pictures are copied from the game, while the scenes hold just a camera and the level
// table has two rows, First and then Last. A test starts a level with Play, raises a panel with
// End and presses its buttons with Tap. It then reads the result from the scene manager, the level
// manager, the event bus and the simulated advertisements. Those managers are shared by the whole
// process, so TearDown has to undo what SetUp put into them.
const char* kCameraOnly = R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";
// The tip panel stand-in: attaches itself to whoever hosts pop-ups, as the in-level panels do.
const char* kTip = R"({"root": {"name": "Tip", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [200, 200]}},
  "components": [{"type": "KDUIBaseView"}]}})";

// Plays the tip panel's part in the round trip: once shown it hands its view over the bus to the
// panel that hosts pop-ups, and Close destroys it before asking for the rectangle advertisement
// again.
struct TipCtrl : Kordo::KDUICtrlTemplate<Kordo::KDUIBaseView> {
  using KDUICtrlTemplate::KDUICtrlTemplate;
  void showed() override {
    Kordo::KDEventManager::SP().ExecuteEvent(Game::LWEvent::LWUI_GameUI_AddChild, KDEventArgs{Vanto::Boxed(View())});
  }
  void Close() {
    Kordo::KDEventManager::SP().ExecuteEvent(Kordo::KDUIEvent::UIDestory, KDEventArgs{LWUIConfig::TipPanel});
    Kordo::KDEventManager::SP().ExecuteEvent(Game::LWEvent::ShowRectADS);
  }
};

class EndPanels : public ::testing::Test {
protected:
  // Static, since the member t is initialised from it while the fixture is still being
  // constructed.
  static VantoTest::TestAppOptions Options() {
    VantoTest::TestAppOptions o;
    o.runStartupHooks = true;
    return o;
  }

  void SetUp() override {
    const fs::path game = VantoTest::GameContentRoot();
    const fs::path root = t.content().Path();
    for (const char* file : {"KDEngineConfig.asset.json", "KDUICanvas.template.json", "KDADSCfg.bytes",
                             "GameWinPanel.template.json", "GameLosePanel.template.json"})
      fs::copy_file(game / file, root / file);
    fs::create_directories(root / "UI");
    fs::create_directories(root / "Sounds");
    fs::copy(game / "UI/GameEnd", root / "UI/GameEnd", fs::copy_options::recursive);
    for (const char* s : {"win.wav", "lose.wav"}) fs::copy_file(game / "Sounds" / s, root / "Sounds" / s);
    fs::create_directories(root / "Sprites");
    // A card of the game copied to a path of its own serves as the picture a level hands to the
    // panel.
    fs::copy_file(game / "UI/GameEnd/CardWin.svg", root / "Sprites/Picture.svg");
    // Both levels use the scene Room, so the active scene does not tell them apart and the tests
    // look at the current level's ID as well. Last names no successor, which sends its next button
    // another way than First's.
    t.content().Write("Configs/LevelCfg.json", R"([{"ID": "First", "Path": "Room", "Order": 0, "NextID": "Last"},
                                                 {"ID": "Last", "Path": "Room", "Order": 1, "NextID": ""}])");
    // A camera is enough for these scenes; Tap needs it to turn a button's world corners into a
    // screen position.
    for (const char* s : {"LevelName", "Room", "StageScene", "Level0"})
      t.content().Write(std::string("Scenes/") + s + ".scene.json", kCameraOnly);
    t.content().Write("UI/Tip.template.json", kTip);
    t.platform().MutableDevice().touchSupported = true;

    Kordo::KDDesktopPluginSettings s;
    // With no latency the visibility checks can follow a request closely, and the fixed seed keeps
    // the simulated network's behaviour the same from run to run.
    s.ads.loadLatency = 0;
    s.ads.seed = 3;
    plugin = std::make_shared<Kordo::KDDesktopPlugin>(s);
    Kordo::KDPluginSDKMgr::SetBridge(plugin);
    Game::LWADSManager::Reset();
    Kordo::KDSaveData::SP().Directory(t.data().Str());
    Game::LevelVoCfgMgr::SP().Clear();
    t.app().Start();
    // A stand-in for the tip panel, in the real one's place.
    tip = std::make_shared<TipCtrl>(Kordo::KDUIVo::Create(LWUIConfig::TipPanel, "UI/Tip", 10, false));
    Kordo::KDUIMananger::SP().RemoveUICtrl(LWUIConfig::TipPanel);
    Kordo::KDUIMananger::SP().RegisterUICtrl(LWUIConfig::TipPanel, tip);
    t.Step(20);  // the launch sets the ad service up 0.1 s in
    // A fatal failure in SetUp keeps the test body from running, so Visible can use plugin->Ads()
    // without a check.
    ASSERT_NE(plugin->Ads(), nullptr) << "the launch's ads reached the desktop plugin";
  }
  void TearDown() override {
    Kordo::KDUIMananger::SP().RemoveUICtrl(LWUIConfig::TipPanel);
    Game::LWADSManager::Reset();
    Kordo::KDPluginSDKMgr::SetBridge(nullptr);
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
  }

  // The level opened as the stage select does, through its title scene, with the banner up.
  void Play(const char* levelID) {
    // The frames between the calls let each requested scene open before the next step. The banner
    // goes up last, over the running level, so that a test can see a panel take it down.
    Game::LevelManager::SP().CreateLevel(levelID);
    t.Step(1);
    Game::LevelManager::SP().LoadLevel();
    t.Step(2);
    Game::LWADSManager::ShowBanner(Game::LWADSManager::BannerAdsID);
  }
  // What a level's win or lose action sends; a frame later the panel is laid out.
  void End(int panel, Vanto::Boxed picture = {}) {
    // The picture has to be sent before the panel is shown, because showing is when it is read. A
    // None picture sends no user data at all, which is the case of a level that hands nothing
    // over.
    if (!picture.IsNone()) Send(Kordo::KDUIEvent::UIUserData, {panel, picture});
    Send(Kordo::KDUIEvent::UIShow, {panel});
    t.Step(1);
  }
  static void Send(const char* tag, KDEventArgs args = {}) { Kordo::KDEventManager::SP().ExecuteEvent(tag, args); }
  // The cast gives null if a controller of another class is registered under this id.
  static Game::GameWinPanelCtrl* Win() {
    return dynamic_cast<Game::GameWinPanelCtrl*>(Kordo::KDUIMananger::SP().GetUICtrl(LWUIConfig::GameWinPanel));
  }
  static Game::GameLosePanelCtrl* Lose() {
    return dynamic_cast<Game::GameLosePanelCtrl*>(Kordo::KDUIMananger::SP().GetUICtrl(LWUIConfig::GameLosePanel));
  }
  static std::string Active() { return Vanto::SceneManager::GetActiveScene().Name(); }
  bool Visible(const std::string& id) const { return plugin->Ads()->IsVisible(id); }

  // Corners 0 and 2 are the lower left and the upper right, so their mean on the screen is the
  // middle of the control: (100, 200) and (180, 240) give a touch at (140, 220). Press and release
  // fall in separate frames, so that the input module sees one after the other.
  void Tap(const Vanto::Component* c) {
    auto* rt = dynamic_cast<Vanto::RectTransform*>(c->GetStagebit()->GetTransform());
    Vanto::Vector3 corners[4];
    rt->GetWorldCorners(corners);
    const Vanto::Camera* camera = Kordo::KDDirector::SP().MainCamera();
    const Vanto::Vector2 lo = camera->WorldToScreenPoint(corners[0]).XY(), hi = camera->WorldToScreenPoint(corners[2]).XY();
    t.platform().TouchDown(0, {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2});
    t.Step(1);
    t.platform().TouchUp(0);
    t.Step(1);
  }

  VantoTest::TestApp t{Options()};
  std::shared_ptr<Kordo::KDDesktopPlugin> plugin;
  std::shared_ptr<TipCtrl> tip;
};

// The picture is looked for in a fixed order: what the level handed over, then the template's own,
// then none. Data that leads to no sprite counts as nothing handed, so a wrong path falls back to
// the template instead of leaving an empty image.
TEST_F(EndPanels, PictureFromTheLevelThenTheTemplatesThenNone) {
  Play("First");
  // The path and the record both have to end in this one sprite, so the path row also shows that
  // loading the same path again gives an equal sprite.
  const auto picture = Vanto::Resources::Load<Vanto::Sprite>("Sprites/Picture");
  struct Row {
    const char* what;
    Vanto::Boxed data;
    bool fromLevel;
  } rows[] = {
      {"a sprite path", Vanto::Boxed("Sprites/Picture"), true},
      {"a sprite record", Vanto::Boxed::FromRecord(picture), true},
      {"nothing handed", Vanto::Boxed(), false},
      {"a path to no sprite", Vanto::Boxed("Sprites/Nope"), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    End(LWUIConfig::GameWinPanel, r.data);
    Game::GameWinPanel* view = Win()->View();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->DefaultSprite, nullptr) << "the game's template has a picture of its own";
    EXPECT_TRUE(view->TagImg->Enabled());
    EXPECT_EQ(view->TagImg->GetSprite(), r.fromLevel ? picture : view->DefaultSprite);
    EXPECT_TRUE(Win()->UserData().IsNone()) << "read once";
    // Destroying the panel makes the next row start from the template, not from the picture this
    // row set.
    Send(Kordo::KDUIEvent::UIDestory, {LWUIConfig::GameWinPanel});
    t.Step(1);
  }

  // A sprite on a scene object; and a template without a picture of its own.
  Vanto::Stagebit* holder = Vanto::Stagebit::Create("Holder");
  holder->AddComponent<Vanto::SpriteRenderer>()->sprite(picture);
  End(LWUIConfig::GameWinPanel, Vanto::Boxed(holder));
  EXPECT_EQ(Win()->View()->TagImg->GetSprite(), picture);
  // The panel is not destroyed first, since a fresh view would bring the template's DefaultSprite
  // back. The same view is shown again, and the holder's picture must not linger from the last
  // time.
  Win()->View()->DefaultSprite = nullptr;
  End(LWUIConfig::GameWinPanel);
  EXPECT_FALSE(Win()->View()->TagImg->Enabled()) << "no picture at all: the image is off";
}

// The screen goes from the banner alone to the rectangle alone and then to no advertisement.
TEST_F(EndPanels, ShowSwapsTheBannerForTheRectanglePlaysTheSoundAndDestroyHidesTheRectangle) {
  Play("First");
  ASSERT_TRUE(Visible("banner"));
  End(LWUIConfig::GameLosePanel);
  EXPECT_FALSE(Visible("banner"));
  EXPECT_TRUE(Visible("rect"));
  const Kordo::KDBaseAudio* head = Kordo::KDAudioManager::SP().Head();
  ASSERT_NE(head, nullptr) << "the panel's sound started";
  Send(Kordo::KDUIEvent::UIDestory, {LWUIConfig::GameLosePanel});
  // Checked with no frame in between: the rectangle goes with the destroy message itself, not
  // later with the view.
  EXPECT_FALSE(Visible("rect"));
  EXPECT_FALSE(Visible("banner")) << "the next level scene brings the banner back, not the panel";
}

TEST_F(EndPanels, EachWayOnOpensItsSceneAndThePanelGoesAtTheEndOfThatFrame) {
  // The column scene is where the button leads, and current is the level selected afterwards. Next
  // on First moves the selection to Last and stops at the title scene LevelName; replay and home
  // leave the selection as it was.
  struct Row {
    const char* what;
    int panel;
    const char* button;
    const char* level;
    std::string scene, current;
  } rows[] = {
      {"win: next", LWUIConfig::GameWinPanel, "NextBtn", "First", "LevelName", "Last"},
      {"win: replay", LWUIConfig::GameWinPanel, "ResetBtn", "First", "Room", "First"},
      {"win: home", LWUIConfig::GameWinPanel, "HomeBtn", "First", "StageScene", "First"},
      {"lose: replay", LWUIConfig::GameLosePanel, "ResetBtn", "Last", "Room", "Last"},
      {"lose: home", LWUIConfig::GameLosePanel, "HomeBtn", "Last", "StageScene", "Last"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Play(r.level);
    End(r.panel);
    Kordo::KDUIBaseView* view = r.panel == LWUIConfig::GameWinPanel ? static_cast<Kordo::KDUIBaseView*>(Win()->View())
                                                                    : Lose()->View();
    ASSERT_NE(view, nullptr);
    // A Ref reads null once its object is destroyed, which tells a destroyed panel from a hidden
    // one. A raw pointer would dangle after the tap.
    Vanto::Ref<Kordo::KDUIBaseView> first = view;
    Vanto::Stagebit* button = nullptr;
    // The button is found by its object's name, because the two views are handled here through
    // their common base, which does not expose the buttons.
    for (Vanto::Transform* c : view->GetStagebit()->GetComponentsInChildren<Vanto::Transform>())
      if (c->GetStagebit()->Name() == r.button) button = c->GetStagebit();
    ASSERT_NE(button, nullptr);
    Tap(button->GetTransform());
    t.Step(1);  // the requested scene is there a frame later
    EXPECT_EQ(Active(), r.scene);
    EXPECT_EQ(Game::LevelManager::SP().CurLevelVo()->ID, r.current);
    EXPECT_EQ(first.Get(), nullptr) << "destroyed, not hidden";
    EXPECT_FALSE(Visible("rect"));
    End(r.panel);
    auto* ctrl = Kordo::KDUIMananger::SP().GetUICtrl(r.panel);
    EXPECT_TRUE(ctrl->IsShow()) << "the next end loads a fresh panel";
    // Closes the second panel, so the next row plays its level with none open.
    Send(Kordo::KDUIEvent::UIDestory, {r.panel});
    t.Step(1);
  }
}

// Last has no next level, so the button runs the subscribed action and requests no scene: Room
// stays active although the panel closes as usual.
TEST_F(EndPanels, NextOnTheLastLevelRunsTheEndOfLevelsAction) {
  struct Over {
    int calls = 0;
    void On() { ++calls; }
  } over;
  auto handler = Game::LevelOverHandle::From<&Over::On>(&over);
  Game::LevelManager::SP().LevelOverAction().Subscribe(handler);
  Play("Last");
  End(LWUIConfig::GameWinPanel);
  Vanto::Ref<Game::GameWinPanel> view = Win()->View();
  Tap(view->NextBtn.Get());
  EXPECT_EQ(over.calls, 1);
  // The two frames inside Tap are enough: the panel is gone by the end of the frame that handled
  // the release.
  EXPECT_EQ(view.Get(), nullptr);
  EXPECT_EQ(Active(), "Room");
  // The handler points at over on this stack, while the level manager outlives the test, so it has
  // to be taken off before the test returns.
  Game::LevelManager::SP().LevelOverAction().Unsubscribe(handler);
}

// Two rounds over one lose panel: first the tip is closed and the rectangle returns, then the
// player leaves through Home with the tip still open.
TEST_F(EndPanels, TheTipHidesTheRectangleClosingItBringsItBackHomeHidesItForGood) {
  Play("First");
  End(LWUIConfig::GameLosePanel);
  Game::GameLosePanel* view = Lose()->View();
  ASSERT_NE(view, nullptr);
  Tap(view->TipBtn.Get());
  ASSERT_NE(tip->View(), nullptr) << "the tip panel opened";
  // Being a child of the lose panel is also what makes the tip go with it in the second round.
  EXPECT_EQ(tip->View()->GetStagebit()->GetTransform()->Parent(), view->GetStagebit()->GetTransform())
      << "hosted above the lose panel";
  EXPECT_FALSE(Visible("rect"));
  tip->Close();
  EXPECT_TRUE(Visible("rect"));

  Tap(view->TipBtn.Get());
  Vanto::Ref<Kordo::KDUIBaseView> hosted = tip->View();
  Tap(Lose()->View()->HomeBtn.Get());
  EXPECT_EQ(hosted.Get(), nullptr) << "the hosted tip goes with the lose panel";
  // Nobody may answer this event once the lose panel is gone, or the rectangle would come up over
  // the next scene with no panel left to take it down.
  Send(Game::LWEvent::ShowRectADS);  // a late close of the tip panel
  EXPECT_FALSE(Visible("rect"));
  // The controller stays registered when its view is destroyed, so its listeners have to end with
  // the view and not with the controller.
  EXPECT_FALSE(Kordo::KDEventManager::SP().HasListener(Game::LWEvent::ShowRectADS, Lose()));
  EXPECT_FALSE(Kordo::KDEventManager::SP().HasListener(Game::LWEvent::LWUI_GameUI_AddChild, Lose()));
}

// Last is played first so that a level is already current when the intro opens. A win booked for
// it would change the progress, and a next counted from it would run the end of the levels instead
// of opening First.
TEST_F(EndPanels, IntroLevelHasNoNumberNoRecordAndNextOpensTheFirstLevel) {
  auto& user = Game::LWUserDataManager::SP();
  Play("Last");  // some level was current before the intro
  // Comparing the progress as JSON catches an unwanted change without naming the field it would
  // land in.
  const auto before = user.Data().ToJson();
  Kordo::KDDirector::SP().LoadScene(Game::LevelManager::IntroSceneName);
  t.Step(1);
  ASSERT_TRUE(Game::LevelManager::SP().InIntro());
  EXPECT_EQ(Game::LevelManager::SP().PlayingLevelVo(), nullptr);
  Send(Game::LWEvent::LevelWin);
  EXPECT_EQ(user.Data().ToJson(), before) << "the intro's win is no level's win";
  End(LWUIConfig::GameWinPanel);
  Tap(Win()->View()->NextBtn.Get());
  t.Step(1);
  EXPECT_EQ(Active(), "LevelName");
  EXPECT_EQ(Game::LevelManager::SP().CurLevelVo()->ID, "First");
}

}  // namespace
