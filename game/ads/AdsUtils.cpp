// The rewarded-video flow.
#include "game/ads/AdsUtils.h"

#include "engine/core/App.h"
#include "framework/ads/KDDialogManager.h"
#include "game/ads/LWADSManager.h"
#include "game/launch/LWHelpUtils.h"

namespace Game {

void AdsUtils::init() {
  // A new app is a new run: its language may differ and the old bus is gone.
  const std::uint64_t run = Vanto::App::Current() ? Vanto::App::Current()->Serial() : 0;
  // m_IsInit is needed beside the serial: without an app run is 0, which equals the initial
  // initFor_, and the texts would never be chosen.
  if (m_IsInit && initFor_ == run) return;
  m_IsInit = true;
  initFor_ = run;
  subscribed_ = false;
  m_Handler = {};
  const bool zh = LWHelpUtils::SystemLanguage() == LWHelpUtils::LangZhCn;
  m_NoPermission = zh ? "没有权限，无法获得广告!" : "No Permission!";
  m_NoReady = zh ? "视频广告未填充!" : "No RewardedVideo!";
  m_CloseBtn = zh ? "关闭" : "close";
}

// Permission is asked before readiness, so a player without permission sees that text even if no
// video is loaded. Both refusals return before m_Handler is touched, so a caller already waiting
// keeps its place.
void AdsUtils::ShowRewardedVideo(const Kordo::KDEventHandler& handler) {
  init();
  if (!LWADSManager::AdsIsPermission(LWADSManager::RewardedvideoAdsID)) {
    Kordo::KDDialogManager::SP().ShowDialogClose("", m_NoPermission, m_CloseBtn);
    return;
  }
  if (!LWADSManager::AdsIsReady(LWADSManager::RewardedvideoAdsID)) {
    Kordo::KDDialogManager::SP().ShowDialogClose("", m_NoReady, m_CloseBtn);
    return;
  }
  m_Handler = handler;
  // Subscribing before the show means a result sent during the call is still heard; the flag keeps
  // a second request from subscribing twice.
  if (!subscribed_) {
    Kordo::KDEventManager::SP().AddEvent(LWADSManager::RewardedVideoOver_ADS,
                                         Kordo::KDEventHandler::From<&AdsUtils::onRewardedVideoOverADS>(this), this);
    subscribed_ = true;
  }
  LWADSManager::ShowRewardedVideo();
}

void AdsUtils::onRewardedVideoOverADS(const std::string& tag, const Kordo::KDEventArgs& args) {
  Kordo::KDEventManager::SP().RemoveEvent(LWADSManager::RewardedVideoOver_ADS, this);
  subscribed_ = false;
  if (!m_Handler) return;
  // The handler is copied out and the member cleared before the call, so a handler that requests
  // another video does not have its new registration wiped. An event without arguments counts as
  // not watched.
  Kordo::KDEventHandler handler = m_Handler;
  m_Handler = {};
  handler(tag, Kordo::KDEventArgs{args.empty() ? Vanto::Boxed(false) : args[0]});
}

}  // namespace Game
