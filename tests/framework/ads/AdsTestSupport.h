// A headless app with its own bus and scheduler (ticked by the test, so game time is exact),
// the desktop plugin installed as the bridge, and the ad configuration written encrypted.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/ads/KDAdsManager.h"
#include "framework/ads/KDDesktopPlugin.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDSchedule.h"
#include "framework/data/KDEncrypt.h"
#include "tests/support/TestApp.h"

namespace AdsTest {

inline const std::string kKey = "marvendaq4617";

inline std::string Encrypted(const std::string& plain, const std::string& key = kKey) {
  Kordo::KDBytes b = Kordo::KDEncrypt::Encrypt(plain, key);
  return std::string(b.begin(), b.end());
}

class AdsFixture : public testing::Test {
protected:
  VantoTest::TestApp t;
  std::shared_ptr<Kordo::KDDesktopPlugin> plugin;
  std::unique_ptr<Kordo::KDAdsManager> mgr;

  Kordo::KDDesktopPluginSettings settings() {
    Kordo::KDDesktopPluginSettings s;
    s.ads.loadLatency = 0;
    s.ads.showDuration = 0.05f;
    s.ads.seed = 7;
    s.ads.frameClock = true;  // answers at set frames, whatever the machine's load
    return s;
  }

  void SetUp() override {
    Kordo::KDEventManager::ReplaceSP(std::make_unique<Kordo::KDEventManager>());
    Kordo::KDSchedule::ReplaceSP(std::make_unique<Kordo::KDSchedule>());
    t.content().Write("KDADSCfg.bytes", Encrypted(R"({"units": {"banner": "banner", "rect": "banner",
      "interstitial": "interstitial", "rewardedvideo": "rewardedvideo"}})"));
    Install(settings());
  }
  void TearDown() override {
    mgr.reset();
    Kordo::KDPluginSDKMgr::SetBridge(nullptr);
  }

  void Install(const Kordo::KDDesktopPluginSettings& s) {
    plugin = std::make_shared<Kordo::KDDesktopPlugin>(s);
    Kordo::KDPluginSDKMgr::SetBridge(plugin);
    Kordo::KDPluginSDKMgr::Init();
  }
  void InitAds(std::vector<std::shared_ptr<Kordo::KDAdsUnit>> units, const std::string& key = kKey) {
    mgr = std::make_unique<Kordo::KDAdsManager>();
    mgr->Init(units, key);
  }
  std::shared_ptr<Kordo::KDDesktopAds> Ads() { return plugin->Ads(); }
  int CountCalls(const std::string& call) {
    int n = 0;
    for (auto& c : Ads()->Calls()) n += c == call;
    return n;
  }

  // One frame (Loom runs queued callbacks) and one scheduler pass of dt seconds.
  void Frame(float dt = 0) {
    t.Step();
    Kordo::KDSchedule::SP().Tick(dt);
  }
  // Frames until pred holds; the simulated network answers by the frames' game time.
  template <class P>
  bool Until(P pred, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      Frame();
    }
    return pred();
  }
  // Advances the scheduler by whole seconds, delivering callbacks after each second.
  void Seconds(int n) {
    for (int i = 0; i < n; ++i) Frame(1.0f);
  }
};

// Listens to "RewardedVideoOverADS".
struct RewardProbe {
  std::vector<bool> got;
  void on(const std::string&, const Kordo::KDEventArgs& a) { got.push_back(a.at(0).AsBool()); }
  void Listen() {
    Kordo::KDEventManager::SP().AddEvent(Kordo::KDAdsManager::RewardedVideoOver_ADS,
                                         Kordo::KDEventHandler::From<&RewardProbe::on>(this), this);
  }
};

}  // namespace AdsTest
