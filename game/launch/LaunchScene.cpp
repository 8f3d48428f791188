#include "game/launch/LaunchScene.h"

#include "engine/core/ComponentRegistry.h"
#include "framework/core/KDDirector.h"
#include "game/launch/LWUserDataManager.h"

namespace Game {

static Vanto::RegisterComponent<LaunchScene> registerLaunchScene("LaunchScene");

void LaunchScene::Start() {
  LWUserDataManager& data = LWUserDataManager::SP();
  if (data.IsFrist()) {
    data.IsFrist(false);
    Kordo::KDDirector::SP().LoadScene(FirstStartScene);
  } else {
    Kordo::KDDirector::SP().LoadScene(TitleScene);
  }
}

}  // namespace Game
