// The HUD over a level, loaded from the game's own template and registered by the game's launch:
// its bus subscriptions and their end, the stage buttons and the reasons that hide their box,
// the touch ban, the panels its buttons open, hosting pop-ups, the tip light and the level
// number. Buttons are pressed with scripted touches through the director's input module.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/data/KDSaveData.h"
#include "framework/ui/KDUIEvent.h"
#include "framework/ui/KDUIMananger.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWHelpUtils.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"
#include "game/panels/GameUI.h"
#include "game/panels/GameUICtrl.h"
#include "game/panels/GameUILevelTxt.h"
#include "tests/support/TestApp.h"

namespace fs = std::filesystem;
using Game::GameUI;
using Game::GameUICtrl;
using Game::LWEvent;
using Kordo::KDEventArgs;

namespace {

// Works the HUD from outside: bus events and touches go in, and the tests read its view, its
// controller and the requests it sends back. The fixture puts the game's HUD template into a small
// content directory, lets the launch register the controller, and keeps a Probe on the bus that
// records outgoing requests. A test calls Open to enter a level and show the HUD, then sends
// events or taps; Close destroys the view where a later step needs a new one or its end is the
// point. A parameterised fixture reuses all this to check the layout on several screen sizes.
const char* kCameraOnly = R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";

// A pop-up panel's view, as the in-level panels are built.
const char* kPopup = R"({"root": {"name": "Popup", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [200, 200]}},
  "components": [{"type": "KDUIBaseView"}]}})";

// The game's "KDUIShow" and "ChangeStage" requests, in the order sent.
struct Probe {
  std::vector<std::pair<std::string, int>> seen;
  // Only the first argument is kept, as an int: the panel's id for UIShow and the step, +1 or -1,
  // for ChangeStage. A request without arguments is recorded as 0.
  void On(const std::string& tag, const KDEventArgs& args) { seen.emplace_back(tag, args.empty() ? 0 : args[0].AsInt()); }
};

class HudTest : public ::testing::Test {
protected:
  // The screen size must be known when t is constructed, before SetUp, so it comes in through the
  // constructor. Tests that give none run at 640 by 1136.
  explicit HudTest(int width = 640, int height = 1136) : t(Options(width, height)) {}
  static VantoTest::TestAppOptions Options(int width, int height) {
    VantoTest::TestAppOptions o;
    o.runStartupHooks = true;
    o.screenWidth = width;
    o.screenHeight = height;
    return o;
  }

  void SetUp() override {
    // The game's engine configuration, canvas, HUD template and art; a level table of our own.
    const fs::path game = VantoTest::GameContentRoot();
    const fs::path root = t.content().Path();
    for (const char* file : {"KDEngineConfig.asset.json", "KDUICanvas.template.json", "GameUI.template.json"})
      fs::copy_file(game / file, root / file);
    fs::create_directories(root / "UI");
    fs::copy(game / "UI/GameUI", root / "UI/GameUI", fs::copy_options::recursive);
    // The gap in Order, 0 and then 4, tells a number taken from Order from a row's position: Fifth
    // is the second row but has to show 5.
    t.content().Write("Configs/LevelCfg.json", R"([{"ID": "First", "Path": "Room", "Order": 0, "NextID": "Fifth"},
                                                 {"ID": "Fifth", "Path": "Room", "Order": 4, "NextID": ""}])");
    t.content().Write("Scenes/LevelName.scene.json", kCameraOnly);
    t.content().Write("Scenes/Room.scene.json", kCameraOnly);
    t.content().Write("Scenes/Level0.scene.json", kCameraOnly);
    t.content().Write("UI/Popup.template.json", kPopup);
    t.platform().MutableDevice().touchSupported = true;
    Kordo::KDSaveData::SP().Directory(t.data().Str());
    Game::LevelVoCfgMgr::SP().Clear();
    t.app().Start();  // the game's launch: UI table, HUD controller, level table, first-run progress
    // The probe's address is also the owner of both subscriptions, which lets TearDown remove them
    // with one call.
    for (const char* tag : {Kordo::KDUIEvent::UIShow, LWEvent::ChangeStage})
      bus().AddEvent(tag, Kordo::KDEventHandler::From<&Probe::On>(&probe), &probe);
  }
  // The bus is process-wide and the probe is a member, so its handlers have to go before the
  // fixture is destroyed, or the bus would call into a dead object.
  void TearDown() override {
    bus().RemoveAllEvent(&probe);
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
  }

  // Opens the level (its title scene, then the room) and shows the HUD as the level scene does.
  GameUI* Open(const char* levelID) {
    // The level has to be current before the HUD is shown, since the level number and the tip
    // light depend on it.
    Game::LevelManager::SP().CreateLevel(levelID);
    t.Step(1);
    Kordo::KDDirector::SP().LoadScene("Room");
    t.Step(2);
    Send(Kordo::KDUIEvent::UIShow, {Game::LWUIConfig::GameUI});
    t.Step(1);
    // The UIShow sent above reached the probe too. Clearing it leaves only the requests that the
    // test itself brings about.
    probe.seen.clear();
    return Ctrl()->View();
  }
  void Close() {
    Send(Kordo::KDUIEvent::UIDestory, {Game::LWUIConfig::GameUI});
    t.Step(1);  // the bus sweeps the removed listeners
  }

  static Kordo::KDEventManager& bus() { return Kordo::KDEventManager::SP(); }
  static void Send(const char* tag, KDEventArgs args = {}) { bus().ExecuteEvent(tag, args); }
  static GameUICtrl* Ctrl() {
    return dynamic_cast<GameUICtrl*>(Kordo::KDUIMananger::SP().GetUICtrl(Game::LWUIConfig::GameUI));
  }
  // This is the object's own switch and says nothing about its parents; the intro test asks
  // ActiveInHierarchy where they count.
  static bool Active(const Vanto::Ref<Kordo::KDButtonScale>& b) { return b->GetStagebit()->ActiveSelf(); }
  static bool BoxShown(GameUI* hud) { return hud->StageBtnBox->ActiveSelf(); }

  // An object's rectangle on the screen in pixels (lower-left x, y, upper-right x, y).
  static Vanto::Vector4 OnScreen(const Vanto::Component* c) {
    // Works through the main camera, so a scene with one has to be open. Corners 0 and 2 are
    // opposite ends and describe an upright rectangle completely.
    auto* rt = dynamic_cast<Vanto::RectTransform*>(c->GetStagebit()->GetTransform());
    Vanto::Vector3 corners[4];
    rt->GetWorldCorners(corners);
    const Vanto::Camera* camera = Kordo::KDDirector::SP().MainCamera();
    const Vanto::Vector2 lo = camera->WorldToScreenPoint(corners[0]).XY(), hi = camera->WorldToScreenPoint(corners[2]).XY();
    return {lo.x, lo.y, hi.x, hi.y};
  }

  // A touch on the middle of a button, held for a frame.
  void Tap(const Vanto::Ref<Kordo::KDButtonScale>& button) {
    // The rectangle (20, 30, 100, 70) is touched at (60, 50). The touch goes to a place and not to
    // the button object, so a hidden button can be tapped too, and the tests rely on that to show
    // that nothing answers.
    const Vanto::Vector4 r = OnScreen(button.Get());
    t.platform().TouchDown(0, {(r.x + r.z) / 2, (r.y + r.w) / 2});
    t.Step(1);
    t.platform().TouchUp(0);
    t.Step(1);
  }

  VantoTest::TestApp t;
  Probe probe;
};

// The same checks run before, during and after the view's life, with the controller as the
// listeners' owner. The controller exists all that time, so the listeners have to follow the view.
TEST_F(HudTest, ListensToItsFiveEventsAndPublishesTheDragLayerOnlyWhileLoaded) {
  const char* tags[] = {LWEvent::LWUI_GameUI_UpdateStageBtn, LWEvent::LWUI_GameUI_UpdateTipBtn,
                        LWEvent::LWUI_GameUI_VisbleStageBtnBox, LWEvent::LWUI_GameUI_AddChild, LWEvent::GameTouchBan};
  GameUICtrl* ctrl = Ctrl();
  ASSERT_NE(ctrl, nullptr) << "the launch registers the HUD controller";
  for (const char* tag : tags) EXPECT_FALSE(bus().HasListener(tag, ctrl)) << tag;
  EXPECT_EQ(Game::LWHelpUtils::ItemDragLayer.Get(), nullptr);

  GameUI* hud = Open("First");
  ASSERT_NE(hud, nullptr);
  for (const char* tag : tags) EXPECT_TRUE(bus().HasListener(tag, ctrl)) << tag;
  EXPECT_EQ(Game::LWHelpUtils::ItemDragLayer.Get(), hud->GetStagebit()->GetTransform());

  Close();
  EXPECT_EQ(ctrl->View(), nullptr);
  for (const char* tag : tags) EXPECT_FALSE(bus().HasListener(tag, ctrl)) << tag;
  EXPECT_EQ(Game::LWHelpUtils::ItemDragLayer.Get(), nullptr);
  // Nothing is left listening: the box's events reach no one.
  Send(LWEvent::LWUI_GameUI_VisbleStageBtnBox, {false, 2});
  // The event would have set bit 2 had it arrived, so 0 shows that the controller no longer heard
  // it.
  EXPECT_EQ(ctrl->VisbleTag(), 0);
}

TEST_F(HudTest, StageCodeChoosesTheStageButtons) {
  struct Row {
    const char* what;
    int code;
    bool pre, next;
  } rows[] = {
      {"first of several", 0, false, true},
      {"a middle stage", 1, true, true},
      {"last stage", 2, true, false},
      {"one stage only", -1, false, false},
      {"an unknown code", 5, false, false},
  };
  GameUI* hud = Open("First");
  ASSERT_NE(hud, nullptr);
  EXPECT_FALSE(Active(hud->PreStageBtn)) << "no stage button before the transition says which";
  EXPECT_FALSE(Active(hud->NextStageBtn));
  // One HUD takes the rows in turn, so a code has to hide buttons as well as show them: code 1
  // leaves both active, and code 2 must then put the next button away. The box stays shown
  // throughout, even with both buttons hidden, because it has a switch of its own.
  for (const Row& r : rows) {
    Send(LWEvent::LWUI_GameUI_UpdateStageBtn, {r.code});
    EXPECT_EQ(Active(hud->PreStageBtn), r.pre) << r.what;
    EXPECT_EQ(Active(hud->NextStageBtn), r.next) << r.what;
    EXPECT_TRUE(BoxShown(hud)) << r.what;
  }
}

// VisbleTag is a set of bits, one for each reason to hide the box. An event with false sets its
// bit, one with true clears it, and the box shows when no bit is left. Pressing a stage button
// sets the switch bit.
TEST_F(HudTest, StageButtonsAskForTheStageAndHideTheBoxUntilEveryReasonIsCleared) {
  GameUI* hud = Open("First");
  ASSERT_NE(hud, nullptr);
  Send(LWEvent::LWUI_GameUI_UpdateStageBtn, {GameUICtrl::StageMiddle});

  Tap(hud->NextStageBtn);
  ASSERT_EQ(probe.seen.size(), 1u);
  EXPECT_EQ(probe.seen[0], std::make_pair(std::string(LWEvent::ChangeStage), +1));
  EXPECT_FALSE(BoxShown(hud));
  EXPECT_EQ(Ctrl()->VisbleTag(), Game::LWHelpUtils::StageVisbleBox_Switch_Mask);
  // No camera travels in this bare room, so the test itself has to report the arrival that clears
  // the switch bit.
  Send(LWEvent::LWUI_GameUI_VisbleStageBtnBox, {true, Game::LWHelpUtils::StageVisbleBox_Switch_Mask});
  EXPECT_TRUE(BoxShown(hud)) << "the camera has arrived";

  Tap(hud->PreStageBtn);
  ASSERT_EQ(probe.seen.size(), 2u);
  EXPECT_EQ(probe.seen[1], std::make_pair(std::string(LWEvent::ChangeStage), -1));
  EXPECT_FALSE(BoxShown(hud));
  // A level script hides the box too while the switch runs: both bits must go, in either order.
  const int both = Game::LWHelpUtils::StageVisbleBox_Switch_Mask | Game::LWHelpUtils::StageVisbleBox_Camera_Mask;
  // Starting from the switch bit, the camera bit is set and cleared, and the switch bit remains.
  // Then the camera bit is set again and the switch bit cleared, and the camera bit remains. A
  // plain shown or hidden flag would have brought the box back at the first clear.
  Send(LWEvent::LWUI_GameUI_VisbleStageBtnBox, {false, Game::LWHelpUtils::StageVisbleBox_Camera_Mask});
  EXPECT_EQ(Ctrl()->VisbleTag(), both);
  Send(LWEvent::LWUI_GameUI_VisbleStageBtnBox, {true, Game::LWHelpUtils::StageVisbleBox_Camera_Mask});
  EXPECT_FALSE(BoxShown(hud)) << "the switch is still under way";
  Send(LWEvent::LWUI_GameUI_VisbleStageBtnBox, {false, Game::LWHelpUtils::StageVisbleBox_Camera_Mask});
  Send(LWEvent::LWUI_GameUI_VisbleStageBtnBox, {true, Game::LWHelpUtils::StageVisbleBox_Switch_Mask});
  EXPECT_FALSE(BoxShown(hud)) << "the script still hides it";
  EXPECT_EQ(Ctrl()->VisbleTag(), Game::LWHelpUtils::StageVisbleBox_Camera_Mask);
  Send(LWEvent::LWUI_GameUI_VisbleStageBtnBox, {true, Game::LWHelpUtils::StageVisbleBox_Camera_Mask});
  EXPECT_TRUE(BoxShown(hud));

  // A hidden box takes no touches; a fresh HUD starts with no reason set.
  Send(LWEvent::LWUI_GameUI_VisbleStageBtnBox, {false, Game::LWHelpUtils::StageVisbleBox_Camera_Mask});
  Tap(hud->NextStageBtn);
  EXPECT_EQ(probe.seen.size(), 2u);
  // The camera bit is still set at this point. The controller outlives the view, so the 0 below
  // shows that opening the HUD again starts the set afresh.
  Close();
  hud = Open("First");
  EXPECT_EQ(Ctrl()->VisbleTag(), 0);
  EXPECT_TRUE(BoxShown(hud));
}

TEST_F(HudTest, TouchBanLocksOnlyTheStageButtons) {
  GameUI* hud = Open("First");
  ASSERT_NE(hud, nullptr);
  // Both stage buttons have to be active first; a hidden one would ignore the taps for a reason
  // other than the ban.
  Send(LWEvent::LWUI_GameUI_UpdateStageBtn, {GameUICtrl::StageMiddle});

  // The value reads as "touch allowed": false starts the ban and true lifts it.
  Send(LWEvent::GameTouchBan, {false});
  Tap(hud->NextStageBtn);
  Tap(hud->PreStageBtn);
  EXPECT_TRUE(probe.seen.empty());
  EXPECT_TRUE(BoxShown(hud)) << "a banned press is no switch";
  EXPECT_TRUE(Active(hud->NextStageBtn) && Active(hud->PreStageBtn)) << "the buttons stay in sight";
  Tap(hud->TipBtn);
  Tap(hud->MenuBtn);
  const std::string show = Kordo::KDUIEvent::UIShow;
  EXPECT_EQ(probe.seen, (std::vector<std::pair<std::string, int>>{{show, Game::LWUIConfig::TipPanel},
                                                                  {show, Game::LWUIConfig::SetUpPanel}}));

  Send(LWEvent::GameTouchBan, {true});
  Tap(hud->NextStageBtn);
  // The third entry is the new tap. Presses made under the ban are dropped, not kept and answered
  // when it ends.
  ASSERT_EQ(probe.seen.size(), 3u);
  EXPECT_EQ(probe.seen[2], std::make_pair(std::string(LWEvent::ChangeStage), +1));
}

TEST_F(HudTest, HostsAPopUpThatThenGoesWithIt) {
  GameUI* hud = Open("First");
  ASSERT_NE(hud, nullptr);
  Vanto::Stagebit* popup = Vanto::Instantiate("UI/Popup");
  ASSERT_NE(popup, nullptr);
  // Set before the hand-over so it can be recognised afterwards. Attaching the pop-up with its
  // world position kept would give other local values wherever the HUD is moved or scaled.
  popup->GetTransform()->LocalPosition({10, 20, 0});
  Send(LWEvent::LWUI_GameUI_AddChild, {Vanto::Boxed(popup->GetComponent<Kordo::KDUIBaseView>())});
  EXPECT_EQ(popup->GetTransform()->Parent(), hud->GetStagebit()->GetTransform());
  // Placed by its own layout inside the HUD, not kept where it was in the world.
  EXPECT_FLOAT_EQ(popup->GetTransform()->LocalPosition().x, 10);
  EXPECT_FLOAT_EQ(popup->GetTransform()->LocalPosition().y, 20);

  // Close leaves the raw pointer dangling, while the Ref reads null once the pop-up has been
  // destroyed with its parent.
  Vanto::Ref<Vanto::Stagebit> kept = popup;
  Close();
  EXPECT_EQ(kept.Get(), nullptr);
}

TEST_F(HudTest, TipButtonComesUpLitForALevelWhoseTipIsUnlocked) {
  // Unlocked while no HUD is open to hear of it, so the light has to come from the state read when
  // the HUD is shown, not from an event.
  Game::LWUserDataManager::SP().ChangeLevelDataTip("First");
  GameUI* hud = Open("First");
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(hud->TipLight, nullptr);
  EXPECT_EQ(hud->TipBtn->GetComponent<Vanto::Image>()->GetSprite(), hud->TipLight);
}

TEST_F(HudTest, TipButtonLightsAtOnceWhenAnAnswerIsUnlockedAndNeverForAnotherLevel) {
  GameUI* hud = Open("First");
  ASSERT_NE(hud, nullptr);
  Vanto::Image* image = hud->TipBtn->GetComponent<Vanto::Image>();
  const auto unlit = image->GetSprite();
  ASSERT_NE(unlit, nullptr);
  ASSERT_NE(unlit, hud->TipLight);
  Send(LWEvent::LWUI_GameUI_UpdateTipBtn);
  EXPECT_EQ(image->GetSprite(), unlit) << "nothing is unlocked yet";
  // No event is sent by hand after this call: unlocking the answer has to reach the open HUD by
  // itself.
  Game::LWUserDataManager::SP().ChangeLevelDataAnswer("First");
  EXPECT_EQ(image->GetSprite(), hud->TipLight);
  Close();

  // The next level starts from the template's picture; the first one's answer is not its own.
  hud = Open("Fifth");
  // Fifth is current now, so the update has to look at its record and leave the answer unlocked
  // for First out of it.
  Send(LWEvent::LWUI_GameUI_UpdateTipBtn);
  // Compared by name, so the check does not depend on two separately loaded views sharing one
  // sprite object.
  EXPECT_EQ(hud->TipBtn->GetComponent<Vanto::Image>()->GetSprite()->Name(), unlit->Name());
  EXPECT_NE(hud->TipBtn->GetComponent<Vanto::Image>()->GetSprite(), hud->TipLight);
}

TEST_F(HudTest, LevelNumberCountsFromOne) {
  struct Row {
    const char* level;
    const char* shown;
  } rows[] = {{"First", "1"}, {"Fifth", "5"}};
  for (const Row& r : rows) {
    GameUI* hud = Open(r.level);
    ASSERT_NE(hud, nullptr);
    auto* txt = hud->GetStagebit()->GetComponentInChildren<Game::GameUILevelTxt>();
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->m_LevelText->GetText(), r.shown) << r.level;
    // The next row then reads its number from a view loaded for its own level.
    Close();
  }
}

TEST_F(HudTest, TheIntroShowsNoLevelNumberNotEvenTheLastLevels) {
  // Leaves Fifth as the current level, so a HUD that went by it would show 5 in the intro.
  Open("Fifth");
  Close();
  // The intro is no row of the level table, so its scene is loaded directly and the steps of Open
  // are repeated without CreateLevel.
  Kordo::KDDirector::SP().LoadScene(Game::LevelManager::IntroSceneName);
  t.Step(2);
  Send(Kordo::KDUIEvent::UIShow, {Game::LWUIConfig::GameUI});
  t.Step(1);
  GameUI* hud = Ctrl()->View();
  ASSERT_NE(hud, nullptr);
  // The argument true makes the search include inactive objects; the number is expected to be
  // hidden and would not be found otherwise.
  auto txts = hud->GetStagebit()->GetComponentsInChildren<Game::GameUILevelTxt>(true);
  ASSERT_EQ(txts.size(), 1u);
  EXPECT_FALSE(txts[0]->GetStagebit()->ActiveInHierarchy()) << "shows " << txts[0]->m_LevelText->GetText();
}

// The template on phones and tablets: every control on the screen, none over another.
class HudLayout : public HudTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
  // GetParam can be read this early because the parameter is set before the fixture is
  // constructed.
  HudLayout() : HudTest(GetParam().first, GetParam().second) {}
};

TEST_P(HudLayout, ControlsStayOnScreenApart) {
  GameUI* hud = Open("First");
  ASSERT_NE(hud, nullptr);
  // This code shows both stage buttons, so all five controls take part in the comparison.
  Send(LWEvent::LWUI_GameUI_UpdateStageBtn, {GameUICtrl::StageMiddle});
  auto* badge = hud->GetStagebit()->GetComponentInChildren<Game::GameUILevelTxt>();
  const std::pair<const char*, const Vanto::Component*> controls[] = {
      {"menu", hud->MenuBtn.Get()}, {"level", badge}, {"tip", hud->TipBtn.Get()},
      {"previous", hud->PreStageBtn.Get()}, {"next", hud->NextStageBtn.Get()}};
  const float w = float(GetParam().first), h = float(GetParam().second);
  std::vector<Vanto::Vector4> rects;
  for (const auto& [name, c] : controls) {
    const Vanto::Vector4 r = OnScreen(c);
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.z <= w && r.w <= h)
        << name << " at (" << r.x << ", " << r.y << ")-(" << r.z << ", " << r.w << ") on " << w << " x " << h;
    EXPECT_GT(r.z - r.x, 40) << name << " is too small to press";
    // rects fills in the order of controls, so index i names the same control in both. Each pair
    // is compared once, when the later of the two is measured.
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const Vanto::Vector4& o = rects[i];
      // Two rectangles are apart when one ends before the other begins on at least one axis, and
      // touching edges count as apart: (0, 0, 50, 50) and (50, 20, 90, 60) pass because 50 <= 50
      // on x.
      EXPECT_TRUE(r.z <= o.x || o.z <= r.x || r.w <= o.y || o.w <= r.y) << name << " overlaps " << controls[i].first;
    }
    rects.push_back(r);
  }
}

// Width over height runs from about 0.46 at 1080 by 2340 to 0.75 at 768 by 1024, so the template
// is tried on both tall and broad screens.
INSTANTIATE_TEST_SUITE_P(Screens, HudLayout,
                         ::testing::Values(std::pair{540, 960}, std::pair{640, 1136}, std::pair{1080, 2340},
                                           std::pair{768, 1024}, std::pair{1536, 2048}));

}  // namespace
