#include "game/launch/LevelName.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/tween/Tween.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelVo.h"

namespace Game {

static Vanto::RegisterComponent<LevelName> registerLevelName("LevelName");

LevelName::LevelName() { RegisterMessage("animationOver", &LevelName::animationOver); }

void LevelName::Start() {
  const auto& level = LevelManager::SP().CurLevelVo();
  if (!level) {
    // Opened directly (tools, screenshots): the scene's own text stays.
    Vanto::Debug::LogWarning("LevelName: no level is being opened");
  } else {
    // A level without a title in the table shows its id.
    if (Vanto::Text* text = m_Text.Get()) text->SetText(level->ID);
    if (Vanto::LanguageText* title = m_Title.Get()) title->SetKey(level->ID);
    else Vanto::Debug::LogWarning("LevelName: no title text to key");
  }
  Vanto::Tween::LocalMoveXTo(GetTransform(), 0, SlideSeconds)
      .SetEase(Vanto::Ease::OutSine)
      .OnComplete(Vanto::Delegate<void()>::From<&LevelName::playBook>(this));
}

void LevelName::playBook() {
  if (Vanto::Animator* animator = m_Animator.Get()) {
    animator->Enabled(true);
  } else {
    // Without an animation nothing would ever open the level.
    Vanto::Debug::LogWarning("LevelName: no title animation; opening the level");
    animationOver();
  }
}

void LevelName::animationOver() { LevelManager::SP().LoadLevel(); }

void LevelName::Fields(Vanto::FieldVisitor& v) {
  v("m_Animator", m_Animator);
  v("m_Text", m_Text);
  v("m_Title", m_Title);
}

}  // namespace Game
