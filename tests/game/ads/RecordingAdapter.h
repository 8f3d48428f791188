// Test support: an ad adapter of the game's ad service that records every call and answers
// queries as set.
#pragma once

#include <string>
#include <vector>

#include "game/ads/LWADSManager.h"

namespace GameTest {

// Calls are recorded in the order they arrive, as a short name followed by the arguments, so a
// test can compare the whole list at once.
struct RecordingAdapter : Game::IADSAdapter {
  std::vector<std::string> calls;
  // Both queries say yes unless a test changes these. The query is recorded whatever the answer.
  bool permission = true, ready = true;
  void ShowBanner(const std::string& id) override { calls.push_back("ShowBanner " + id); }
  // The position and camera are not recorded; only the different name tells this overload from the
  // plain one.
  void ShowBanner(const std::string& id, Vanto::Vector2, const Vanto::Camera*) override { calls.push_back("ShowBannerAt " + id); }
  void HideBanner(const std::string& id) override { calls.push_back("HideBanner " + id); }
  void ForceUpdatePosition(const std::string& id, int x, int y) override {
    calls.push_back("Force " + id + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void PreLoadInterstitial() override { calls.push_back("PreLoadInterstitial"); }
  void PreLoadRewardedVideo() override { calls.push_back("PreLoadRewardedVideo"); }
  int ShowInterstitial() override {
    calls.push_back("ShowInterstitial");
    // Any value but 0 would do: 0 is what the service returns without an adapter, so 4 proves that
    // the answer came from here.
    return 4;
  }
  int ShowRewardedVideo() override {
    calls.push_back("ShowRewardedVideo");
    return 4;
  }
  bool AdsIsPermission(const std::string& id) override {
    calls.push_back("Permission " + id);
    return permission;
  }
  bool AdsIsReady(const std::string& id) override {
    calls.push_back("Ready " + id);
    return ready;
  }
};

}  // namespace GameTest
