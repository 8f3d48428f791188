// The HUD that lies over every level scene: the tip and menu buttons, the box of the previous
// and next stage buttons, and the level number. The view only carries what the template wires
// up; GameUICtrl drives it.
#pragma once

#include <memory>

#include "engine/core/Object.h"
#include "engine/ui/Image.h"  // the buttons' Ref<Image> needs the whole class
#include "framework/ui/KDButtonScale.h"
#include "framework/ui/KDUIBaseView.h"

namespace Vanto {
class Sprite;
class Stagebit;
}  // namespace Vanto

namespace Game {

class GameUI : public Kordo::KDUIBaseView {
public:
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Kordo::KDButtonScale> TipBtn;
  Vanto::Ref<Kordo::KDButtonScale> MenuBtn;
  // Shown or hidden as a whole; holds the two stage buttons and no art of its own, so a level
  // of one stage shows nothing whatever the box's state.
  Vanto::Ref<Vanto::Stagebit> StageBtnBox;
  Vanto::Ref<Kordo::KDButtonScale> PreStageBtn;
  Vanto::Ref<Kordo::KDButtonScale> NextStageBtn;
  // The tip button's picture once a tip or answer of the level is unlocked.
  std::shared_ptr<Vanto::Sprite> TipLight;
};

}  // namespace Game
