/*
 * Passes the calls for one ad id to the plugin and adds the timing around them. A failed load sets
 * a flag and starts a timer that loads again; a successful load clears both. Interstitials count
 * their interval in a scheduler callback, which either permits the next ShowAds or shows the ad
 * itself. Without a plugin the base calls do nothing or answer false, and the interstitial and
 * rewarded checks rely on that.
 */
#include "framework/ads/KDAdsUnit.h"

#include "framework/ads/KDAdsManager.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDSchedule.h"

namespace Kordo {

const char* KDAdsCodeName(KDAdsCode code) {
  switch (code) {
    case KDAdsCode::None: return "None";
    case KDAdsCode::Null: return "Null";
    case KDAdsCode::NoPermission: return "NoPermission";
    case KDAdsCode::NoReady: return "NoReady";
    case KDAdsCode::OK: return "OK";
    case KDAdsCode::Error: return "Error";
  }
  return "?";
}

KDAdsUnit::KDAdsUnit(std::string adsID, bool isRewardedVideoAds)
    : m_AdsID(std::move(adsID)), m_IsRewardedVideoAds(isRewardedVideoAds) {}

KDAdsUnit::~KDAdsUnit() {
  // The scheduler belongs to the running app and may already be gone at process exit.
  if (KDSchedule::HasSP()) KDSchedule::SP().RemoveAllSchedule(this);
}

void KDAdsUnit::Create() {
  if (m_KDADSPlugin) m_KDADSPlugin->Create(m_AdsID);
}
void KDAdsUnit::Load() {
  if (m_KDADSPlugin) m_KDADSPlugin->LoadAds(m_AdsID);
}
void KDAdsUnit::HideAds() {
  if (m_KDADSPlugin) m_KDADSPlugin->HideAds(m_AdsID);
}
bool KDAdsUnit::AdsIsReady() { return m_KDADSPlugin && m_KDADSPlugin->AdsIsReady(m_AdsID); }
void KDAdsUnit::ForceUpdatePosition(int x, int y) {
  if (m_KDADSPlugin) m_KDADSPlugin->ForceUpdatePosition(m_AdsID, x, y);
}
void KDAdsUnit::Destory() {
  if (m_KDADSPlugin) m_KDADSPlugin->Destory(m_AdsID);
}
bool KDAdsUnit::IsPermission() { return m_KDADSPlugin && m_KDADSPlugin->IsPermission(m_AdsID); }

void KDAdsUnit::onAdLoaded() {
  m_IsFailed = false;
  // An ad is there now, so a retry still waiting from an earlier failure would only request
  // another.
  KDSchedule::SP().RemoveSchedule(KDLoopHandler::From<&KDAdsUnit::_reLoad>(this), this);
}

void KDAdsUnit::onAdFailedToLoad() {
  m_IsFailed = true;
  // Adding the same (unit, handler) timer again restarts its count from zero.
  KDSchedule::SP().AddScheduleTimer(KDLoopHandler::From<&KDAdsUnit::_reLoad>(this), this, m_ReLoadTime);
}

void KDAdsUnit::_reLoad(float) { Load(); }

KDAdsCode KDBannerUnit::ShowAds() {
  if (m_KDADSPlugin) m_KDADSPlugin->ShowAds(m_AdsID);
  return KDAdsCode::None;
}

KDInterstitialUnit::~KDInterstitialUnit() = default;

void KDInterstitialUnit::Init(bool autoShow, float time) {
  m_TimeFullAuto = autoShow;
  m_FullTime = time;
  if (time > 0) {
    m_Timing = true;
    KDSchedule::SP().AddScheduleEntry(KDLoopHandler::From<&KDInterstitialUnit::_interstitialTime>(this), this);
  }
}

KDAdsCode KDInterstitialUnit::_showInterstitial() {
  if (!AdsIsReady()) return KDAdsCode::NoReady;
  // AdsIsReady is false without a plugin, so the pointer is set here.
  m_KDADSPlugin->ShowAds(m_AdsID);
  return KDAdsCode::OK;
}

// With an interval of 30, calls in the first 30 seconds answer None. After that one may show: OK
// restarts the wait, while NoReady leaves m_TimeFull set, so the next call can try again.
KDAdsCode KDInterstitialUnit::ShowAds() {
  if (m_TimeFullAuto) return KDAdsCode::None;
  if (!(m_FullTime > 0)) return _showInterstitial();
  if (!m_TimeFull) return KDAdsCode::None;
  const KDAdsCode code = _showInterstitial();
  if (code == KDAdsCode::OK) {
    m_TimeFull = false;
    m_Timing = true;
  }
  return code;
}

void KDInterstitialUnit::_interstitialTime(float dt) {
  if (!m_Timing) return;
  m_CurTime += dt;
  if (m_CurTime < m_FullTime) return;
  if (!m_TimeFullAuto) {
    m_TimeFull = true;
    m_Timing = false;
    m_CurTime = 0;
    return;
  }
  // After a failed load, wait until onAdLoaded clears the flag instead of asking on every tick.
  if (m_IsFailed) return;
  // If the ad is not ready, m_CurTime stays above the interval and the next tick tries again.
  if (_showInterstitial() == KDAdsCode::OK) m_CurTime = 0;
}

KDAdsCode KDRewardedvideoUnit::ShowAds() {
  if (!IsPermission()) return KDAdsCode::NoPermission;
  if (!AdsIsReady()) return KDAdsCode::NoReady;
  // IsPermission and AdsIsReady are both false without a plugin, so the pointer needs no check of
  // its own.
  m_KDADSPlugin->ShowAds(m_AdsID);
  return KDAdsCode::OK;
}

void KDRewardedvideoUnit::onAdRewarded(const std::string& type) {
  KDEventManager::SP().ExecuteEvent(KDAdsManager::RewardedVideoOver_ADS, {Vanto::Boxed(type == "complete")});
}

}  // namespace Kordo
