// The HUD's level number.
#include "game/panels/GameUILevelTxt.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "game/launch/LevelManager.h"

namespace Game {

static Vanto::RegisterComponent<GameUILevelTxt> registerLevelTxt("GameUILevelTxt");

void GameUILevelTxt::Fields(Vanto::FieldVisitor& v) { v("m_LevelText", m_LevelText); }

void GameUILevelTxt::Start() {
  const auto& level = LevelManager::SP().CurLevelVo();
  Vanto::Text* text = m_LevelText.Get();
  // A scene opened directly (tools, screenshots) has no current level: the template's text stays.
  if (!level || !text) return;
  // The table counts from 0, the player from 1.
  text->SetText(std::to_string(level->Order + 1));
}

}  // namespace Game
