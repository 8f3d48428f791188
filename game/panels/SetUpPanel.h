// The in-level settings panel: the volume slider with its mute indicator, and the replay, home,
// help and answer buttons. A pop-up under the HUD.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/events/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "framework/ui/KDButtonScale.h"
#include "framework/ui/KDButtonToggle.h"
#include "framework/ui/KDUIBaseView.h"

namespace Game {

class SetUpPanel : public Kordo::KDUIBaseView {
public:
  void Show() override;
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Vanto::RectTransform> Box;
  // Only an indicator: "disabled" while the volume is 0.
  Vanto::Ref<Kordo::KDButtonToggle> SoundToggle;
  Vanto::Ref<Vanto::Slider> SoundSlider;
  Vanto::Ref<Kordo::KDButtonScale> ReplayBtn;
  Vanto::Ref<Kordo::KDButtonScale> HomeBtn;
  Vanto::Ref<Kordo::KDButtonScale> HelpBtn;
  Vanto::Ref<Kordo::KDButtonScale> AnswerBtn;
};

}  // namespace Game
