/*
 * Holds the tip view and the two helpers pop-ups share: one finds a pop-up its host, the other
 * animates its frame.
 */
#include "game/panels/TipPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "framework/core/KDEventManager.h"
#include "game/launch/LWEvent.h"

namespace Game {

static Vanto::RegisterComponent<TipPanel> registerTipPanel("TipPanel");

void ShowInHost(Kordo::KDUIBaseView& view) {
  Vanto::Stagebit* go = view.GetStagebit();
  // A parent means a host has adopted it already, so activating is enough.
  if (go->GetTransform()->Parent()) {
    go->SetActive(true);
    return;
  }
  Kordo::KDEventManager::SP().ExecuteEvent(LWEvent::LWUI_GameUI_AddChild, Kordo::KDEventArgs{Vanto::Boxed(&view)});
}

void PopIn(Vanto::Transform* box) {
  if (!box) return;
  // A tween still running from a quick reopening would fight the new one over the scale.
  Vanto::Tween::KillTweensOf(box);
  box->LocalScale({0, 0, 0});
  Vanto::Tween::ScaleTo(box, 1.0f, 0.3f).SetEase(Vanto::Ease::OutBack);
}

void TipPanel::Show() { ShowInHost(*this); }

void TipPanel::CloseView() {
  // Sent under the HUD as well, whose controller does not subscribe to it.
  Kordo::KDEventManager::SP().ExecuteEvent(LWEvent::ShowRectADS);
  KDUIBaseView::CloseView();
}

void TipPanel::Fields(Vanto::FieldVisitor& v) {
  v("box", box);
  v("tipBox", tipBox);
  v("tipTxt", tipTxt);
  v("getTipBtn", getTipBtn);
  v("getAnswerBtn", getAnswerBtn);
  v("showAnswerBtn", showAnswerBtn);
}

}  // namespace Game
