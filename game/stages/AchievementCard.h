// The card that slides in with a newly earned achievement's picture. It takes the pending
// record when it starts, so each achievement is shown by one card; a tap opens the
// achievements scene and closes the open panels.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Vanto {
class Image;
class PointerEventData;
class Stagebit;
}  // namespace Vanto

namespace Game {

class AchievementCard : public Vanto::Component {
public:
  static constexpr float SlideToX = -165;
  static constexpr float SlideSeconds = 0.5f;
  static constexpr float SlideDelay = 0.05f;

  void Start() override;
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Vanto::Image> m_Img;

private:
  void onClickImg(Vanto::Stagebit* go, Vanto::PointerEventData* e);
  static Vanto::Routine delayClose();
};

}  // namespace Game
