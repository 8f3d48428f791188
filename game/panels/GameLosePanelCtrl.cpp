// The lose panel's controller: its buttons, the pop-ups it hosts and the rectangle
// advertisement around the tip panel.
#include "game/panels/GameLosePanelCtrl.h"

#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "framework/core/KDDirector.h"
#include "framework/ui/KDEventTriggerListener.h"
#include "framework/ui/KDUIEvent.h"
#include "game/ads/LWADSManager.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LevelManager.h"
#include "game/launch/UIConfig.h"
#include "game/panels/GameWinPanelCtrl.h"

namespace Game {

namespace {

using Handler = Kordo::KDEventHandler;
using Click = Vanto::Delegate<void()>;

// A button the template left unset is skipped, so a layout without it still works.
void Listen(const Vanto::Ref<Kordo::KDButtonScale>& btn, const Click& click) {
  if (Kordo::KDButtonScale* b = btn.Get()) b->onClick += click;
}

}  // namespace

// Both bus handlers are registered with this controller as owner, so destoryed() can drop them in
// one call. The view must exist by now: its fields are read without a test.
void GameLosePanelCtrl::created() {
  m_closing = false;
  auto& bus = Kordo::KDEventManager::SP();
  bus.AddEvent(LWEvent::LWUI_GameUI_AddChild, Handler::From<&GameLosePanelCtrl::onAddChild>(this), this);
  bus.AddEvent(LWEvent::ShowRectADS, Handler::From<&GameLosePanelCtrl::onShowRectADS>(this), this);

  GameLosePanel* view = View();
  Listen(view->HomeBtn, Click::From<&GameLosePanelCtrl::onClickHome>(this));
  Listen(view->ResetBtn, Click::From<&GameLosePanelCtrl::onClickReset>(this));
  if (Vanto::Button* tip = view->TipBtn.Get()) {
    tip->onClick += Click::From<&GameLosePanelCtrl::onClickTip>(this);
  }
}

void GameLosePanelCtrl::showed() {
  KDUICtrlTemplate::showed();
  GameLosePanel* view = View();
  GameEndPanel::ShowPicture(view->TagImg.Get(), UserData(), view->DefaultSprite);
  GameEndPanel::SwapBannerForRect();
  GameEndPanel::PlayOnce(view->audioClip);
  // Cleared once used: a level picture left here would show again on a later show that brings
  // none, instead of DefaultSprite.
  UserData(Vanto::Boxed());
}

void GameLosePanelCtrl::destoryed() {
  // The advertisement is not part of the view, so it has to be taken down explicitly.
  LWADSManager::HideBanner(LWADSManager::RectAdsID);
  Kordo::KDEventManager::SP().RemoveAllEvent(this);
  m_closing = false;
}

void GameLosePanelCtrl::onAddChild(const std::string& tag, const Kordo::KDEventArgs& args) {
  GameLosePanel* view = View();
  // Tested before indexing: an event with no arguments becomes a null child and ends in the
  // warning below.
  auto* child = args.empty() ? nullptr : args[0].AsObject<Kordo::KDUIBaseView>();
  if (!view || !child) {
    Vanto::Debug::LogWarning("GameLosePanel: \"" + tag + "\" carries no panel view; send the view itself");
    return;
  }
  // The parent set here is what ShowInHost() looks for on later shows, to activate the pop-up
  // instead of sending it again.
  child->GetStagebit()->GetTransform()->SetParent(view->GetStagebit()->GetTransform(), false);
}

void GameLosePanelCtrl::onShowRectADS(const std::string&, const Kordo::KDEventArgs&) {
  // A tip panel closing after a way on was picked must not bring the rectangle back.
  if (m_closing) return;
  LWADSManager::ShowBanner(LWADSManager::RectAdsID);
}

// The first press turns m_closing from false to true and the caller proceeds; a second press gets
// false and does nothing.
bool GameLosePanelCtrl::pick() {
  if (m_closing) return false;
  m_closing = true;
  return true;
}

void GameLosePanelCtrl::onClickHome() {
  if (!pick()) return;
  LevelManager::SP().BackLevelScene();
  delayClose();
}

void GameLosePanelCtrl::onClickReset() {
  if (!pick()) return;
  LevelManager::SP().ResetLevel();
  delayClose();
}

void GameLosePanelCtrl::onClickTip() {
  // Tests the flag without setting it, since opening the tip leaves the panel in use.
  if (m_closing) return;
  LWADSManager::HideBanner(LWADSManager::RectAdsID);
  Kordo::KDEventManager::SP().ExecuteEvent(Kordo::KDUIEvent::UIShow, Kordo::KDEventArgs{LWUIConfig::TipPanel});
}

// Destruction waits for the end of the frame so that the click handler that led here can return
// first.
void GameLosePanelCtrl::delayClose() {
  Kordo::KDDirector::SP().StartRoutine(GameEndPanel::DestroyAtEndOfFrame(m_uivo.UIID));
}

}  // namespace Game
