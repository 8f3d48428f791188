// The tip panel: a level's short tip, and the way on to its full answer. Both are locked until
// a rewarded video has been watched. It is a pop-up: it lives under the panel that hosts
// pop-ups (the HUD, or the lose panel after a lost level) and goes with it.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Image.h"  // the buttons' Ref<Image> needs the whole class
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/ui/KDButtonScale.h"
#include "framework/ui/KDUIBaseView.h"

namespace Vanto {
class Stagebit;
class Transform;
}  // namespace Vanto

namespace Game {

// A pop-up's show: activate under its host, or on the first show ask the host to adopt it.
void ShowInHost(Kordo::KDUIBaseView& view);
// Scales a panel's frame in from nothing with a slight overshoot.
void PopIn(Vanto::Transform* box);

class TipPanel : public Kordo::KDUIBaseView {
public:
  void Show() override;
  // Also tells the lose panel to put its rectangle advertisement back.
  void CloseView() override;
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Vanto::RectTransform> box;
  Vanto::Ref<Vanto::Stagebit> tipBox;
  Vanto::Ref<Vanto::Text> tipTxt;
  Vanto::Ref<Kordo::KDButtonScale> getTipBtn;
  Vanto::Ref<Kordo::KDButtonScale> getAnswerBtn;
  Vanto::Ref<Kordo::KDButtonScale> showAnswerBtn;
};

}  // namespace Game
