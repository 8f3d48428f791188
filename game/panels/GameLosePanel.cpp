// The lose panel's view: its fields as the template sets them.
#include "game/panels/GameLosePanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Sprite.h"

namespace Game {

static Vanto::RegisterComponent<GameLosePanel> registerGameLosePanel("GameLosePanel");

void GameLosePanel::Fields(Vanto::FieldVisitor& v) {
  v("HomeBtn", HomeBtn);
  v("ResetBtn", ResetBtn);
  v("TipBtn", TipBtn);
  v("AdsBox", AdsBox);
  v("TagImg", TagImg);
  v("DefaultSprite", DefaultSprite);
  v("audioClip", audioClip);
}

}  // namespace Game
