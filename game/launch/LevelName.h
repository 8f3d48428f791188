// The component of the short "LevelName" scene shown before a level: the level's title in the
// device language (the title's LanguageText keyed by the level's ID) slides in, the title
// animation plays, and its last event opens the level.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/LanguageText.h"
#include "engine/ui/Text.h"

namespace Game {

class LevelName : public Vanto::Component {
public:
  static constexpr float SlideSeconds = 0.5f;

  LevelName();

  // Disabled in the scene; enabled once the slide has ended.
  Vanto::Ref<Vanto::Animator> m_Animator;
  Vanto::Ref<Vanto::Text> m_Text;
  // Beside m_Text, reading the level name table.
  Vanto::Ref<Vanto::LanguageText> m_Title;

  void Start() override;
  void Fields(Vanto::FieldVisitor& v) override;

  // Event at the end of the title animation.
  void animationOver();

private:
  void playBook();
};

}  // namespace Game
