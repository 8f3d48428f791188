// The stage select's scene name and its load.
#include "game/stages/StageSelect.h"

#include "framework/core/KDDirector.h"
#include "game/launch/GameSettings.h"

namespace Game {

std::string StageSelect::SceneName() { return GameSettings::Read(SceneKey, SceneEnv, CardBookScene); }

void StageSelect::Load() { Kordo::KDDirector::SP().LoadScene(SceneName()); }

}  // namespace Game
