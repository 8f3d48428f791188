#include "framework/ads/KDDesktopPlugin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "framework/ads/KDADSListener.h"
#include "framework/ads/KDPluginSDKMgr.h"
#include "tests/framework/ads/AdsTestSupport.h"

using namespace Kordo;
using AdsTest::AdsFixture;

TEST_F(AdsFixture, AnalyticsGoToAJsonLinesFileInTheDataDirectory) {
  // Has to come before InitAds, since the file is expected to open with the "init" event, the one
  // line checked for the configuration.
  KDPluginSDKMgr::InitAnalysis(R"({"appKey": "k1"})");
  ASSERT_NE(KDPluginSDKMgr::Analysis(), nullptr);
  InitAds({std::make_shared<KDRewardedvideoUnit>("rewardedvideo")});
  ASSERT_TRUE(Until([&] { return mgr->AdsIsReady("rewardedvideo"); }));
  ASSERT_EQ(mgr->ShowAds("rewardedvideo"), KDAdsCode::OK);
  // The second load follows the close, so by now the lines up to "ad_closed" can be read.
  ASSERT_TRUE(Until([&] { return CountCalls("LoadAds(rewardedvideo)") == 2; }));
  std::ifstream in(plugin->AnalyticsPath());
  ASSERT_TRUE(in) << plugin->AnalyticsPath();
  // A search that may start only at position 0 is a prefix test: the result is 0 if the path
  // begins with the data directory and npos otherwise.
  EXPECT_EQ(plugin->AnalyticsPath().rfind(t.data().Str(), 0), 0u);
  std::vector<std::string> events;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    ASSERT_TRUE(j.contains("time"));
    events.push_back(j["event"].get<std::string>());
    if (events.size() == 1) {
      EXPECT_EQ(j["config"]["appKey"], "k1");
    }
  }
  // The reload after closing may already have added its own line.
  ASSERT_GE(events.size(), 5u);
  events.resize(5);
  EXPECT_EQ(events, (std::vector<std::string>{"init", "ad_loaded", "ad_show", "ad_rewarded", "ad_closed"}));
}

TEST_F(AdsFixture, ChannelNameExitAndTheMissingPlugin) {
  auto s = settings();
  s.channel = "taptap";
  Install(s);
  EXPECT_EQ(KDPluginSDKMgr::ChannelName(), "taptap");
  KDPluginSDKMgr::ExiteGame();
  // No frame is stepped in between: with these settings the exit asks nothing and requests the
  // quit within the call.
  EXPECT_TRUE(t.app().QuitRequested());

  // A bridge without the plugin class: every entry point does nothing, the ads wrapper answers false.
  struct Empty : KDPluginBridge {
    // Still 0 at the end of the test, which shows that a failed FindClass stops each entry point
    // before it tries a static call.
    int calls = 0;
    bool FindClass(const std::string&) override { return false; }
    KDPluginValue CallStatic(const std::string&, const std::string&, KDPluginType, const KDPluginArgs&) override {
      ++calls;
      return {};
    }
  };
  auto empty = std::make_shared<Empty>();
  KDPluginSDKMgr::SetBridge(empty);
  KDPluginSDKMgr::Init();
  EXPECT_EQ(KDPluginSDKMgr::ChannelName(), "");
  KDPluginSDKMgr::InitAnalysis("{}");
  EXPECT_EQ(KDPluginSDKMgr::Analysis(), nullptr);
  InitAds({std::make_shared<KDRewardedvideoUnit>("rewardedvideo")});
  // Permission is asked before readiness, so a wrapper that answers false to both gives
  // NoPermission, not NoReady.
  EXPECT_EQ(mgr->ShowAds("rewardedvideo"), KDAdsCode::NoPermission);
  EXPECT_FALSE(mgr->AdsIsReady("rewardedvideo"));
  EXPECT_EQ(empty->calls, 0);
}

TEST_F(AdsFixture, TheShippedConfigurationsDecryptWithTheLaunchKey) {
  for (const char* name : {"KDADSCfg", "KDAnalyticsCfg", "KDOtherSDKCfg"}) {
    std::ifstream in(VantoTest::GameContentRoot() + "/" + name + ".bytes", std::ios::binary);
    ASSERT_TRUE(in) << name;
    // Reads the raw bytes through stream buffer iterators, which skip no whitespace. The extra
    // parentheses around the first argument keep the line from being parsed as a function
    // declaration.
    KDBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions turned off, text that is not JSON gives a discarded value, so a failed
    // decryption fails the is_object check and names the file.
    const auto j = nlohmann::json::parse(KDEncrypt::DecryptToString(bytes, AdsTest::kKey), nullptr, false);
    EXPECT_TRUE(j.is_object()) << name;
  }
}

namespace {

// The message boxes shown, and the button the player picks (-1: the box is closed).
std::vector<std::vector<std::string>> g_exitBoxes;
int g_exitChoice = -1;
// Puts title, message and buttons into one flat list, so that a case can compare the whole box at
// once, and answers with the scripted button index.
int ExitBox(const std::string& title, const std::string& msg, const std::vector<std::string>& buttons, bool) {
  std::vector<std::string> box{title, msg};
  box.insert(box.end(), buttons.begin(), buttons.end());
  g_exitBoxes.push_back(box);
  return g_exitChoice;
}

}  // namespace

// Button 0 is the quit button; button 1 and a closed box both mean staying. A language without
// texts of its own, here French, gets the English ones.
TEST_F(AdsFixture, ExitAsksInTheDeviceLanguageAndOnlyTheQuitButtonQuits) {
  struct Case {
    const char* locale;
    int choice;
    bool quits;
    std::vector<std::string> box;
  } cases[] = {  // the one that quits comes last: a quit cannot be taken back
      {"en-US", 1, false, {"Quit", "Do you want to quit the game?", "Quit", "Stay"}},
      {"fr-FR", -1, false, {"Quit", "Do you want to quit the game?", "Quit", "Stay"}},
      {"ja-JP", 1, false, {"終了", "ゲームを終了しますか？", "終了する", "続ける"}},
      {"zh-Hant-HK", 0, true, {"退出", "要退出遊戲嗎？", "退出", "繼續遊戲"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    VantoTest::TestApp& app = t;
    app.platform().MutableDevice().language = c.locale;
    g_exitBoxes.clear();
    g_exitChoice = c.choice;
    auto s = settings();
    s.messageBox = &ExitBox;
    Install(s);
    KDPluginSDKMgr::ExiteGame();
    KDPluginSDKMgr::ExiteGame();  // pressed again before the box is up: still one question
    EXPECT_FALSE(app.app().QuitRequested()) << "nothing happens before the player answers";
    // The box comes up in a later frame and not inside ExiteGame, which is how two presses in a
    // row can end in a single question.
    app.Step();
    ASSERT_EQ(g_exitBoxes.size(), 1u);
    EXPECT_EQ(g_exitBoxes[0], c.box);
    app.Step();
    EXPECT_EQ(app.app().QuitRequested(), c.quits);
    if (!c.quits) {
      // Staying leaves the game as it was, and the next back press asks again.
      KDPluginSDKMgr::ExiteGame();
      app.Step();
      // A second box proves that the mark for a pending question is cleared once the player has
      // answered.
      EXPECT_EQ(g_exitBoxes.size(), 2u);
    }
  }
}

// The frame-clocked network: nothing runs until its seconds have passed, then in due order on
// the stepping thread, jobs that a job posts as due included; a threaded one runs on its worker.
TEST(KDSimWorker, SteppedJobsRunInDueOrderWhenTheirTimeHasPassed) {
  // Stepped mode: the clock moves only through Step. The steps below bring it to 0.1, 0.25 and 1.0
  // seconds.
  Kordo::KDSimWorker w(true);
  std::vector<std::string> ran;
  const auto caller = std::this_thread::get_id();
  w.Post(0.5, [&] { ran.push_back("half"); });
  w.Post(0.2, [&] {
    ran.push_back("fifth");
    w.Post(0, [&] { ran.push_back("posted by fifth"); });
  });
  w.Post(0.2, [&] { ran.push_back("fifth again"); });
  w.Post(1.0, [&] { EXPECT_EQ(std::this_thread::get_id(), caller); ran.push_back("one"); });
  w.Step(0.1);
  EXPECT_TRUE(ran.empty());
  w.Step(0.15);
  // At 0.25 both jobs of 0.2 are due and run in the order they were posted. The one posted from
  // inside the first queues behind them but still runs in this same step.
  EXPECT_EQ(ran, (std::vector<std::string>{"fifth", "fifth again", "posted by fifth"}));
  // One long step passes two due times, 0.5 and 1.0, and must still run the earlier job first
  // although both are overdue.
  w.Step(0.75);
  EXPECT_EQ(ran, (std::vector<std::string>{"fifth", "fifth again", "posted by fifth", "half", "one"}));

  Kordo::KDSimWorker threaded;
  std::promise<std::thread::id> where;
  threaded.Post(0, [&] { where.set_value(std::this_thread::get_id()); });
  // Blocks until the worker has run the job, so the thread id is there to compare without
  // sleeping.
  EXPECT_EQ(where.get_future().get(), threaded.Id());
  threaded.Step(10);  // a threaded worker ignores steps
}

// Found by fuzzing the configuration texts: a value of the wrong kind threw out of InitAds.
TEST(DesktopPluginConfig, SimulationValuesOfTheWrongKindKeepTheirDefaults) {
  VantoTest::TestApp t;
  auto listener = std::make_shared<KDADSListener>(nullptr);
  KDDesktopPlugin plugin(KDDesktopPluginSettings{});
  const KDDesktopAdSettings defaults;
  const std::string cls = KDPluginSDKMgr::PluginClass;
  struct Case {
    const char* simulation;
    int warnings;
  };
  // Each line spoils all five values, hence five warnings. In the second, 1e300 and -1e39 are
  // numbers but lie outside the range of a float, and 1 is not accepted in place of true.
  const Case cases[] = {
      {R"({"fillRate": "x", "loadLatency": [1], "showDuration": {}, "rewardType": 3, "permission": "yes"})", 5},
      {R"({"fillRate": null, "loadLatency": 1e300, "showDuration": -1e39, "rewardType": false, "permission": 1})", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.simulation);
    Vanto::Debug::ClearCaptured();
    // One bad value must neither throw nor stop the others from being read, so the ads object has
    // to exist afterwards.
    ASSERT_NO_THROW(plugin.CallStatic(cls, "InitAds", KDPluginType::Object,
                                      {std::string(R"({"simulation": )") + c.simulation + "}", 1.0f, listener}));
    ASSERT_NE(plugin.Ads(), nullptr);
    const KDDesktopAdSettings got = plugin.Ads()->Settings();
    EXPECT_EQ(got.fillRate, defaults.fillRate);
    EXPECT_EQ(got.loadLatency, defaults.loadLatency);
    EXPECT_EQ(got.showDuration, defaults.showDuration);
    EXPECT_EQ(got.rewardType, defaults.rewardType);
    EXPECT_EQ(got.permission, defaults.permission);
    int warnings = 0;
    for (const auto& e : Vanto::Debug::Captured())
      if (e.message.find("is not usable; its default applies") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, c.warnings);
  }
  // Values of the right kind still apply.
  plugin.CallStatic(cls, "InitAds", KDPluginType::Object,
                    {std::string(R"({"simulation": {"fillRate": 0.25, "loadLatency": 2, "rewardType": "", "permission": false}})"),
                     1.0f, listener});
  // Settings are copied out, so they are read again after the second InitAds. These values differ
  // from wrong-kind ones only in being usable, and no default may replace them.
  const KDDesktopAdSettings got = plugin.Ads()->Settings();
  EXPECT_EQ(got.fillRate, 0.25);
  EXPECT_EQ(got.loadLatency, 2.0f);
  EXPECT_EQ(got.rewardType, "");
  EXPECT_FALSE(got.permission);
}
