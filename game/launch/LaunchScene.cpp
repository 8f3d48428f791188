#include "game/launch/LaunchScene.h"

#include "engine/core/ComponentRegistry.h"
#include "framework/core/KDDirector.h"
#include "framework/ads/KDDialogManager.h"
#include "game/launch/LWNotice.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/Launch.h"

namespace Game {

static Vanto::RegisterComponent<LaunchScene> registerLaunchScene("LaunchScene");

void LaunchScene::Start() {
  // A launch that left nothing to play says why on screen (and in the device's dialog, a message
  // box on the desktop) and stays here instead of vanishing.
  if (const std::string& fatal = Launch::FatalFault(); !fatal.empty()) {
    LWNotice::Show(FaultTitle, fatal, false);
    Kordo::KDDialogManager::SP().ShowDialog(FaultTitle, fatal);
    return;
  }
  LWUserDataManager& data = LWUserDataManager::SP();
  if (data.IsFrist()) {
    data.IsFrist(false);
    Kordo::KDDirector::SP().LoadScene(FirstStartScene);
  } else {
    Kordo::KDDirector::SP().LoadScene(TitleScene);
  }
}

}  // namespace Game
