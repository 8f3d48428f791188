// The one adapter of the game's ad service: everything goes to the framework's ad manager, and
// it builds the game's four ad units.
#pragma once

#include <memory>
#include <vector>

#include "framework/ads/KDAdsUnit.h"
#include "game/ads/LWADSManager.h"

namespace Game {

class KDAdsToLWAdsAdpater : public IADSAdapter {
public:
  static constexpr float InterstitialInterval = 180;

  // The banner, rectangle, interstitial (no auto show, 180 s apart) and rewarded-video units.
  // With isZhAds on a device whose language key is "zh-cn" the placement ids get "-zh" for good.
  static std::vector<std::shared_ptr<Kordo::KDAdsUnit>> createKDAdsUnit(bool isZhAds);

  void ShowBanner(const std::string& adsID) override;
  void ShowBanner(const std::string& adsID, Vanto::Vector2 pos, const Vanto::Camera* camera) override;
  void HideBanner(const std::string& adsID) override;
  void ForceUpdatePosition(const std::string& adsID, int x, int y) override;
  // The units load by themselves.
  void PreLoadInterstitial() override {}
  void PreLoadRewardedVideo() override {}
  int ShowInterstitial() override;
  int ShowRewardedVideo() override;
  bool AdsIsPermission(const std::string& adsID) override;
  bool AdsIsReady(const std::string& adsID) override;
};

}  // namespace Game
