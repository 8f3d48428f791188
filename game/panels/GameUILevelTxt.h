// The level number on the HUD: the current level's place in the sequence, counted from 1.
// Without a level being played (the intro) the badge hides itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace Game {

class GameUILevelTxt : public Vanto::Component {
public:
  void Start() override;
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Vanto::Text> m_LevelText;
};

}  // namespace Game
