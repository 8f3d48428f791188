// The HUD view: its fields as the template sets them.
#include "game/panels/GameUI.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/render/Sprite.h"

namespace Game {

static Vanto::RegisterComponent<GameUI> registerGameUI("GameUI");

void GameUI::Fields(Vanto::FieldVisitor& v) {
  v("TipBtn", TipBtn);
  v("MenuBtn", MenuBtn);
  v("StageBtnBox", StageBtnBox);
  v("PreStageBtn", PreStageBtn);
  v("NextStageBtn", NextStageBtn);
  v("TipLight", TipLight);
}

}  // namespace Game
