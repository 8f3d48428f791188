// The game's ad service: forwarding to its adapter and the answers without one, the units and
// the "-zh" rule, the rewarded-video flow with its dialogs and its one waiting caller, and the
// ad policy of the screens that exist.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/ads/KDAdsUnit.h"
#include "framework/ads/KDDesktopPlugin.h"
#include "framework/ads/KDPluginSDKMgr.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "game/ads/AdsUtils.h"
#include "game/ads/KDAdsToLWAdsAdpater.h"
#include "game/ads/LWADSManager.h"
#include "tests/game/ads/RecordingAdapter.h"
#include "tests/support/DirectorContent.h"
#include "tests/support/TestApp.h"

using Game::LWADSManager;

namespace {

// The director needs a launch class to start; this one does nothing on start-up, so no game screen
// or ad set-up interferes with the tests. App names the same pair, "tests" and
// "GameAdsTestLaunch", in the content it writes, and the two places must agree.
struct NoLaunch : Kordo::KDLaunchApp {
  void StartUp() override {}
};
Kordo::RegisterLaunchClass<NoLaunch> registerNoLaunch("tests", "GameAdsTestLaunch");

// One entry per dialog, flattened as title, message, then the button labels. A box with one button
// therefore has three strings, the form the flow test compares with.
std::vector<std::vector<std::string>> g_boxes;
// A plain function, since the plugin settings take its address; that is why the record is a
// global. It returns at once, so no test waits for somebody to press a button.
int FakeBox(const std::string& title, const std::string& msg, const std::vector<std::string>& buttons, bool) {
  std::vector<std::string> box{title, msg};
  box.insert(box.end(), buttons.begin(), buttons.end());
  g_boxes.push_back(box);
  return -1;
}

// Listens for video results under two handler names, so a test can tell which of two callers was
// answered. A line reads, for example, "first RewardedVideoOverADS 1": handler, event tag, and 1
// for watched or 0 for not.
struct Results {
  std::vector<std::string> got;
  void first(const std::string& tag, const Kordo::KDEventArgs& a) { got.push_back("first " + tag + " " + (a.at(0).AsBool() ? "1" : "0")); }
  void second(const std::string& tag, const Kordo::KDEventArgs& a) { got.push_back("second " + tag + " " + (a.at(0).AsBool() ? "1" : "0")); }
};

class GameAds : public testing::Test {
protected:
  // The ad service keeps its adapter and unit ids in static state, which outlives a fixture
  // object, so each test starts by resetting it.
  void SetUp() override {
    LWADSManager::Reset();
    g_boxes.clear();
  }
  void TearDown() override {
    LWADSManager::Reset();
    // The bridge is static as well; letting go of it here keeps FakeBox from answering dialogs in
    // tests that run later.
    Kordo::KDPluginSDKMgr::SetBridge(nullptr);
  }
  // A fresh app in a language, with the desktop plugin answering dialogs through FakeBox.
  std::unique_ptr<VantoTest::TestApp> App(const char* locale) {
    VantoTest::TestAppOptions o;
    o.runStartupHooks = true;
    auto t = std::make_unique<VantoTest::TestApp>(o);
    // The language and the director's content must be in place before Start, which runs the
    // start-up code that may read them.
    t->platform().MutableDevice().language = locale;
    VantoTest::WriteDirectorContent(t->content(), "tests", "GameAdsTestLaunch");
    t->app().Start();
    Kordo::KDDesktopPluginSettings s;
    s.messageBox = &FakeBox;
    // Set after Start, so that this plugin is the one in use whatever start-up has installed.
    Kordo::KDPluginSDKMgr::SetBridge(std::make_shared<Kordo::KDDesktopPlugin>(s));
    return t;
  }
  static void VideoOver(bool watched) {
    // Plays the part of the ad SDK at the end of a video: the event with one bool is all that the
    // waiting caller's result depends on.
    Kordo::KDEventManager::SP().ExecuteEvent(LWADSManager::RewardedVideoOver_ADS, Kordo::KDEventArgs{watched});
  }
};

}  // namespace

// SetUp has just reset the service, so no adapter is present. The banner calls have no result to
// check and only need to return.
TEST_F(GameAds, WithoutAnAdapterShowsDoNothingAndQueriesSayNo) {
  VantoTest::TestApp t;
  LWADSManager::ShowBanner(LWADSManager::BannerAdsID);
  LWADSManager::HideBanner(LWADSManager::BannerAdsID);
  EXPECT_EQ(LWADSManager::ShowInterstitial(), 0);
  EXPECT_EQ(LWADSManager::ShowRewardedVideo(), 0);
  EXPECT_FALSE(LWADSManager::AdsIsPermission("rewardedvideo"));
  EXPECT_FALSE(LWADSManager::AdsIsReady("rewardedvideo"));
}

TEST_F(GameAds, EveryCallReachesTheAdapter) {
  VantoTest::TestApp t;
  auto a = std::make_shared<GameTest::RecordingAdapter>();
  LWADSManager::Init(a);
  LWADSManager::ShowBanner("banner");
  // The overload with a position and a camera is a separate adapter method, recorded as
  // ShowBannerAt, so a mix-up of the two would show in the list.
  LWADSManager::ShowBanner("rect", {1, 2}, nullptr);
  LWADSManager::HideBanner("rect");
  LWADSManager::ForceUpdatePosition("rect", 3, 4);
  LWADSManager::PreLoadInterstitial();
  LWADSManager::PreLoadRewardedVideo();
  EXPECT_EQ(LWADSManager::ShowInterstitial(), 4);
  EXPECT_EQ(LWADSManager::ShowRewardedVideo(), 4);
  EXPECT_TRUE(LWADSManager::AdsIsPermission("x"));
  EXPECT_TRUE(LWADSManager::AdsIsReady("y"));
  // Comparing the whole list checks the order and the arguments, and also that no call reached the
  // adapter twice.
  EXPECT_EQ(a->calls, (std::vector<std::string>{"ShowBanner banner", "ShowBannerAt rect", "HideBanner rect", "Force rect 3,4",
                                                "PreLoadInterstitial", "PreLoadRewardedVideo", "ShowInterstitial",
                                                "ShowRewardedVideo", "Permission x", "Ready y"}));
}

// The suffix needs both the zh-Hans language and the flag: the same language without the flag, and
// zh-TW or en with it, leave the ids bare.
TEST_F(GameAds, TheFourUnitsAndTheZhRule) {
  struct Case {
    const char* locale;
    bool isZh;
    const char* suffix;
  } cases[] = {{"zh-Hans", true, "-zh"}, {"zh-Hans", false, ""}, {"zh-TW", true, ""}, {"en", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.isZh ? " zh ads" : ""));
    // The first row leaves "-zh" on the static ids while the second expects "banner" again, so
    // they have to be put back between rows.
    LWADSManager::Reset();
    auto t = App(c.locale);
    auto units = Game::KDAdsToLWAdsAdpater::createKDAdsUnit(c.isZh);
    Game::KDAdsToLWAdsAdpater::createKDAdsUnit(c.isZh);  // a second call adds no second suffix
    // The checks below index the list by position, so a wrong size must stop the test here.
    ASSERT_EQ(units.size(), 4u);
    const std::string s = c.suffix;
    EXPECT_EQ(LWADSManager::BannerAdsID, "banner" + s);
    EXPECT_EQ(LWADSManager::RewardedvideoAdsID, "rewardedvideo" + s);
    EXPECT_NE(dynamic_cast<Kordo::KDBannerUnit*>(units[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<Kordo::KDBannerUnit*>(units[1].get()), nullptr);
    auto* inter = dynamic_cast<Kordo::KDInterstitialUnit*>(units[2].get());
    ASSERT_NE(inter, nullptr);
    EXPECT_FALSE(inter->TimeFullAuto());
    EXPECT_FLOAT_EQ(inter->FullTime(), 180);
    EXPECT_NE(dynamic_cast<Kordo::KDRewardedvideoUnit*>(units[3].get()), nullptr);
  }
}

// Permission is asked before readiness, and each refusal has its own message. The zh-HK row gets
// the English text, so only zh-Hans selects the Chinese one here.
TEST_F(GameAds, RewardedVideoFlowTellsWhyNotAndHandsTheResultToTheLastCaller) {
  struct Case {
    const char* locale;
    bool adapter, permission, ready;
    std::vector<std::string> box;  // the dialog, or empty when the video shows
  } cases[] = {
      {"zh-Hans", false, true, true, {"", "没有权限，无法获得广告!", "关闭"}},  // no adapter yet: no permission
      {"zh-HK", true, false, true, {"", "No Permission!", "close"}},
      {"en", true, true, false, {"", "No RewardedVideo!", "close"}},
      {"zh-Hans", true, true, false, {"", "视频广告未填充!", "关闭"}},
      {"en", true, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    LWADSManager::Reset();
    g_boxes.clear();
    auto t = App(c.locale);
    auto a = std::make_shared<GameTest::RecordingAdapter>();
    a->permission = c.permission;
    a->ready = c.ready;
    // In the first row the adapter would say yes to both queries but is never handed over, so the
    // refusal can only come from its absence.
    if (c.adapter) LWADSManager::Init(a);
    Results r;
    Game::AdsUtils::SP().ShowRewardedVideo(Kordo::KDEventHandler::From<&Results::first>(&r));
    t->Step();
    if (c.box.empty()) {
      EXPECT_TRUE(g_boxes.empty());
      VideoOver(true);
      EXPECT_EQ(r.got, std::vector<std::string>{"first RewardedVideoOverADS 1"});
    } else {
      ASSERT_EQ(g_boxes.size(), 1u);
      EXPECT_EQ(g_boxes[0], c.box);
      // The event is fired even though no video was shown, to prove that a refused request leaves
      // no caller waiting for a later result.
      VideoOver(true);
      EXPECT_TRUE(r.got.empty()) << "no video, no result";
    }
  }
}

// There is room for one waiting caller: the second request displaces the first, which never hears
// anything. The first event delivers false and frees the place, so the second event finds nobody
// and the record keeps its single line.
TEST_F(GameAds, ASecondCallReplacesTheWaitingCallerAndAnUnwatchedVideoGivesFalse) {
  auto t = App("en");
  LWADSManager::Init(std::make_shared<GameTest::RecordingAdapter>());
  Results r;
  Game::AdsUtils::SP().ShowRewardedVideo(Kordo::KDEventHandler::From<&Results::first>(&r));
  Game::AdsUtils::SP().ShowRewardedVideo(Kordo::KDEventHandler::From<&Results::second>(&r));
  VideoOver(false);
  VideoOver(true);  // nobody waits any more
  EXPECT_EQ(r.got, std::vector<std::string>{"second RewardedVideoOverADS 0"});
  EXPECT_FALSE(Game::AdsUtils::SP().Waiting());
}
