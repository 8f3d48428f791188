// One ad placement: the unit id, the plugin it calls, and the load retry after a failure.
// Banners show at once; interstitials obey a minimum interval (or show by themselves);
// rewarded videos check permission and readiness and report whether they were watched.
#pragma once

#include <memory>
#include <string>

#include "framework/ads/KDPluginSDKMgr.h"

namespace Kordo {

enum class KDAdsCode { None = 0, Null = 1, NoPermission = 2, NoReady = 3, OK = 4, Error = 5 };

const char* KDAdsCodeName(KDAdsCode code);

class KDAdsUnit {
public:
  KDAdsUnit(std::string adsID, bool isRewardedVideoAds);
  virtual ~KDAdsUnit();
  KDAdsUnit(const KDAdsUnit&) = delete;
  KDAdsUnit& operator=(const KDAdsUnit&) = delete;

  virtual KDAdsCode ShowAds() { return KDAdsCode::None; }
  virtual void HideAds();
  virtual bool AdsIsReady();
  virtual void ForceUpdatePosition(int x, int y);
  virtual void Destory();
  virtual bool IsPermission();

  virtual void onAdLoaded();
  virtual void onAdFailedToLoad();
  virtual void onAdOpened() {}
  virtual void onAdClosed() {}
  virtual void onAdLeftApplication() {}
  virtual void onAdStarted() {}
  virtual void onAdRewarded(const std::string& /*type*/) {}
  virtual void onAdCompleted() {}

  void Create();
  void Load();
  void SetReLoadTime(float time) { m_ReLoadTime = time; }

  const std::shared_ptr<Kordo::KDADSPlugin>& KDADSPlugin() const { return m_KDADSPlugin; }
  void KDADSPlugin(std::shared_ptr<Kordo::KDADSPlugin> plugin) { m_KDADSPlugin = std::move(plugin); }
  bool IsRewardedVideoAds() const { return m_IsRewardedVideoAds; }
  const std::string& AdsID() const { return m_AdsID; }
  bool IsFailed() const { return m_IsFailed; }
  float ReLoadTime() const { return m_ReLoadTime; }

protected:
  std::string m_AdsID;
  bool m_IsRewardedVideoAds;
  std::shared_ptr<Kordo::KDADSPlugin> m_KDADSPlugin;
  float m_ReLoadTime = 45;
  bool m_IsFailed = false;

private:
  void _reLoad(float dt);
};

// Banner and rectangle placements.
class KDBannerUnit : public KDAdsUnit {
public:
  explicit KDBannerUnit(std::string adsID) : KDAdsUnit(std::move(adsID), false) {}
  // Shows at once, without asking for readiness.
  KDAdsCode ShowAds() override;
};

class KDInterstitialUnit : public KDAdsUnit {
public:
  explicit KDInterstitialUnit(std::string adsID) : KDAdsUnit(std::move(adsID), false) {}
  ~KDInterstitialUnit() override;

  // autoShow: show by itself whenever the interval is up; time: the interval in seconds
  // (0: no interval).
  void Init(bool autoShow, float time);
  KDAdsCode ShowAds() override;
  void onAdClosed() override { Load(); }

  bool TimeFullAuto() const { return m_TimeFullAuto; }
  float FullTime() const { return m_FullTime; }
  bool Timing() const { return m_Timing; }
  float CurTime() const { return m_CurTime; }
  bool TimeFull() const { return m_TimeFull; }

private:
  KDAdsCode _showInterstitial();
  void _interstitialTime(float dt);

  bool m_TimeFullAuto = false;
  float m_FullTime = 0;
  bool m_Timing = false;
  float m_CurTime = 0;
  bool m_TimeFull = false;
};

class KDRewardedvideoUnit : public KDAdsUnit {
public:
  explicit KDRewardedvideoUnit(std::string adsID) : KDAdsUnit(std::move(adsID), true) {}
  KDAdsCode ShowAds() override;
  // Fires "RewardedVideoOverADS" with whether the video was watched to the end.
  void onAdRewarded(const std::string& type) override;
  void onAdClosed() override { Load(); }
};

}  // namespace Kordo
