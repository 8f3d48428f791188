// The framework's ad layer: one unit per placement keyed by its ad id, created and loaded
// through the ads plugin, with the plugin's callbacks (already on the main thread) routed to
// the unit of their id. "RemoveADS" takes every unit but the rewarded ones away.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "framework/ads/KDAdsUnit.h"
#include "framework/core/KDEventManager.h"

namespace Vanto {
class Camera;
}

namespace Kordo {

struct KDIntPoint {
  int x = 0, y = 0;
  friend bool operator==(const KDIntPoint&, const KDIntPoint&) = default;
};

class KDPluginSDKUtils {
public:
  // Screen pixels with the origin at the top left: the world point projected by the camera,
  // or, without one, taken as screen pixels (origin bottom left) already.
  static KDIntPoint GetCustomBannerPosition(Vanto::Vector3 worldPos, const Vanto::Camera* camera);
  KDPluginSDKUtils() = delete;
};

class KDAdsManager : public IKDADSListener {
public:
  static constexpr const char* Remove_ADS = "RemoveADS";
  static constexpr const char* RewardedVideoOver_ADS = "RewardedVideoOverADS";
  // The encrypted text resource handed to the plugin.
  static constexpr const char* ConfigResource = "KDADSCfg";

  // The process's manager, made on first use.
  static KDAdsManager& SP();

  // Subscribes to "RemoveADS" on the running app's bus (again at Init, if there was none yet).
  KDAdsManager();
  ~KDAdsManager() override;
  KDAdsManager(const KDAdsManager&) = delete;
  KDAdsManager& operator=(const KDAdsManager&) = delete;

  void Init(const std::vector<std::shared_ptr<KDAdsUnit>>& list, const std::string& key);
  // Where the key comes from, named when the configuration does not decrypt with it.
  void KeyOrigin(std::string origin) { m_KeyOrigin = std::move(origin); }

  KDAdsCode ShowAds(const std::string& adsID);
  KDAdsCode ShowAds(const std::string& adsID, Vanto::Vector3 pos, const Vanto::Camera* camera);
  void HideAds(const std::string& adsID);
  void ForceUpdatePosition(const std::string& adsID, int x, int y);
  bool AdsIsReady(const std::string& adsID);
  bool AdsIsPermission(const std::string& adsID);

  // Inspection.
  KDAdsUnit* Unit(const std::string& adsID) const;
  std::size_t UnitCount() const { return m_ADSUnits.size(); }
  bool RemoveAds() const { return m_removeAds; }
  const std::shared_ptr<Kordo::KDADSPlugin>& KDADSPlugin() const { return m_KDADSPlugin; }

  void onAdLoaded(const std::string& adsID) override;
  void onAdFailedToLoad(const std::string& adsID, const std::string& errorReason) override;
  void onAdStarted(const std::string& adsID) override;
  void onAdOpened(const std::string& adsID) override;
  void onAdClosed(const std::string& adsID) override;
  void onAdLeftApplication(const std::string& adsID) override;
  void onAdRewarded(const std::string& adsID, const std::string& type, float amount) override;
  void onAdCompleted(const std::string& adsID) override;

private:
  void subscribe();
  void _onRemoveADS(const std::string& tag, const KDEventArgs& args);

  std::shared_ptr<Kordo::KDADSPlugin> m_KDADSPlugin;
  std::shared_ptr<KDADSListener> m_Listener;
  std::unordered_map<std::string, std::shared_ptr<KDAdsUnit>> m_ADSUnits;
  bool m_removeAds = false;
  std::string m_Key;
  std::string m_KeyOrigin;
};

}  // namespace Kordo
