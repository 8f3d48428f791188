// The game's launch class: the director creates it by name and calls StartUp once, before the
// first scene, to set up every game service in a fixed order.
#pragma once

#include <string>

#include "engine/core/Routine.h"
#include "framework/core/KDDirector.h"
#include "game/launch/GameSettings.h"

namespace Game {

class Launch : public Kordo::KDLaunchApp {
public:
  // Decrypts the plugin's configuration texts and goes to the ad manager. StartUp takes it from
  // the game settings.
  static inline std::string Key = GameSettings::DefaultLaunchKey;

  void StartUp() override;

private:
  void _initUI();
  void _initLatchway();
  void _initAnalytics();
  void _initOtherSDKCfg();
  void _initRes();
  void _initCfg();
  static Vanto::Routine delayInitADS();
};

}  // namespace Game
