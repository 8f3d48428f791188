#include "framework/ads/KDDesktopPlugin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "framework/ads/KDPluginSDKMgr.h"
#include "tests/framework/ads/AdsTestSupport.h"

using namespace Kordo;
using AdsTest::AdsFixture;

TEST_F(AdsFixture, AnalyticsGoToAJsonLinesFileInTheDataDirectory) {
  KDPluginSDKMgr::InitAnalysis(R"({"appKey": "k1"})");
  ASSERT_NE(KDPluginSDKMgr::Analysis(), nullptr);
  InitAds({std::make_shared<KDRewardedvideoUnit>("rewardedvideo")});
  ASSERT_TRUE(Until([&] { return mgr->AdsIsReady("rewardedvideo"); }));
  ASSERT_EQ(mgr->ShowAds("rewardedvideo"), KDAdsCode::OK);
  ASSERT_TRUE(Until([&] { return CountCalls("LoadAds(rewardedvideo)") == 2; }));
  std::ifstream in(plugin->AnalyticsPath());
  ASSERT_TRUE(in) << plugin->AnalyticsPath();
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
  EXPECT_TRUE(t.app().QuitRequested());

  // A bridge without the plugin class: every entry point does nothing, the ads wrapper answers false.
  struct Empty : KDPluginBridge {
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
  EXPECT_EQ(mgr->ShowAds("rewardedvideo"), KDAdsCode::NoPermission);
  EXPECT_FALSE(mgr->AdsIsReady("rewardedvideo"));
  EXPECT_EQ(empty->calls, 0);
}

TEST_F(AdsFixture, TheShippedConfigurationsDecryptWithTheLaunchKey) {
  for (const char* name : {"KDADSCfg", "KDAnalyticsCfg", "KDOtherSDKCfg"}) {
    std::ifstream in(VantoTest::GameContentRoot() + "/" + name + ".bytes", std::ios::binary);
    ASSERT_TRUE(in) << name;
    KDBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto j = nlohmann::json::parse(KDEncrypt::DecryptToString(bytes, AdsTest::kKey), nullptr, false);
    EXPECT_TRUE(j.is_object()) << name;
  }
}
