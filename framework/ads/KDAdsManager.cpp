/*
 * Decrypts the ad configuration, starts the ads plugin with it and keeps the ad units in a map by
 * id. Init has to succeed first: it sets the plugin on each unit, then creates, loads and
 * registers it. After that, calls from the game and callbacks from the plugin take the same route,
 * a lookup by id and a call on the unit found. An id that is not in the map gives Null, false or
 * no action. The remove-ads event drops the units that are not rewarded and sets a flag that later
 * Init calls obey.
 */
#include "framework/ads/KDAdsManager.h"

#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "framework/core/KDDirector.h"
#include "framework/core/Loom.h"
#include "framework/data/KDEncrypt.h"

namespace Kordo {

// The y axis is flipped and fractions are cut off: on a screen 1080 high, (200.7, 300) becomes
// (200, 780).
KDIntPoint KDPluginSDKUtils::GetCustomBannerPosition(Vanto::Vector3 worldPos, const Vanto::Camera* camera) {
  const Vanto::Vector3 screen = camera ? camera->WorldToScreenPoint(worldPos) : worldPos;
  return {int(screen.x), int(float(Vanto::Screen::Height()) - screen.y)};
}

KDAdsManager& KDAdsManager::SP() {
  // Held by a pointer that is never deleted, so no destructor runs for it at process exit.
  static KDAdsManager* const instance = new KDAdsManager();
  return *instance;
}

KDAdsManager::KDAdsManager() {
  m_ADSUnits.reserve(4);
  subscribe();
}

KDAdsManager::~KDAdsManager() {
  // The plugin may hold the proxy longer than the manager lives; once detached, the proxy no
  // longer leads here.
  if (m_Listener) m_Listener->Detach();
  if (KDEventManager::HasSP()) KDEventManager::SP().RemoveAllEvent(this);
}

void KDAdsManager::subscribe() {
  if (KDEventManager::HasSP())
    KDEventManager::SP().AddEvent(Remove_ADS, KDEventHandler::From<&KDAdsManager::_onRemoveADS>(this), this);
}

void KDAdsManager::Init(const std::vector<std::shared_ptr<KDAdsUnit>>& list, const std::string& key) {
  m_Key = key;
  subscribe();
  if (!Vanto::Resources::Exists<Vanto::TextAsset>(ConfigResource)) {
    Vanto::Debug::LogWarning(std::string("KDAdsManager: no ad configuration \"") + ConfigResource + "\"; ads are off");
    return;
  }
  std::string text;
  try {
    text = KDEncrypt::DecryptToString(Vanto::Resources::LoadText(ConfigResource)->Bytes(), m_Key);
  } catch (const std::exception& e) {
    // A wrong key or a damaged resource turns ads off instead of ending the launch.
    Vanto::Debug::LogError(std::string("KDAdsManager: the ad configuration \"") + ConfigResource + ".bytes\" does not decrypt with " +
                           (m_KeyOrigin.empty() ? std::string("the key given to Init") : m_KeyOrigin) + " (" + e.what() +
                           "); ads are off");
    // None of the list's units is registered, so showing one answers Null unless an earlier Init
    // added it.
    return;
  }
  const float uiScale = KDDirector::HasSP() ? KDDirector::SP().UIScale() : 1.0f;
  // On a second Init, calls still queued by the first proxy must not reach the new units.
  if (m_Listener) m_Listener->Detach();
  m_Listener = std::make_shared<KDADSListener>(this);
  // The plugin gets the inverse of the scale: 2 gives 0.5. A zero scale counts as 1, which avoids
  // a division by zero.
  m_KDADSPlugin = KDPluginSDKMgr::InitADS(text, uiScale != 0 ? 1.0f / uiScale : 1.0f, m_Listener);
  Loom::Initialize();
  for (const auto& unit : list) {
    if (!unit) continue;
    if (m_removeAds && !unit->IsRewardedVideoAds()) continue;
    // The plugin goes in first, since Create and Load do nothing without it.
    unit->KDADSPlugin(m_KDADSPlugin);
    unit->Create();
    unit->Load();
    m_ADSUnits[unit->AdsID()] = unit;
  }
}

KDAdsUnit* KDAdsManager::Unit(const std::string& adsID) const {
  auto it = m_ADSUnits.find(adsID);
  return it == m_ADSUnits.end() ? nullptr : it->second.get();
}

KDAdsCode KDAdsManager::ShowAds(const std::string& adsID) {
  KDAdsUnit* u = Unit(adsID);
  return u ? u->ShowAds() : KDAdsCode::Null;
}

KDAdsCode KDAdsManager::ShowAds(const std::string& adsID, Vanto::Vector3 pos, const Vanto::Camera* camera) {
  KDAdsUnit* u = Unit(adsID);
  if (!u) return KDAdsCode::Null;
  const KDIntPoint p = KDPluginSDKUtils::GetCustomBannerPosition(pos, camera);
  const KDAdsCode code = u->ShowAds();
  // Sent whatever ShowAds answered, so a unit that was not ready is moved as well.
  u->ForceUpdatePosition(p.x, p.y);
  return code;
}

void KDAdsManager::HideAds(const std::string& adsID) {
  if (KDAdsUnit* u = Unit(adsID)) u->HideAds();
}

void KDAdsManager::ForceUpdatePosition(const std::string& adsID, int x, int y) {
  if (KDAdsUnit* u = Unit(adsID)) u->ForceUpdatePosition(x, y);
}

bool KDAdsManager::AdsIsReady(const std::string& adsID) {
  KDAdsUnit* u = Unit(adsID);
  return u && u->AdsIsReady();
}

bool KDAdsManager::AdsIsPermission(const std::string& adsID) {
  KDAdsUnit* u = Unit(adsID);
  return u && u->IsPermission();
}

// A queued callback can arrive after its unit was removed; the lookup then finds nothing and the
// call is dropped.
void KDAdsManager::onAdLoaded(const std::string& adsID) {
  if (KDAdsUnit* u = Unit(adsID)) u->onAdLoaded();
}
void KDAdsManager::onAdFailedToLoad(const std::string& adsID, const std::string&) {
  if (KDAdsUnit* u = Unit(adsID)) u->onAdFailedToLoad();
}
void KDAdsManager::onAdStarted(const std::string& adsID) {
  if (KDAdsUnit* u = Unit(adsID)) u->onAdStarted();
}
void KDAdsManager::onAdOpened(const std::string& adsID) {
  if (KDAdsUnit* u = Unit(adsID)) u->onAdOpened();
}
void KDAdsManager::onAdClosed(const std::string& adsID) {
  if (KDAdsUnit* u = Unit(adsID)) u->onAdClosed();
}
void KDAdsManager::onAdLeftApplication(const std::string& adsID) {
  if (KDAdsUnit* u = Unit(adsID)) u->onAdLeftApplication();
}
void KDAdsManager::onAdRewarded(const std::string& adsID, const std::string& type, float) {
  if (KDAdsUnit* u = Unit(adsID)) u->onAdRewarded(type);
}
void KDAdsManager::onAdCompleted(const std::string& adsID) {
  if (KDAdsUnit* u = Unit(adsID)) u->onAdCompleted();
}

void KDAdsManager::_onRemoveADS(const std::string&, const KDEventArgs&) {
  m_removeAds = true;
  for (auto it = m_ADSUnits.begin(); it != m_ADSUnits.end();) {
    if (!it->second->IsRewardedVideoAds()) {
      it->second->Destory();
      // erase returns the next element, so the iterator is advanced by hand in the other branch
      // only.
      it = m_ADSUnits.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Kordo
