// Which stage select the game opens. The card book is the scene "StageScene"; the setting
// "stageScene" (environment LWGAME_STAGE_SCENE) names another, such as the number grid
// "StageGridScene".
#pragma once

#include <string>

namespace Game {

struct StageSelect {
  static constexpr const char* SceneKey = "stageScene";
  static constexpr const char* SceneEnv = "LWGAME_STAGE_SCENE";
  static constexpr const char* CardBookScene = "StageScene";
  static constexpr const char* NumberGridScene = "StageGridScene";

  static std::string SceneName();
  // Loads the stage select through the director.
  static void Load();
};

}  // namespace Game
