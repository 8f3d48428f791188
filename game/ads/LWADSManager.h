// The game's view of advertising: four named placements behind an adapter. Every screen talks
// to this service, never to the framework's ad manager; before the launch sets the adapter
// (0.1 s after the first scene starts) shows do nothing and queries answer false or 0.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace Vanto {
class Camera;
}

namespace Game {

class IADSAdapter {
public:
  virtual ~IADSAdapter() = default;
  virtual void ShowBanner(const std::string& adsID) = 0;
  virtual void ShowBanner(const std::string& adsID, Vanto::Vector2 pos, const Vanto::Camera* camera) = 0;
  virtual void HideBanner(const std::string& adsID) = 0;
  virtual void ForceUpdatePosition(const std::string& adsID, int x, int y) = 0;
  virtual void PreLoadInterstitial() = 0;
  virtual void PreLoadRewardedVideo() = 0;
  // KDAdsCode values.
  virtual int ShowInterstitial() = 0;
  virtual int ShowRewardedVideo() = 0;
  virtual bool AdsIsPermission(const std::string& adsID) = 0;
  virtual bool AdsIsReady(const std::string& adsID) = 0;
};

class LWADSManager {
public:
  static inline const std::string RewardedVideoOver_ADS = "RewardedVideoOverADS";
  // The placement ids; the "-zh" rule of KDAdsToLWAdsAdpater::createKDAdsUnit changes them for
  // the rest of the run.
  static inline std::string BannerAdsID = "banner";
  static inline std::string RectAdsID = "rect";
  static inline std::string InterstitialAdsID = "interstitial";
  static inline std::string RewardedvideoAdsID = "rewardedvideo";

  static void Init(std::shared_ptr<IADSAdapter> adapter) { m_ADSAdapter = std::move(adapter); }
  static IADSAdapter* Adapter() { return m_ADSAdapter.get(); }
  // Back to no adapter and the plain ids, as at the start of a run (tests, a new app).
  static void Reset();

  static void ShowBanner(const std::string& adsID);
  static void ShowBanner(const std::string& adsID, Vanto::Vector2 pos, const Vanto::Camera* camera);
  static void HideBanner(const std::string& adsID);
  static void ForceUpdatePosition(const std::string& adsID, int x, int y);
  static void PreLoadInterstitial();
  static void PreLoadRewardedVideo();
  static int ShowInterstitial();
  static int ShowRewardedVideo();
  static bool AdsIsPermission(const std::string& adsID);
  static bool AdsIsReady(const std::string& adsID);

private:
  static inline std::shared_ptr<IADSAdapter> m_ADSAdapter;
};

}  // namespace Game
