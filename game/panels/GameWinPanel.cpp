// The win panel's view: its fields as the template sets them.
#include "game/panels/GameWinPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Sprite.h"

namespace Game {

static Vanto::RegisterComponent<GameWinPanel> registerGameWinPanel("GameWinPanel");

void GameWinPanel::Fields(Vanto::FieldVisitor& v) {
  v("HomeBtn", HomeBtn);
  v("NextBtn", NextBtn);
  v("ResetBtn", ResetBtn);
  v("AdsBox", AdsBox);
  v("TagImg", TagImg);
  v("DefaultSprite", DefaultSprite);
  v("audioClip", audioClip);
}

}  // namespace Game
