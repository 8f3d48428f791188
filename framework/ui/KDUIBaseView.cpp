/*
 * Shows and hides a panel's object and passes the rest on as events: a view without a parent asks
 * the canvas to adopt it, and closing only sends the panel id.
 */
#include "framework/ui/KDUIBaseView.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUIBaseCtrl.h"
#include "framework/ui/KDUIEvent.h"

namespace Kordo {

static Vanto::RegisterComponent<KDUIBaseView> registerView("KDUIBaseView");

KDUIBaseView::KDUIBaseView() { RegisterMessage("CloseView", &KDUIBaseView::CloseView); }

void KDUIBaseView::Init(KDUIBaseCtrl* ctrl, const KDUIVo& vo) {
  m_ctrl = ctrl;
  m_uiID = vo.UIID;
  m_Oder = vo.Order;
}

void KDUIBaseView::Show() {
  Vanto::Stagebit* go = GetStagebit();
  // An adopted view has the canvas as its parent, so a later show of it only activates the object.
  if (go->GetTransform()->Parent()) {
    go->SetActive(true);
    return;
  }
  KDEventManager::SP().ExecuteEvent(KDUIEvent::UIAddCanvas, KDEventArgs{Vanto::Boxed(this)});
}

void KDUIBaseView::Hide() { GetStagebit()->SetActive(false); }

void KDUIBaseView::CloseView() { KDEventManager::SP().ExecuteEvent(KDUIEvent::UIHide, KDEventArgs{m_uiID}); }

// The CompareView check keeps a view that its controller has already replaced from unloading the
// new one.
void KDUIBaseView::OnDestroy() {
  // A controller that destroyed us has already cut the back-reference, so this runs once.
  if (KDUIBaseCtrl* ctrl = m_ctrl; ctrl && ctrl->CompareView(this)) ctrl->DestoryUI();
  m_ctrl = nullptr;
}

}  // namespace Kordo
