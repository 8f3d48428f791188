// The tip, answer, settings and guide panels, loaded from the game's templates and registered by
// the game's launch, over the HUD. Buttons are pressed with touches through the director's
// input module; rewarded videos come from the desktop plugin's simulated network.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/ads/KDDesktopPlugin.h"
#include "framework/ads/KDPluginSDKMgr.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/data/KDEncrypt.h"
#include "framework/data/KDSaveData.h"
#include "framework/ui/KDImageGray.h"
#include "framework/ui/KDUIEvent.h"
#include "framework/ui/KDUIMananger.h"
#include "game/ads/LWADSManager.h"
#include "game/launch/GameSettings.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"
#include "game/panels/AnswerPanelCtrl.h"
#include "game/panels/AnswerVo.h"
#include "game/panels/GameUICtrl.h"
#include "game/panels/GuidePanelCtrl.h"
#include "game/panels/SetUpPanelCtrl.h"
#include "game/panels/TipPanelCtrl.h"
#include "game/panels/TipVo.h"
#include "tests/support/TestApp.h"

namespace fs = std::filesystem;
using Game::LWUIConfig;
using Kordo::KDEventArgs;

namespace {

// The scene holds nothing but a camera, yet the camera is needed: OnScreen turns a control's
// corners into touch positions through the director's main camera.
const char* kCameraOnly = R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";
// Unlike Room, this scene carries a LevelScene component, which brings up the HUD by itself, so
// Open sends no show event for it.
const char* kLevelRoom = R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Level", "components": [{"type": "LevelScene", "fields": {"m_TotalStage": 1, "m_CurStage": 1}}]}]})";

// One: a tip and one page. Three: a tip in every language but French and three pages. Bare: no
// tip and no pages. Shared: another level that points at One's content.
const char* kLevels = R"([
  {"ID": "One", "Path": "Room", "Order": 0, "AnswerID": 1, "NextID": "Three"},
  {"ID": "Three", "Path": "Room", "Order": 1, "AnswerID": 3, "NextID": "Bare"},
  {"ID": "Bare", "Path": "Room", "Order": 2, "AnswerID": 9, "NextID": "Shared"},
  {"ID": "Shared", "Path": "LevelRoom", "Order": 3, "AnswerID": 1, "NextID": ""}])";
// LevelID here is matched with a level's AnswerID, not with its ID: One and Shared both have
// AnswerID 1 and read the first record, while Bare has 9 and finds none. The language keys are the
// tables' own, so a device set to zh-Hant-HK reads "zh-hk".
const char* kTips = R"([
  {"LevelID": 1, "LangTxt": {"en": "Look under the mat.", "jp": "マットの下を見て。"}},
  {"LevelID": 3, "LangTxt": {"en": "Use the bucket.", "zh-hk": "用水桶。", "zh-cn": "用水桶吧。"}}])";
// The record of level 1 stands between those of level 3 on purpose of the lookup: pages are
// gathered by LevelID and keep their order in the file, so level 3 reads "Take the bucket.", "Tie
// it on.", "Pull it up.".
const char* kAnswers = R"([
  {"LevelID": 3, "TipImg": "UI/Help/Answers/Level2_1", "LangTxt": {"en": "Take the bucket.", "zh-hk": "拿起水桶。"}},
  {"LevelID": 1, "TipImg": "UI/Help/Answers/Level1_1", "LangTxt": {"en": "Key under the mat."}},
  {"LevelID": 3, "TipImg": "UI/Help/Answers/Level2_2", "LangTxt": {"en": "Tie it on.", "zh-hk": "綁好。"}},
  {"LevelID": 3, "TipImg": "UI/Help/Answers/Level2_3", "LangTxt": {"en": "Pull it up.", "zh-hk": "拉上來。"}}])";

// One entry for each message box: the title, the message, then the button labels. SetUp empties
// it, so a test counts only its own boxes.
std::vector<std::vector<std::string>> g_boxes;
int FakeBox(const std::string& title, const std::string& msg, const std::vector<std::string>& buttons, bool) {
  std::vector<std::string> box{title, msg};
  box.insert(box.end(), buttons.begin(), buttons.end());
  g_boxes.push_back(box);
  // No button index is returned, which the game takes as a box closed without a choice; the Escape
  // test relies on this to stay in the level.
  return -1;
}

// Tests fill this by position, as in Options{1, GetParam(), 540, 960}, so the order of the members
// matters. Members left out keep the defaults given here.
struct Options {
  double fill = 1;
  const char* locale = "en-US";
  int width = 640, height = 1136;
};

// Runs the launched game on a private content tree with small tables and a simulated ad network.
// SetUp writes content, device settings and save directory before it starts the app, because the
// launch reads them. Tests then go through Open, press controls with Tap and read the result from
// the views, from Saved or from g_boxes. The managers are singletons that outlive a test, so state
// is cleared both before and after.
class HelpPanels : public ::testing::Test {
protected:
  explicit HelpPanels(Options o = {}) : opts(o), t(AppOptions(o)) {}
  // Static because it runs in the constructor's initializer list, where the app's options are
  // needed before the app member exists.
  static VantoTest::TestAppOptions AppOptions(const Options& o) {
    VantoTest::TestAppOptions a;
    a.runStartupHooks = true;
    a.screenWidth = o.width;
    a.screenHeight = o.height;
    return a;
  }

  void SetUp() override {
    const fs::path game = VantoTest::GameContentRoot();
    const fs::path root = t.content().Path();
    // copy_file throws when a source is missing or a target exists, so a renamed template fails
    // here in SetUp and not later as a panel that never appears.
    for (const char* file : {"KDEngineConfig.asset.json", "KDUICanvas.template.json", "GameUI.template.json",
                             "TipPanel.template.json", "AnswerPanel.template.json", "SetUpPanel.template.json",
                             "GuidePanel.template.json", "KDOtherSDKCfg.bytes"})
      fs::copy_file(game / file, root / file);
    // Neither copy below creates missing parent directories, so UI has to exist first.
    fs::create_directories(root / "UI");
    for (const char* dir : {"UI/GameUI", "UI/Help", "UI/Welcome"}) fs::copy(game / dir, root / dir, fs::copy_options::recursive);
    for (const char* file : {"UI/Pill.svg", "UI/Circle.svg"}) fs::copy_file(game / file, root / file);
    // Every level open from the first run.
    t.content().Write("LWConfig.asset.json", R"({"type": "LWConfig", "fields": {"m_Type": "FixedNum", "m_OpenLevelNum": 4}})");
    t.content().Write("Configs/LevelCfg.json", kLevels);
    t.content().Write("Configs/TipCfg.json", kTips);
    t.content().Write("Configs/AnswerCfg.json", kAnswers);
    t.content().Write("Scenes/LevelName.scene.json", kCameraOnly);
    t.content().Write("Scenes/Room.scene.json", kCameraOnly);
    t.content().Write("Scenes/LevelRoom.scene.json", kLevelRoom);
    t.content().Write("Scenes/Welcome.scene.json", kCameraOnly);
    // The fill rate is spliced in as a decimal, so 1 becomes 1.000000. With no load latency and a
    // show time of 0.05, a video is watched to its end within a few frames.
    const std::string ads = R"({"units": {"banner": "banner", "rect": "banner", "interstitial": "interstitial",
      "rewardedvideo": "rewardedvideo"}, "simulation": {"fillRate": )" + std::to_string(opts.fill) +
                            R"(, "loadLatency": 0, "showDuration": 0.05, "rewardType": "complete"}})";
    // Encrypted under the launch's own key. The result is binary, so it is copied by range below;
    // a C string would end at the first zero byte.
    Kordo::KDBytes bytes = Kordo::KDEncrypt::Encrypt(ads, Game::GameSettings::LaunchKey());
    t.content().Write("KDADSCfg.bytes", std::string(bytes.begin(), bytes.end()));
    t.platform().MutableDevice().touchSupported = true;
    t.platform().MutableDevice().language = opts.locale;
    // Progress goes to this test's own data directory, so flags such as IsTip or IsGuide do not
    // carry over from another test.
    Kordo::KDSaveData::SP().Directory(t.data().Str());
    ClearTables();
    Game::LWADSManager::Reset();
    g_boxes.clear();
    Kordo::KDDesktopPluginSettings s;
    s.messageBox = &FakeBox;
    s.ads.seed = 3;
    // The fixture keeps its own reference beside the bridge's, so tests can drive the simulated
    // network through plugin->Ads(). The bridge is set before Start so that the launch finds it.
    plugin = std::make_shared<Kordo::KDDesktopPlugin>(s);
    Kordo::KDPluginSDKMgr::SetBridge(plugin);
    t.app().Start();
    // The launch sets the ads up a moment after the first frame.
    Frames(20);
  }
  // Detaches the singletons from this test's objects: the ad manager first, then the bridge it
  // works through, then the save directory, all while the app and the plugin still exist.
  void TearDown() override {
    Game::LWADSManager::Reset();
    Kordo::KDPluginSDKMgr::SetBridge(nullptr);
    Kordo::KDSaveData::SP().Directory("");
    ClearTables();
  }
  // The tables are singletons, and HelpTables loads rows of its own into one of them; clearing on
  // both sides keeps rows from leaking between tests.
  static void ClearTables() {
    Game::LevelVoCfgMgr::SP().Clear();
    Game::LevelNameVoCfgMgr::SP().Clear();
    Game::TipVoCfgMgr::SP().Clear();
    Game::AnswerVoCfgMgr::SP().Clear();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // One game frame, then a real millisecond for other threads. Frames(25) therefore takes at
      // least 25 ms of real time, while a bare t.Step gives the worker no such pause.
      t.Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Frames until pred holds, giving the plugin's worker time between them.
  template <class P>
  bool Until(P pred, int maxFrames = 2000) {
    // The condition is checked before the first frame and once more after the loop, so it must be
    // repeatable and free of side effects. With the default limit a condition that never holds
    // costs at least two seconds.
    for (int i = 0; i < maxFrames && !pred(); ++i) Frames(1);
    return pred();
  }
  bool VideoReady() { return Game::LWADSManager::AdsIsReady(Game::LWADSManager::RewardedvideoAdsID); }

  // Opens the level and shows the HUD as the level scene does.
  Game::GameUI* Open(const char* levelID, const char* scene = "Room") {
    // The level is chosen before its scene loads. The returned view belongs to that scene: when
    // another scene replaces it the HUD goes too, so a pointer from an earlier Open must not be
    // used afterwards.
    Game::LevelManager::SP().CreateLevel(levelID);
    t.Step(1);
    Kordo::KDDirector::SP().LoadScene(scene);
    t.Step(2);
    if (std::string(scene) == "Room") Send(Kordo::KDUIEvent::UIShow, {LWUIConfig::GameUI});
    t.Step(1);
    return Hud()->View();
  }

  static void Send(const char* tag, KDEventArgs args = {}) { Kordo::KDEventManager::SP().ExecuteEvent(tag, args); }
  template <class T>
  static T* Ctrl(int id) {
    // Gives null when the controller registered under the id is of another type.
    return dynamic_cast<T*>(Kordo::KDUIMananger::SP().GetUICtrl(id));
  }
  static Game::GameUICtrl* Hud() { return Ctrl<Game::GameUICtrl>(LWUIConfig::GameUI); }
  // This accessor and those below need the controller to be registered by the launch. The view
  // itself can still be null before the panel is first shown, which is why tests assert on it
  // before using it.
  static Game::TipPanel* Tip() { return Ctrl<Game::TipPanelCtrl>(LWUIConfig::TipPanel)->View(); }
  static Game::AnswerPanel* Answer() { return Ctrl<Game::AnswerPanelCtrl>(LWUIConfig::AnswerPanel)->View(); }
  static Game::SetUpPanelCtrl* Settings() { return Ctrl<Game::SetUpPanelCtrl>(LWUIConfig::SetUpPanel); }
  static Game::GuidePanel* Guide() { return Ctrl<Game::GuidePanelCtrl>(LWUIConfig::GuidePanel)->View(); }

  // Null counts as not shown, and so does an active object under an inactive parent. A test that
  // must tell hidden from never created has to check the pointer as well.
  static bool Shown(const Vanto::Component* c) { return c && c->GetStagebit()->ActiveInHierarchy(); }
  static bool Shown(const Vanto::Stagebit* s) { return s && s->ActiveInHierarchy(); }
  template <class T>
  static bool Shown(const Vanto::Ref<T>& r) { return Shown(r.Get()); }
  // Returns a copy of the record as it is now, so a condition that waits for a change has to call
  // this again on each check.
  static std::optional<Game::UserLevelData> Saved(const char* level) { return Game::LWUserDataManager::SP().GetLevelData(level); }

  // Gives the control's rectangle in screen pixels as {left, bottom, right, top}, built from two
  // opposite corners. Tap aims at the middle: {100, 200, 300, 240} gives the point (200, 220).
  static Vanto::Vector4 OnScreen(const Vanto::Component* c) {
    auto* rt = dynamic_cast<Vanto::RectTransform*>(c->GetStagebit()->GetTransform());
    Vanto::Vector3 corners[4];
    rt->GetWorldCorners(corners);
    const Vanto::Camera* camera = Kordo::KDDirector::SP().MainCamera();
    const Vanto::Vector2 lo = camera->WorldToScreenPoint(corners[0]).XY(), hi = camera->WorldToScreenPoint(corners[2]).XY();
    return {lo.x, lo.y, hi.x, hi.y};
  }
  // A touch at a point, held for a frame.
  void TouchAt(Vanto::Vector2 p) {
    // Press and release fall in separate frames, and the last step handles the release, so the
    // effect of the click can be checked as soon as this returns.
    t.platform().TouchDown(0, p);
    t.Step(1);
    t.platform().TouchUp(0);
    t.Step(1);
  }
  // A tap on the middle of a control, once its pop-in has settled.
  void Tap(const Vanto::Component* c) {
    Frames(25);
    // Measured only after the wait, since the pop-in changes the rectangle and an earlier reading
    // could miss the control.
    const Vanto::Vector4 r = OnScreen(c);
    TouchAt({(r.x + r.z) / 2, (r.y + r.w) / 2});
  }
  template <class T>
  void Tap(const Vanto::Ref<T>& r) {
    Tap(r.Get());
  }
  // Taps the tip panel's close button, bound to CloseView in the template.
  void TapClose(Kordo::KDUIBaseView* view) { Tap(view->GetStagebit()->GetTransform()->Find("Safe/Box/CloseBtn")->GetStagebit()->GetComponent<Kordo::KDButtonScale>()); }

  // Declared before the app and the plugin, so members are torn down in reverse: the fixture's
  // plugin reference goes first, then the app.
  Options opts;
  VantoTest::TestApp t;
  std::shared_ptr<Kordo::KDDesktopPlugin> plugin;
};

// Probe of "ShowRectADS".
struct RectAds {
  int count = 0;
  void On(const std::string&, const KDEventArgs&) { ++count; }
};

TEST_F(HelpPanels, AFreshTipPanelOffersOnlyTheTipAndUnlocksItWithAWatchedVideo) {
  ASSERT_TRUE(Until([&] { return VideoReady(); }));
  Game::GameUI* hud = Open("One");
  ASSERT_NE(hud, nullptr);
  Tap(hud->TipBtn);
  Game::TipPanel* tip = Tip();
  ASSERT_NE(tip, nullptr) << "the HUD's tip button opens the tip panel";
  EXPECT_EQ(tip->GetStagebit()->GetTransform()->Parent(), hud->GetStagebit()->GetTransform()) << "hosted by the HUD";
  EXPECT_TRUE(Shown(tip->getTipBtn));
  EXPECT_FALSE(Shown(tip->tipBox));
  EXPECT_TRUE(Shown(tip->getAnswerBtn));
  EXPECT_FALSE(Shown(tip->showAnswerBtn));
  EXPECT_FALSE(tip->getAnswerBtn->interactable());
  // The argument includes inactive children, so no gray component is missed. The same pointers are
  // read again after the unlock, which shows that the existing components changed state.
  auto grays = tip->getAnswerBtn->GetStagebit()->GetComponentsInChildren<Kordo::KDImageGray>(true);
  ASSERT_FALSE(grays.empty());
  for (auto* g : grays) EXPECT_TRUE(g->IsGray());
  // Taken before the unlock, as the later check only asks that the sprite differs from this one.
  const auto unlit = hud->TipBtn->GetComponent<Vanto::Image>()->GetSprite();

  Tap(tip->getAnswerBtn);
  Frames(5);
  EXPECT_FALSE(plugin->Ads()->IsShowing("rewardedvideo")) << "a locked answer button ignores presses";

  Tap(tip->getTipBtn);
  ASSERT_TRUE(Until([&] { return Saved("One")->IsTip; }));
  EXPECT_TRUE(Shown(tip->tipBox));
  EXPECT_EQ(tip->tipTxt->GetText(), "Look under the mat.");
  EXPECT_FALSE(Shown(tip->getTipBtn));
  EXPECT_TRUE(tip->getAnswerBtn->interactable());
  for (auto* g : grays) EXPECT_FALSE(g->IsGray());
  EXPECT_FALSE(Saved("One")->IsAnswer);
  EXPECT_NE(hud->TipBtn->GetComponent<Vanto::Image>()->GetSprite(), unlit) << "the HUD's tip light is on";
}

TEST_F(HelpPanels, UnlockingTheAnswerSwitchesToItAndAReopenedPanelRemembers) {
  ASSERT_TRUE(Until([&] { return VideoReady(); }));
  Game::GameUI* hud = Open("One");
  RectAds rect;
  // The last argument names the owner of the handler; RemoveAllEvent(&rect) below uses it to
  // unhook the probe, which lives on this test's stack.
  Kordo::KDEventManager::SP().AddEvent(Game::LWEvent::ShowRectADS, Kordo::KDEventHandler::From<&RectAds::On>(&rect), &rect);
  Tap(hud->TipBtn);
  Tap(Tip()->getTipBtn);
  ASSERT_TRUE(Until([&] { return Saved("One")->IsTip; }));
  ASSERT_TRUE(Until([&] { return VideoReady(); })) << "the network loads the next video";
  Tap(Tip()->getAnswerBtn);
  ASSERT_TRUE(Until([&] { return Saved("One")->IsAnswer; }));
  Frames(2);
  EXPECT_FALSE(Shown(Tip())) << "the tip panel makes way";
  ASSERT_NE(Answer(), nullptr);
  EXPECT_TRUE(Shown(Answer()));
  EXPECT_EQ(Answer()->TipText->GetText(), "Key under the mat.");
  EXPECT_NE(Answer()->TipImg->GetSprite(), nullptr);
  EXPECT_FALSE(Shown(Answer()->NextBtn)) << "one page: no page buttons";
  EXPECT_FALSE(Shown(Answer()->PreBtn));
  EXPECT_EQ(rect.count, 0) << "going on to the answer keeps the rectangle advertisement away";
  TapClose(Answer());
  EXPECT_FALSE(Shown(Answer()));
  EXPECT_EQ(rect.count, 0);

  // The HUD's bulb again: tip text and the show-answer button, no get buttons.
  Tap(hud->TipBtn);
  Game::TipPanel* tip = Tip();
  EXPECT_TRUE(Shown(tip));
  EXPECT_TRUE(Shown(tip->tipBox));
  EXPECT_FALSE(Shown(tip->getTipBtn));
  EXPECT_FALSE(Shown(tip->getAnswerBtn));
  EXPECT_TRUE(Shown(tip->showAnswerBtn));
  TapClose(tip);
  EXPECT_FALSE(Shown(tip));
  EXPECT_EQ(rect.count, 1) << "closing the tip panel restores the rectangle advertisement";
  Kordo::KDEventManager::SP().RemoveAllEvent(&rect);

  // Saved, encrypted, and read back by a fresh start of the progress.
  Frames(2);
  const std::string file = Game::LWUserDataManager::SP().DataName();
  const std::string json = Kordo::KDSaveData::SP().ReadData(file);
  EXPECT_NE(json.find("\"IsTip\":true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"IsAnswer\":true"), std::string::npos) << json;
  // Loads the progress again from the save, so the checks below test what was written and not what
  // was still in memory.
  Game::LWUserDataManager::SP().Init();
  EXPECT_TRUE(Saved("One")->IsTip && Saved("One")->IsAnswer);
  EXPECT_FALSE(Saved("Three")->IsTip) << "another level's record is its own";
}

TEST_F(HelpPanels, AnAnswerOfThreePagesTurnsWithItsPageButtons) {
  // Both flags are set directly in the user data before the level opens, so the tip panel offers
  // its show-answer button at once and no video is needed.
  Game::LWUserDataManager::SP().ChangeLevelDataTip("Three");
  Game::LWUserDataManager::SP().ChangeLevelDataAnswer("Three");
  Game::GameUI* hud = Open("Three");
  Tap(hud->TipBtn);
  Tap(Tip()->showAnswerBtn);
  Game::AnswerPanel* a = Answer();
  ASSERT_NE(a, nullptr);
  struct Row {
    bool pre, next;
    const char* text;
  } pages[] = {{false, true, "Take the bucket."}, {true, true, "Tie it on."}, {true, false, "Pull it up."}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Shown(a->PreBtn), pages[i].pre);
    EXPECT_EQ(Shown(a->NextBtn), pages[i].next);
    EXPECT_EQ(a->TipText->GetText(), pages[i].text);
    // Two presses cover three pages; the last page has no next button to press. The loop leaves
    // the panel on page index 2, and the previous button then leads to index 1, the value Page()
    // gives after reopening.
    if (i < 2) Tap(a->NextBtn);
  }
  const auto last = a->TipImg->GetSprite();
  Tap(a->PreBtn);
  EXPECT_EQ(a->TipText->GetText(), "Tie it on.");
  EXPECT_NE(a->TipImg->GetSprite(), last) << "each page its own picture";
  // Closed and shown again: the same page.
  TapClose(a);
  Send(Kordo::KDUIEvent::UIShow, {LWUIConfig::AnswerPanel});
  EXPECT_EQ(Ctrl<Game::AnswerPanelCtrl>(LWUIConfig::AnswerPanel)->Page(), 1);
  EXPECT_EQ(a->TipText->GetText(), "Tie it on.");
}

// Bare's AnswerID of 9 matches no row in the tip or the answer table.
TEST_F(HelpPanels, ALevelWithoutContentSaysSoAndLocksTheAnswer) {
  Vanto::Debug::ClearCaptured();
  Game::GameUI* hud = Open("Bare");
  Tap(hud->TipBtn);
  Game::TipPanel* tip = Tip();
  EXPECT_TRUE(Shown(tip->tipBox));
  EXPECT_EQ(tip->tipTxt->GetText(), Game::TipPanelCtrl::NoTipText());
  EXPECT_EQ(Game::TipPanelCtrl::NoTipText(), "There is no tip for this level yet.");
  EXPECT_FALSE(Shown(tip->getTipBtn)) << "no video for nothing";
  EXPECT_TRUE(Shown(tip->getAnswerBtn));
  EXPECT_FALSE(tip->getAnswerBtn->interactable()) << "no pages to unlock";
}

TEST_F(HelpPanels, WithNoVideoTheAdServiceSaysSoAndNothingUnlocks) {
  Game::LWADSManager::Reset();  // nothing is offered to the panel: the dialog is the ad service's
  Game::GameUI* hud = Open("One");
  Tap(hud->TipBtn);
  Tap(Tip()->getTipBtn);
  Frames(3);
  // Only the unlock is checked here; the text of the dialog is checked in the NoFill test, where
  // the ad manager stays set up.
  EXPECT_FALSE(Saved("One")->IsTip);
  EXPECT_TRUE(Shown(Tip()->getTipBtn));
}

TEST_F(HelpPanels, ASkippedVideoUnlocksNothing) {
  ASSERT_TRUE(Until([&] { return VideoReady(); }));
  // The settings are copied, changed in one field and put back, so the fill rate and latency stay.
  // The long duration has to be in place before the video starts, so that it is still running when
  // its close button is pressed.
  auto s = plugin->Ads()->Settings();
  s.showDuration = 60;
  plugin->Ads()->SetSettings(s);
  Game::GameUI* hud = Open("One");
  Tap(hud->TipBtn);
  Tap(Tip()->getTipBtn);
  ASSERT_TRUE(Until([&] { return plugin->Ads()->Overlay("rewardedvideo") != nullptr; }));
  plugin->Ads()->PressClose("rewardedvideo");
  // Leaves time for the result of the closed video to arrive; checked at once, a wrong unlock
  // could go unnoticed.
  Frames(30);
  EXPECT_FALSE(Saved("One")->IsTip);
  EXPECT_TRUE(Shown(Tip()->getTipBtn));
  EXPECT_FALSE(Shown(Tip()->tipBox));
}

class NoFill : public HelpPanels {
protected:
  // Sets only the fill rate, to 0; language and screen size keep their defaults.
  NoFill() : HelpPanels(Options{0}) {}
};

TEST_F(NoFill, TheNoVideoDialogShowsAndNothingUnlocks) {
  // With nothing ever filled there is no ready state to wait for, so a fixed number of frames
  // passes instead.
  Frames(30);
  Game::GameUI* hud = Open("One");
  Tap(hud->TipBtn);
  Tap(Tip()->getTipBtn);
  Frames(3);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], (std::vector<std::string>{"", "No RewardedVideo!", "close"}));
  EXPECT_FALSE(Saved("One")->IsTip);
  EXPECT_TRUE(Shown(Tip()->getTipBtn));
}

// Texts by the device language.
class Language : public HelpPanels, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
  // gtest sets the parameter before it builds the fixture, so GetParam() can already be read here.
  // The pair is the device locale and the tip text expected for it.
  Language() : HelpPanels(Options{1, GetParam().first}) {}
};

TEST_P(Language, TipAndAnswerTextsFollowTheDeviceLanguage) {
  Vanto::Debug::ClearCaptured();
  Game::LWUserDataManager::SP().ChangeLevelDataTip("Three");
  Game::LWUserDataManager::SP().ChangeLevelDataAnswer("Three");
  Game::GameUI* hud = Open("Three");
  Tap(hud->TipBtn);
  EXPECT_EQ(Tip()->tipTxt->GetText(), GetParam().second);
  Tap(Tip()->showAnswerBtn);
  // The fallback is decided for each text, not once for the device: zh-Hans has a tip of its own,
  // but the answers hold only en and zh-hk, so its answer is English.
  EXPECT_EQ(Answer()->TipText->GetText(), std::string(GetParam().first) == std::string("zh-Hant-HK") ? "拿起水桶。" : "Take the bucket.");
}

// French has no text in any table and falls back to English. The two Chinese locales must reach
// different texts, which catches a lookup by the bare "zh".
INSTANTIATE_TEST_SUITE_P(Devices, Language,
                         ::testing::Values(std::pair{"fr-FR", "Use the bucket."}, std::pair{"zh-Hant-HK", "用水桶。"},
                                           std::pair{"zh-Hans", "用水桶吧。"},
                                           // No Japanese text: English, with one warning.
                                           std::pair{"ja-JP", "Use the bucket."}));

// Needs only the content system and one table, so it uses a plain app without the launch. The
// records cover an empty English text (4), a duplicate ID (5) and no texts at all (6).
TEST(HelpTables, AMissingLanguageFallsBackToEnglishThenToAnyTextWithOneWarning) {
  VantoTest::TestApp t;
  Game::TipVoCfgMgr::SP().Clear();
  t.content().Write("Configs/TipCfg.json", R"([{"LevelID": 4, "LangTxt": {"en": "", "ko": "열쇠"}},
    {"LevelID": 5, "LangTxt": {"en": "Key", "jp": "鍵"}}, {"LevelID": 5, "LangTxt": {"en": "second"}},
    {"LevelID": 6, "LangTxt": {}}])");
  ASSERT_TRUE(Game::TipVoCfgMgr::SP().Init(Vanto::Resources::LoadText("Configs/TipCfg")));
  auto& tips = Game::TipVoCfgMgr::SP();
  // Cleared after loading, so that only warnings from the lookups below are counted.
  Vanto::Debug::ClearCaptured();
  EXPECT_EQ(tips.GetConfig(5)->GetLang("jp"), "鍵");
  // "Key" and not "second": of two records with the same LevelID the first one is found.
  EXPECT_EQ(tips.GetConfig(5)->GetLang("zh-hk"), "Key");
  EXPECT_EQ(tips.GetConfig(5)->GetLang("ko"), "Key");
  EXPECT_EQ(tips.GetConfig(4)->GetLang("jp"), "열쇠") << "an empty English text counts as missing";
  EXPECT_EQ(tips.GetConfig(6)->GetLang("en"), "");
  EXPECT_EQ(tips.GetConfig(7), nullptr);
  int warnings = 0;
  for (const auto& e : Vanto::Debug::Captured())
    if (e.message.find("Configs/TipCfg") != std::string::npos) {
      ++warnings;
      EXPECT_NE(e.message.find("LevelID"), std::string::npos) << e.message;
    }
  // Records 4, 5 and 6 warn once each. Record 5 misses twice, for zh-hk and ko, yet adds one
  // warning; its jp text is found, and the unknown ID 7 gives null without a warning.
  EXPECT_EQ(warnings, 3) << "one a record";
  Game::TipVoCfgMgr::SP().Clear();
}

TEST_F(HelpPanels, TheSliderSetsTheVolumeAndSavesOnlyAChange) {
  Game::GameUI* hud = Open("One");
  int writes = 0;
  // Counts one step of each write, so one save adds one. Returning true lets the write go on. The
  // hook refers to a local counter, so it is removed at the end of the test.
  Kordo::KDSaveData::SP().SetWriteHook([&](Kordo::KDSaveData::WriteStep step) {
    writes += step == Kordo::KDSaveData::WriteStep::TempWritten;
    return true;
  });
  Game::LWUserDataManager::SP().SoundVolume(80);
  Tap(hud->MenuBtn);
  Game::SetUpPanel* view = Settings()->View();
  ASSERT_NE(view, nullptr);
  EXPECT_NEAR(view->SoundSlider->Value(), 0.8f, 1e-6);
  EXPECT_FALSE(view->SoundToggle->isDisable());
  TapClose(view);
  Frames(2);
  EXPECT_EQ(writes, 1) << "showing moved the slider from its template value: that is a change";
  Tap(hud->MenuBtn);
  TapClose(view);
  Frames(2);
  EXPECT_EQ(writes, 1) << "shown and closed untouched: no save";

  // Dragged to the far left through the input path.
  Tap(hud->MenuBtn);
  Frames(25);  // the frame has popped in
  const Vanto::Vector4 r = OnScreen(view->SoundSlider.Get());
  const float y = (r.y + r.w) / 2;
  // The drag starts 5 pixels inside the right end, passes the middle and ends 40 pixels beyond the
  // left end, with a frame for each move. The expected 0 thus also shows that the value is held at
  // the slider's minimum.
  t.platform().TouchDown(0, {r.z - 5, y});
  t.Step(1);
  t.platform().TouchMove(0, {(r.x + r.z) / 2, y});
  t.Step(1);
  t.platform().TouchMove(0, {r.x - 40, y});
  t.Step(1);
  t.platform().TouchUp(0);
  t.Step(1);
  EXPECT_EQ(Settings()->Volume(), 0);
  EXPECT_TRUE(view->SoundToggle->isDisable()) << "the mute indicator is on";
  EXPECT_EQ(Kordo::KDAudioManager::SP().MusicVolume(), 0);
  TapClose(view);
  Frames(2);
  // The whole drag adds a single save, although the slider changed several times on the way.
  EXPECT_EQ(writes, 2);
  const std::string file = Game::LWUserDataManager::SP().DataName();
  const std::string json = Kordo::KDSaveData::SP().ReadData(file);
  EXPECT_NE(json.find("\"SoundVolume\":0"), std::string::npos) << json;
  // IsSound is stored as true at volume 0, together with a lit mute indicator, so it must not be
  // read as "sound can be heard".
  EXPECT_NE(json.find("\"IsSound\":true"), std::string::npos) << json;

  view->SoundSlider->Value(0.555f);
  // The fraction is cut off, not rounded: 0.555 of 100 is 55.5 and gives 55.
  EXPECT_EQ(Settings()->Volume(), 55);
  // Every saved volume comes back through the slider as itself.
  for (int v = 0; v <= 100; ++v) {
    // Cutting off could lose a step on the way back: 0.29 as a float lies slightly below 0.29 and
    // might return as 28. Showing the panel sends each volume through the slider, and the stored
    // value must be unchanged afterwards.
    Game::LWUserDataManager::SP().SoundVolume(v);
    Send(Kordo::KDUIEvent::UIShow, {LWUIConfig::SetUpPanel});
    ASSERT_EQ(Game::LWUserDataManager::SP().SoundVolume(), v);
  }
  Kordo::KDSaveData::SP().SetWriteHook(nullptr);
}

TEST_F(HelpPanels, HelpShowsTheGuideOverSettingsAndAnswerSwapsInTheTipPanel) {
  Game::GameUI* hud = Open("One");
  Tap(hud->MenuBtn);
  Game::SetUpPanel* settings = Settings()->View();
  Tap(settings->HelpBtn);
  Game::GuidePanel* guide = Guide();
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(Shown(guide));
  EXPECT_TRUE(Shown(settings)) << "settings stay open under the guide";
  EXPECT_NE(guide->GetStagebit()->GetTransform()->Parent(), hud->GetStagebit()->GetTransform()) << "on the canvas, above the HUD";
  // The guide's own button closes it.
  Tap(guide->GetStagebit()->GetTransform()->Find("Safe/Box/OkBtn")->GetStagebit()->GetComponent<Kordo::KDButtonScale>());
  EXPECT_FALSE(Shown(guide));
  EXPECT_TRUE(Shown(settings));

  // Despite its name, the settings' answer button leads to the tip panel, where the answer is
  // unlocked or opened.
  Tap(settings->AnswerBtn);
  EXPECT_FALSE(Shown(settings));
  ASSERT_NE(Tip(), nullptr);
  EXPECT_TRUE(Shown(Tip()));
}

TEST_F(HelpPanels, HomeLoadsTheTitleAndTheGuideComesOnlyAtTheFirstLevelStart) {
  Open("Shared", "LevelRoom");
  ASSERT_NE(Guide(), nullptr);
  EXPECT_TRUE(Shown(Guide())) << "a fresh installation's first level";
  EXPECT_TRUE(Game::LWUserDataManager::SP().IsGuide());
  // The guide lies above the HUD, so it is closed before the menu button beneath is pressed.
  TapClose(Guide());
  Tap(Hud()->View()->MenuBtn);
  Tap(Settings()->View()->HomeBtn);
  Frames(3);
  EXPECT_EQ(Hud()->View(), nullptr) << "the title replaced the level, and the HUD with its pop-ups went";
  Open("Shared", "LevelRoom");
  // Either outcome is right: the view may not have been created for the new scene, or it exists
  // but is hidden.
  EXPECT_TRUE(Guide() == nullptr || !Shown(Guide())) << "not a second time";
}

TEST_F(HelpPanels, EscapeInALevelAsksBeforeQuittingAndStayingKeepsTheLevel) {
  Game::GameUI* hud = Open("One");
  Tap(hud->TipBtn);
  t.platform().TapKey(Vanto::KeyCode::Escape);
  Frames(3);
  // Escape raises the quit question even while the tip panel is open; it does not close the panel
  // first, and the last check finds it still shown.
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0][1], "Do you want to quit the game?");
  EXPECT_FALSE(t.app().QuitRequested()) << "the box was closed: the player stays";
  EXPECT_TRUE(Shown(Tip()));
}

// Screenshots of each panel in English and traditional Chinese, drawn by the software renderer,
// when VANTO_PANEL_SHOTS names a directory for them.
class Shots : public HelpPanels, public ::testing::WithParamInterface<const char*> {
protected:
  Shots() : HelpPanels(Options{1, GetParam(), 540, 960}) {}
  void Shot(const std::string& name) {
    Frames(25);
    auto* rs = t.app().GetSystem<Vanto::RenderSystem>();
    // The request is served by the frame stepped next. The name joins panel and locale, for
    // example tip-en-US.png, so the two language runs do not overwrite each other.
    rs->RequestScreenshot(dir + "/" + name + "-" + GetParam() + ".png");
    t.Step(1);
  }
  // Set by the test from the environment variable before the first Shot.
  std::string dir;
};

TEST_P(Shots, EachPanel) {
  const char* out = std::getenv("VANTO_PANEL_SHOTS");
  if (!out) GTEST_SKIP() << "set VANTO_PANEL_SHOTS to a directory for the pictures";
  dir = out;
  ASSERT_TRUE(Vanto::SdlRenderDevice::InstallOffscreen(t.app()));
  Game::LWUserDataManager::SP().ChangeLevelDataTip("Three");
  Game::GameUI* hud = Open("Three");
  Send(Kordo::KDUIEvent::UIShow, {LWUIConfig::TipPanel});
  Shot("tip");
  // Unlocked only after the first picture, so that one shows the tip with the answer still to be
  // unlocked.
  Game::LWUserDataManager::SP().ChangeLevelDataAnswer("Three");
  Send(Kordo::KDUIEvent::UIHide, {LWUIConfig::TipPanel});
  Send(Kordo::KDUIEvent::UIShow, {LWUIConfig::AnswerPanel});
  // The second of three pages is pictured because it shows both page buttons.
  Tap(Answer()->NextBtn);
  Shot("answer");
  Send(Kordo::KDUIEvent::UIHide, {LWUIConfig::AnswerPanel});
  Open("Bare");
  Send(Kordo::KDUIEvent::UIShow, {LWUIConfig::TipPanel});
  Shot("notip");
  Send(Kordo::KDUIEvent::UIHide, {LWUIConfig::TipPanel});
  Send(Kordo::KDUIEvent::UIShow, {LWUIConfig::SetUpPanel});
  Shot("settings");
  // Settings are left open, so the picture shows the guide lying over them as in the game.
  Send(Kordo::KDUIEvent::UIShow, {LWUIConfig::GuidePanel});
  Shot("guide");
  (void)hud;
}

INSTANTIATE_TEST_SUITE_P(Languages, Shots, ::testing::Values("en-US", "zh-Hant-HK"));

}  // namespace
