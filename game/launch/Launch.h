// The game's launch class: the director creates it by name and calls StartUp once, before the
// first scene, to set up every game service in a fixed order.
#pragma once

#include <functional>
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

  // The store channel's table resource: the fixed map of channel names, "Configs/ChannelDefualtCfg"
  // for any other name or none.
  static std::string ChannelTable(const std::string& channelName);
  // The table StartUp chose for the plugin's channel (empty before StartUp).
  static const std::string& ChosenChannelTable() { return chosenChannelTable_; }
  // Why the game cannot go on after the last StartUp (no level to play), empty when it can.
  // The first scene shows it instead of going on.
  static const std::string& FatalFault() { return fatal_; }

private:
  void _initChannel();
  void _initUI();
  void _initLatchway();
  void _initAnalytics();
  void _initOtherSDKCfg();
  void _initRes();
  void _initCfg();
  static Vanto::Routine delayInitADS();
  // Runs one step of the launch; a step that throws is logged and the launch goes on.
  static bool step(const char* what, const std::function<void()>& run);

  static inline std::string chosenChannelTable_;
  static inline std::string fatal_;
  static inline bool progressReady_ = false;
};

}  // namespace Game
