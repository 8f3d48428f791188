// The game's ad service: forwarding to the adapter, with the answers of a service without one.
#include "game/ads/LWADSManager.h"

namespace Game {

// The ids are restored along with the adapter because they are static: a "-zh" suffix from one run
// would otherwise carry over into the next. Releasing the pointer destroys the adapter unless
// someone else shares it.
void LWADSManager::Reset() {
  m_ADSAdapter.reset();
  BannerAdsID = "banner";
  RectAdsID = "rect";
  InterstitialAdsID = "interstitial";
  RewardedvideoAdsID = "rewardedvideo";
}

// Without an adapter the request is dropped, not queued, so a banner asked for too early has to be
// asked for again.
void LWADSManager::ShowBanner(const std::string& adsID) {
  if (m_ADSAdapter) m_ADSAdapter->ShowBanner(adsID);
}
void LWADSManager::ShowBanner(const std::string& adsID, Vanto::Vector2 pos, const Vanto::Camera* camera) {
  if (m_ADSAdapter) m_ADSAdapter->ShowBanner(adsID, pos, camera);
}
void LWADSManager::HideBanner(const std::string& adsID) {
  if (m_ADSAdapter) m_ADSAdapter->HideBanner(adsID);
}
void LWADSManager::ForceUpdatePosition(const std::string& adsID, int x, int y) {
  if (m_ADSAdapter) m_ADSAdapter->ForceUpdatePosition(adsID, x, y);
}
void LWADSManager::PreLoadInterstitial() {
  if (m_ADSAdapter) m_ADSAdapter->PreLoadInterstitial();
}
void LWADSManager::PreLoadRewardedVideo() {
  if (m_ADSAdapter) m_ADSAdapter->PreLoadRewardedVideo();
}
// A 0 may also stand for a missing adapter; Adapter() tells whether one is set.
int LWADSManager::ShowInterstitial() { return m_ADSAdapter ? m_ADSAdapter->ShowInterstitial() : 0; }
int LWADSManager::ShowRewardedVideo() { return m_ADSAdapter ? m_ADSAdapter->ShowRewardedVideo() : 0; }
// With no adapter this is false, so AdsUtils shows its no-permission text and never gets to the
// readiness question.
bool LWADSManager::AdsIsPermission(const std::string& adsID) {
  return m_ADSAdapter ? m_ADSAdapter->AdsIsPermission(adsID) : false;
}
bool LWADSManager::AdsIsReady(const std::string& adsID) { return m_ADSAdapter ? m_ADSAdapter->AdsIsReady(adsID) : false; }

}  // namespace Game
