/*
 * Checks how an ad manager drives its units against a simulated ads plugin. A test installs its
 * plugin settings first, because InitAds creates the units in the plugin and starts their loads at
 * once. It then waits with Until for the answers that a worker thread sends back, and moves the
 * unit timers on with Seconds. What the manager asked of the plugin is read from a recorded call
 * list, which tests clear or count around the step they are about. The last tests convert
 * positions into banner pixels and need no manager.
 */
#include "framework/ads/KDAdsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "tests/framework/ads/AdsTestSupport.h"

using namespace Kordo;
using AdsTest::AdsFixture;

namespace {

// Records on which thread the loaded callback arrived.
struct ThreadedBanner : KDBannerUnit {
  using KDBannerUnit::KDBannerUnit;
  // Gets one entry per callback, so comparing it with a one-element list checks both the thread
  // and that the callback came exactly once.
  std::vector<std::thread::id> loadedOn;
  void onAdLoaded() override {
    loadedOn.push_back(std::this_thread::get_id());
    KDBannerUnit::onAdLoaded();
  }
};

// Builds new units on each call, so a second Init in the same test does not reuse units that an
// earlier one has already loaded or destroyed.
std::vector<std::shared_ptr<KDAdsUnit>> FourUnits() {
  return {std::make_shared<KDBannerUnit>("banner"), std::make_shared<KDBannerUnit>("rect"),
          std::make_shared<KDInterstitialUnit>("interstitial"), std::make_shared<KDRewardedvideoUnit>("rewardedvideo")};
}

}  // namespace

TEST_F(AdsFixture, InitCreatesAndLoadsUnitsAndCallbacksFromTheWorkerArriveOnTheMainThread) {
  auto banner = std::make_shared<ThreadedBanner>("banner");
  auto reward = std::make_shared<KDRewardedvideoUnit>("rewardedvideo");
  InitAds({banner, reward});
  // The whole list is compared, so the order counts: a unit is created before it is loaded, and
  // the first unit is finished before the second begins.
  EXPECT_EQ(Ads()->Calls(), (std::vector<std::string>{"Create(banner)", "LoadAds(banner)", "Create(rewardedvideo)",
                                                      "LoadAds(rewardedvideo)"}));
  ASSERT_TRUE(Until([&] { return !banner->loadedOn.empty() && mgr->AdsIsReady("rewardedvideo"); }));
  EXPECT_EQ(banner->loadedOn, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_NE(Ads()->WorkerThread(), std::this_thread::get_id());
  EXPECT_TRUE(mgr->AdsIsPermission("rewardedvideo"));
}

TEST_F(AdsFixture, AnIdWithoutAUnitAnswersNullOrFalseAndCallsNothing) {
  InitAds(FourUnits());
  // Drops the Create and LoadAds entries of InitAds, so that the empty list at the end speaks only
  // for the calls with the unknown id.
  Ads()->ClearCalls();
  EXPECT_EQ(mgr->ShowAds("nosuch"), KDAdsCode::Null);
  EXPECT_EQ(mgr->ShowAds("nosuch", {10, 10, 0}, nullptr), KDAdsCode::Null);
  mgr->HideAds("nosuch");
  mgr->ForceUpdatePosition("nosuch", 1, 2);
  EXPECT_FALSE(mgr->AdsIsReady("nosuch"));
  EXPECT_FALSE(mgr->AdsIsPermission("nosuch"));
  mgr->onAdFailedToLoad("nosuch", "x");  // ignored, no timer
  EXPECT_TRUE(Ads()->Calls().empty());
}

TEST_F(AdsFixture, WithoutAUsableConfigurationAdsAreOff) {
  struct Case {
    const char* what;
    bool write;
    std::string key;
    bool logsError;
  };
  // A missing configuration turns ads off without an error, while one that is there but does not
  // decrypt with the given key must log one. The outcome for the caller is the same: no units,
  // Null and false.
  for (const Case& c : {Case{"missing resource", false, AdsTest::kKey, false},
                        Case{"wrong key", true, "not-the-key", true}}) {
    SCOPED_TRACE(c.what);
    VantoTest::TestApp app;  // a content root of its own
    if (c.write) app.content().Write("KDADSCfg.bytes", AdsTest::Encrypted("{}"));
    Vanto::Debug::ClearCaptured();
    KDAdsManager m;
    m.Init(FourUnits(), c.key);
    EXPECT_EQ(m.UnitCount(), 0u);
    EXPECT_EQ(m.ShowAds("banner"), KDAdsCode::Null);
    EXPECT_FALSE(m.AdsIsReady("rewardedvideo"));
    EXPECT_EQ(Vanto::Debug::Contains("ads are off", Vanto::LogLevel::Error), c.logsError);
  }
}

TEST_F(AdsFixture, RewardedShowChecksPermissionFirstThenReadiness) {
  struct Case {
    bool permission, fill;
    KDAdsCode expected;
    bool asksReady;
  };
  // Without permission the result is NoPermission even though the ad would fill, and readiness is
  // not asked. With permission but a fill rate of 0 the answer is NoReady, and ShowAds does not
  // reach the plugin.
  for (const Case& c : {Case{false, true, KDAdsCode::NoPermission, false}, Case{true, false, KDAdsCode::NoReady, true},
                        Case{true, true, KDAdsCode::OK, true}}) {
    SCOPED_TRACE(testing::Message() << "permission " << c.permission << " fill " << c.fill);
    auto s = settings();
    s.ads.permission = c.permission;
    s.ads.fillRate = c.fill ? 1 : 0;
    Install(s);
    InitAds({std::make_shared<KDRewardedvideoUnit>("rewardedvideo")});
    // Waits for the load to end either way: a filled ad becomes ready and an unfilled one marks
    // its unit failed. Showing earlier could give NoReady merely because the load was still under
    // way.
    ASSERT_TRUE(Until([&] { return CountCalls("LoadAds(rewardedvideo)") == 1 && (mgr->AdsIsReady("rewardedvideo") ||
                                                                                   mgr->Unit("rewardedvideo")->IsFailed()); }));
    // The polling above asks for readiness too, so the list is cleared to count only what ShowAds
    // itself asks.
    Ads()->ClearCalls();
    EXPECT_EQ(mgr->ShowAds("rewardedvideo"), c.expected);
    EXPECT_EQ(CountCalls("IsPermission(rewardedvideo)"), 1);
    EXPECT_EQ(CountCalls("AdsIsReady(rewardedvideo)"), c.asksReady ? 1 : 0);
    EXPECT_EQ(CountCalls("ShowAds(rewardedvideo)"), c.expected == KDAdsCode::OK ? 1 : 0);
  }
}

TEST_F(AdsFixture, RewardTypesDecideTheEventAndTheNextAdIsLoadedOnClose) {
  struct Case {
    std::string rewardType;  // empty: the plugin sends no reward callback
    std::vector<bool> events;
  };
  // The comparison is case-sensitive: "complete" fires the event with true, while "Complete"
  // counts as any other type and fires it with false.
  for (const Case& c : {Case{"complete", {true}}, Case{"skip", {false}}, Case{"Complete", {false}}, Case{"", {}}}) {
    SCOPED_TRACE("reward type '" + c.rewardType + "'");
    auto s = settings();
    s.ads.rewardType = c.rewardType;
    Install(s);
    AdsTest::RewardProbe probe;
    probe.Listen();
    InitAds({std::make_shared<KDRewardedvideoUnit>("rewardedvideo")});
    ASSERT_TRUE(Until([&] { return mgr->AdsIsReady("rewardedvideo"); }));
    ASSERT_EQ(mgr->ShowAds("rewardedvideo"), KDAdsCode::OK);
    EXPECT_NE(Ads()->Overlay("rewardedvideo"), nullptr) << "a full-screen overlay is up while it plays";
    // The first LoadAds came from InitAds, so a count of 2 means that the ad was closed and its
    // successor requested.
    ASSERT_TRUE(Until([&] { return CountCalls("LoadAds(rewardedvideo)") == 2; })) << "closing loads the next ad";
    Frame();
    EXPECT_EQ(probe.got, c.events);
    EXPECT_EQ(Ads()->Overlay("rewardedvideo"), nullptr);
    // The probe lives for one pass of the loop, while the event manager carries on, so its
    // listener has to be taken out before the probe goes away.
    KDEventManager::SP().RemoveAllEvent(&probe);
  }
}

TEST_F(AdsFixture, ClosingARewardedVideoEarlyFiresNoRewardButLoadsTheNext) {
  auto s = settings();
  // Long enough that the video does not end by itself before PressClose, which would send the
  // reward this test must not see.
  s.ads.showDuration = 60;
  Install(s);
  AdsTest::RewardProbe probe;
  probe.Listen();
  InitAds({std::make_shared<KDRewardedvideoUnit>("rewardedvideo")});
  ASSERT_TRUE(Until([&] { return mgr->AdsIsReady("rewardedvideo"); }));
  ASSERT_EQ(mgr->ShowAds("rewardedvideo"), KDAdsCode::OK);
  ASSERT_NE(Ads()->Overlay("rewardedvideo"), nullptr);
  Ads()->PressClose("rewardedvideo");
  ASSERT_TRUE(Until([&] { return CountCalls("LoadAds(rewardedvideo)") == 2; }));
  Frame();
  EXPECT_TRUE(probe.got.empty());
  EXPECT_EQ(Ads()->Overlay("rewardedvideo"), nullptr);
  KDEventManager::SP().RemoveAllEvent(&probe);
}

TEST_F(AdsFixture, InterstitialIntervalGatesShowsAndANoReadyRequestKeepsTheTurn) {
  auto unit = std::make_shared<KDInterstitialUnit>("interstitial");
  auto s = settings();
  s.ads.fillRate = 0;  // the first load fails
  Install(s);
  InitAds({unit});
  unit->Init(false, 180);
  ASSERT_TRUE(Until([&] { return unit->IsFailed(); }));

  Seconds(100);
  EXPECT_EQ(mgr->ShowAds("interstitial"), KDAdsCode::None) << "interval not up";
  // 100 + 81 = 181 seconds, just past the interval of 180. The turn is now due but no ad has
  // filled, so the request answers NoReady and leaves the turn unused.
  Seconds(81);
  EXPECT_TRUE(unit->TimeFull());
  EXPECT_EQ(mgr->ShowAds("interstitial"), KDAdsCode::NoReady);
  EXPECT_TRUE(unit->TimeFull()) << "still the next request's turn";
  EXPECT_EQ(CountCalls("ShowAds(interstitial)"), 0);

  // The retry (every 45 s since the failure) now fills.
  auto fill = Ads()->Settings();
  fill.fillRate = 1;
  // Changes the plugin object that is already running, so the unit keeps its failed state and its
  // retry timer.
  Ads()->SetSettings(fill);
  Seconds(45);
  ASSERT_TRUE(Until([&] { return mgr->AdsIsReady("interstitial"); }));
  EXPECT_EQ(mgr->ShowAds("interstitial"), KDAdsCode::OK);
  // Only a show that went through uses up the turn and restarts the count, unlike the NoReady
  // request above.
  EXPECT_FALSE(unit->TimeFull());
  ASSERT_TRUE(Until([&] { return mgr->AdsIsReady("interstitial"); })) << "reloaded after closing";
  Seconds(179);
  EXPECT_EQ(mgr->ShowAds("interstitial"), KDAdsCode::None) << "counting again from the show";
  // The boundary is inclusive: after 179 seconds the request is refused, and the 180th makes it
  // succeed.
  Seconds(1);
  EXPECT_EQ(mgr->ShowAds("interstitial"), KDAdsCode::OK);
}

TEST_F(AdsFixture, InterstitialWithoutIntervalOrInAutoMode) {
  auto manual = std::make_shared<KDInterstitialUnit>("interstitial");
  auto autoUnit = std::make_shared<KDInterstitialUnit>("interstitial_auto");
  InitAds({manual, autoUnit});
  // An interval of 0 lets a requested show through at once, whereas the automatic unit refuses
  // requests and shows by itself when its 30 seconds are up.
  manual->Init(false, 0);
  autoUnit->Init(true, 30);
  ASSERT_TRUE(Until([&] { return mgr->AdsIsReady("interstitial") && mgr->AdsIsReady("interstitial_auto"); }));
  EXPECT_EQ(mgr->ShowAds("interstitial_auto"), KDAdsCode::None) << "auto mode shows by itself";
  EXPECT_EQ(mgr->ShowAds("interstitial"), KDAdsCode::OK);
  Seconds(29);
  EXPECT_EQ(CountCalls("ShowAds(interstitial_auto)"), 0);
  Seconds(1);
  EXPECT_EQ(CountCalls("ShowAds(interstitial_auto)"), 1);
  // The automatic show also sets the counter back, so the next one is a full interval away.
  EXPECT_EQ(autoUnit->CurTime(), 0);
}

TEST_F(AdsFixture, FailedLoadsRetryEvery45SecondsAndASecondFailureRestartsTheWait) {
  auto s = settings();
  s.ads.fillRate = 0;
  Install(s);
  auto unit = std::make_shared<KDBannerUnit>("banner");
  InitAds({unit});
  ASSERT_TRUE(Until([&] { return unit->IsFailed(); }));
  Seconds(30);
  mgr->onAdFailedToLoad("banner", "again");  // a second failure while the timer runs
  // 30 + 44 = 74 seconds since the first failure. Had the second failure not restarted the wait, a
  // retry would have gone out at 45 and the count would already be 2; it is due at 30 + 45 = 75.
  Seconds(44);
  EXPECT_EQ(CountCalls("LoadAds(banner)"), 1) << "the wait started again at 30 s";
  Seconds(1);
  EXPECT_EQ(CountCalls("LoadAds(banner)"), 2);
  // A load that fills stops the retries.
  auto fill = Ads()->Settings();
  fill.fillRate = 1;
  Ads()->SetSettings(fill);
  Seconds(45);
  ASSERT_TRUE(Until([&] { return !unit->IsFailed(); }));
  const int loads = CountCalls("LoadAds(banner)");
  // Spans two retry periods of 45 seconds, so a timer left running would show up as further loads.
  Seconds(100);
  EXPECT_EQ(CountCalls("LoadAds(banner)"), loads);
}

TEST_F(AdsFixture, RemoveADSDestroysAllButTheRewardedUnitAlsoForLaterInit) {
  InitAds(FourUnits());
  ASSERT_TRUE(Until([&] { return mgr->AdsIsReady("rewardedvideo"); }));
  // The removal arrives as an event, not as a call on the manager, so this also checks that the
  // manager listens for it.
  KDEventManager::SP().ExecuteEvent(KDAdsManager::Remove_ADS);
  for (const char* id : {"banner", "rect", "interstitial"}) {
    EXPECT_EQ(CountCalls(std::string("Destory(") + id + ")"), 1) << id;
    EXPECT_EQ(mgr->ShowAds(id), KDAdsCode::Null) << id;
  }
  EXPECT_EQ(CountCalls("Destory(rewardedvideo)"), 0);
  EXPECT_EQ(mgr->ShowAds("rewardedvideo"), KDAdsCode::OK);

  // The manager remembers the removal across Init: of the four units passed in, only the rewarded
  // one is kept.
  mgr->Init(FourUnits(), AdsTest::kKey);
  EXPECT_EQ(mgr->UnitCount(), 1u);
  EXPECT_EQ(CountCalls("Create(banner)"), 0) << "the new plugin object saw only the rewarded unit";
}

TEST_F(AdsFixture, BannerShowsAtOnceAndAPositionedShowUsesTopLeftPixels) {
  InitAds(FourUnits());
  Ads()->ClearCalls();
  // For a banner None does not mean refused: the call list shows that the plugin was told to show
  // it.
  EXPECT_EQ(mgr->ShowAds("banner"), KDAdsCode::None);
  EXPECT_EQ(Ads()->Calls(), std::vector<std::string>{"ShowAds(banner)"}) << "no readiness asked";
  EXPECT_EQ(mgr->ShowAds("rect", {100.7f, 200.2f, 0}, nullptr), KDAdsCode::None);
  EXPECT_TRUE(Ads()->IsVisible("rect"));
  EXPECT_EQ(Ads()->Position("rect"), (std::pair<int, int>{100, 935})) << "1136 - 200.2, truncated";
  mgr->HideAds("rect");
  EXPECT_FALSE(Ads()->IsVisible("rect"));
}

// Through a camera a world point lands where the camera shows it, counted from the top-left:
// an orthographic camera of size 5 at the origin spreads 10 units over the 1136 pixels' height.
TEST(KDPluginSDKUtils, CustomBannerPositionThroughACamera) {
  VantoTest::TestApp t;  // 640 x 1136
  auto* go = Vanto::Stagebit::Create("Main Camera");
  go->GetTransform()->Position({0, 0, -10});
  auto* camera = go->AddComponent<Vanto::Camera>();
  camera->OrthographicSize(5);
  struct Case {
    Vanto::Vector3 in;
    KDIntPoint out;
  };
  // 1136 pixels over 10 units make 113.6 pixels per unit. One unit to the right gives 320 + 113.6
  // = 433.6, cut to 433, and 2.5 units down give 568 + 284 = 852.
  for (const Case& c : {Case{{0, 0, 0}, {320, 568}}, Case{{0, 5, 0}, {320, 0}}, Case{{0, -2.5f, 0}, {320, 852}},
                        Case{{1, 0, 0}, {433, 568}}})
    EXPECT_EQ(KDPluginSDKUtils::GetCustomBannerPosition(c.in, camera), c.out) << c.in.x << "," << c.in.y;
}

TEST(KDPluginSDKUtils, CustomBannerPositionWithoutCamera) {
  VantoTest::TestApp t;  // 640 x 1136
  struct Case {
    Vanto::Vector3 in;
    KDIntPoint out;
  };
  // Without a camera the input is already in pixels, counted from the bottom, so only y is turned
  // round: 1136 - 0.5 = 1135.5, cut to 1135. Fractions are dropped, not rounded, as 639.9 becoming
  // 639 shows.
  for (const Case& c : {Case{{0, 0, 0}, {0, 1136}}, Case{{639.9f, 1136, 0}, {639, 0}}, Case{{10.5f, 0.5f, 0}, {10, 1135}}})
    EXPECT_EQ(KDPluginSDKUtils::GetCustomBannerPosition(c.in, nullptr), c.out) << c.in.x << "," << c.in.y;
}
