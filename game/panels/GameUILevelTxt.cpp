// The HUD's level number.
#include "game/panels/GameUILevelTxt.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "game/launch/LevelManager.h"

namespace Game {

static Vanto::RegisterComponent<GameUILevelTxt> registerLevelTxt("GameUILevelTxt");

void GameUILevelTxt::Fields(Vanto::FieldVisitor& v) { v("m_LevelText", m_LevelText); }

void GameUILevelTxt::Start() {
  const auto level = LevelManager::SP().PlayingLevelVo();
  // The intro, or a scene opened directly, is no level of the sequence: a number would be
  // another level's, so the badge goes.
  if (!level) {
    GetStagebit()->SetActive(false);
    return;
  }
  // The table counts from 0, the player from 1.
  if (Vanto::Text* text = m_LevelText.Get()) text->SetText(std::to_string(level->Order + 1));
}

}  // namespace Game
