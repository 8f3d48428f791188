// The adapter from the game's ad service to the framework's ad manager.
#include "game/ads/KDAdsToLWAdsAdpater.h"

#include "framework/ads/KDAdsManager.h"
#include "game/launch/LWHelpUtils.h"

namespace Game {

// The ids are changed before the units are built from them. The show calls below read the same
// static strings, so they keep naming the units created here.
std::vector<std::shared_ptr<Kordo::KDAdsUnit>> KDAdsToLWAdsAdpater::createKDAdsUnit(bool isZhAds) {
  if (isZhAds && LWHelpUtils::SystemLanguage() == LWHelpUtils::LangZhCn) {
    for (std::string* id : {&LWADSManager::BannerAdsID, &LWADSManager::RectAdsID, &LWADSManager::InterstitialAdsID,
                            &LWADSManager::RewardedvideoAdsID})
      if (id->size() < 3 || id->compare(id->size() - 3, 3, "-zh") != 0) *id += "-zh";
  }
  // Built apart from the list because Init has to be called on it before it is handed over.
  auto interstitial = std::make_shared<Kordo::KDInterstitialUnit>(LWADSManager::InterstitialAdsID);
  interstitial->Init(false, InterstitialInterval);
  return {std::make_shared<Kordo::KDBannerUnit>(LWADSManager::BannerAdsID),
          std::make_shared<Kordo::KDBannerUnit>(LWADSManager::RectAdsID), interstitial,
          std::make_shared<Kordo::KDRewardedvideoUnit>(LWADSManager::RewardedvideoAdsID)};
}

void KDAdsToLWAdsAdpater::ShowBanner(const std::string& adsID) { Kordo::KDAdsManager::SP().ShowAds(adsID); }

void KDAdsToLWAdsAdpater::ShowBanner(const std::string& adsID, Vanto::Vector2 pos, const Vanto::Camera* camera) {
  // The manager takes a three-part position, so z is filled with 0.
  Kordo::KDAdsManager::SP().ShowAds(adsID, Vanto::Vector3{pos.x, pos.y, 0}, camera);
}

void KDAdsToLWAdsAdpater::HideBanner(const std::string& adsID) { Kordo::KDAdsManager::SP().HideAds(adsID); }

void KDAdsToLWAdsAdpater::ForceUpdatePosition(const std::string& adsID, int x, int y) {
  Kordo::KDAdsManager::SP().ForceUpdatePosition(adsID, x, y);
}

// The id is read at call time, so it includes a "-zh" added at launch. The manager's result code
// is cast to int because IADSAdapter declares its results that way.
int KDAdsToLWAdsAdpater::ShowInterstitial() {
  return int(Kordo::KDAdsManager::SP().ShowAds(LWADSManager::InterstitialAdsID));
}

int KDAdsToLWAdsAdpater::ShowRewardedVideo() {
  return int(Kordo::KDAdsManager::SP().ShowAds(LWADSManager::RewardedvideoAdsID));
}

// Permission and readiness are separate questions to the manager; AdsUtils asks both before it
// shows a video.
bool KDAdsToLWAdsAdpater::AdsIsPermission(const std::string& adsID) {
  return Kordo::KDAdsManager::SP().AdsIsPermission(adsID);
}

bool KDAdsToLWAdsAdpater::AdsIsReady(const std::string& adsID) { return Kordo::KDAdsManager::SP().AdsIsReady(adsID); }

}  // namespace Game
