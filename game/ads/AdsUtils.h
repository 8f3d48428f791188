// The rewarded-video flow of the tip and answer buttons: checks that a video may and can be
// shown, tells the player in a native dialog when not, and hands the result of a watched video
// back to the one caller waiting for it (a later call replaces the waiting caller).
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/KDEventManager.h"
#include "framework/core/KDSingleton.h"

namespace Game {

class AdsUtils : public Kordo::KDSingleton<AdsUtils> {
public:
  // handler(tag, {watchedToTheEnd}) once the video is over; never called when no video shows.
  void ShowRewardedVideo(const Kordo::KDEventHandler& handler);

  const std::string& NoPermissionText() const { return m_NoPermission; }
  const std::string& NoReadyText() const { return m_NoReady; }
  const std::string& CloseText() const { return m_CloseBtn; }
  bool Waiting() const { return bool(m_Handler); }

private:
  friend class Kordo::KDSingleton<AdsUtils>;
  AdsUtils() = default;
  // Chooses the texts from the device language, once a run.
  void init();
  void onRewardedVideoOverADS(const std::string& tag, const Kordo::KDEventArgs& args);

  bool m_IsInit = false;
  std::uint64_t initFor_ = 0;  // the app (run) the texts were chosen for
  std::string m_NoPermission;
  std::string m_NoReady;
  std::string m_CloseBtn;
  Kordo::KDEventHandler m_Handler;
  bool subscribed_ = false;
};

}  // namespace Game
