// The achievement card.
#include "game/stages/AchievementCard.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDEventTriggerListener.h"
#include "framework/ui/KDUIEvent.h"
#include "game/launch/LWAtlasManager.h"
#include "game/stages/AchievementMgr.h"

namespace Game {

// Shows the achievement record waiting in AchievementMgr and slides its card into place. Start
// connects the tap first and then takes the record, which empties the manager's slot, so a card
// that starts with nothing pending keeps its place and its own picture. A tap asks the director
// for the achievements scene and leaves the closing of the panels to a routine that goes on at the
// end of the frame.
static Vanto::RegisterComponent<AchievementCard> registerAchievementCard("AchievementCard");

void AchievementCard::Fields(Vanto::FieldVisitor& v) { v("m_Img", m_Img); }

void AchievementCard::Start() {
  Vanto::Image* img = m_Img.Get();
  if (!img) {
    Vanto::Debug::LogWarning("AchievementCard: m_Img is not set");
    return;
  }
  img->RaycastTarget(true);
  Kordo::KDEventTriggerListener::Get(img->GetStagebit())->OnClick +=
      Kordo::VoidDelegate1::Handler::From<&AchievementCard::onClickImg>(this);

  auto vo = AchievementMgr::SP().GetAchievementVo();
  if (!vo) return;
  auto sprite = LWAtlasManager::SP().GetSprite(vo->Path);
  if (!sprite)
    Vanto::Debug::LogWarning("AchievementCard: no loaded atlas holds the picture \"" + vo->Path + "\" of achievement " +
                             std::to_string(vo->ID) + "; add it to SpriteAtlas/Achievement");
  // A picture that was not found does not stop the card: the override is set to null and the slide
  // still runs.
  img->OverrideSprite(std::move(sprite));
  Vanto::Tween::LocalMoveXTo(GetStagebit()->GetTransform(), SlideToX, SlideSeconds)
      .SetDelay(SlideDelay)
      .SetEase(Vanto::Ease::OutQuart);
}

void AchievementCard::onClickImg(Vanto::Stagebit*, Vanto::PointerEventData*) {
  Kordo::KDDirector& director = Kordo::KDDirector::SP();
  director.LoadScene("AchievementScene");
  // The routine is static and runs on the director, so it reads no member and does not need this
  // card to outlive the tap.
  director.StartRoutine(delayClose());
}

Vanto::Routine AchievementCard::delayClose() {
  co_await Vanto::WaitEndOfFrame{};
  Kordo::KDEventManager::SP().ExecuteEvent(Kordo::KDUIEvent::UIDestoryAll);
}

}  // namespace Game
