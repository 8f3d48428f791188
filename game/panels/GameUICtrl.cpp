// The HUD controller: its bus subscriptions, its buttons and the stage box's hiding reasons.
#include "game/panels/GameUICtrl.h"

#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/KDUIEvent.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWHelpUtils.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/UIConfig.h"

namespace Game {

namespace {

using Handler = Kordo::KDEventHandler;
using Click = Vanto::Delegate<void()>;

// True when the event carries at least n arguments; a short one is the sender's fault.
bool HasArgs(const std::string& tag, const Kordo::KDEventArgs& args, std::size_t n) {
  // Handlers call this before indexing args, so a short event is logged and changes nothing.
  if (args.size() >= n) return true;
  Vanto::Debug::LogWarning("GameUI: \"" + tag + "\" needs " + std::to_string(n) + " argument(s), got " +
                           std::to_string(args.size()) + "; ignored");
  return false;
}

void SetActive(const Vanto::Ref<Kordo::KDButtonScale>& btn, bool on) {
  if (Kordo::KDButtonScale* b = btn.Get()) b->GetStagebit()->SetActive(on);
}

// Acts on the button component alone, while SetActive() switches the whole stagebit.
void SetEnabled(const Vanto::Ref<Kordo::KDButtonScale>& btn, bool on) {
  if (Kordo::KDButtonScale* b = btn.Get()) b->Enabled(on);
}

void Listen(const Vanto::Ref<Kordo::KDButtonScale>& btn, const Click& click) {
  if (Kordo::KDButtonScale* b = btn.Get()) b->onClick += click;
}

}  // namespace

void GameUICtrl::created() {
  // No reason to hide is carried over from an earlier view.
  m_VisbleTag = 0;
  auto& bus = Kordo::KDEventManager::SP();
  bus.AddEvent(LWEvent::LWUI_GameUI_UpdateStageBtn, Handler::From<&GameUICtrl::onUpdateStageBtn>(this), this);
  bus.AddEvent(LWEvent::LWUI_GameUI_UpdateTipBtn, Handler::From<&GameUICtrl::onUpdateTipBtn>(this), this);
  bus.AddEvent(LWEvent::LWUI_GameUI_VisbleStageBtnBox, Handler::From<&GameUICtrl::onVisbleStageBtnBox>(this), this);
  bus.AddEvent(LWEvent::LWUI_GameUI_AddChild, Handler::From<&GameUICtrl::onAddChild>(this), this);
  bus.AddEvent(LWEvent::GameTouchBan, Handler::From<&GameUICtrl::onGameTouchBan>(this), this);

  GameUI* view = View();
  // Shared through a static, and null if the HUD's root is not a RectTransform. destoryed() clears
  // it, otherwise it would point at a transform that is gone.
  LWHelpUtils::ItemDragLayer = dynamic_cast<Vanto::RectTransform*>(view->GetStagebit()->GetTransform());
  Listen(view->PreStageBtn, Click::From<&GameUICtrl::onClickPreStage>(this));
  Listen(view->NextStageBtn, Click::From<&GameUICtrl::onClickNextStage>(this));
  Listen(view->TipBtn, Click::From<&GameUICtrl::onClickTipBtn>(this));
  Listen(view->MenuBtn, Click::From<&GameUICtrl::onClickMenuBtn>(this));
  // An unlock that happened before the HUD subscribed sent it no event, so the saved record is
  // looked up once now.
  updateTipBtn();
}

void GameUICtrl::destoryed() {
  LWHelpUtils::ItemDragLayer = nullptr;
  Kordo::KDEventManager::SP().RemoveAllEvent(this);
}

// Both buttons are set on every accepted event, so nothing lingers from the previous stage: code 0
// leaves only next, a following 1 shows both, and 2 then leaves only previous.
void GameUICtrl::onUpdateStageBtn(const std::string& tag, const Kordo::KDEventArgs& args) {
  if (!HasArgs(tag, args, 1)) return;
  GameUI* view = View();
  if (!view) return;
  bool pre = false, next = false;
  switch (args[0].AsInt()) {
    case StageFirst: next = true; break;
    case StageMiddle: pre = next = true; break;
    case StageLast: pre = true; break;
    default: break;  // one stage only (StageNone) or a code nobody knows: no switching
  }
  SetActive(view->PreStageBtn, pre);
  SetActive(view->NextStageBtn, next);
}

void GameUICtrl::onUpdateTipBtn(const std::string&, const Kordo::KDEventArgs&) { updateTipBtn(); }

// Runs at creation and on each update event. Without a level, a saved record, or an unlocked tip
// or answer, the picture stays as it is.
void GameUICtrl::updateTipBtn() {
  GameUI* view = View();
  const auto& level = LevelManager::SP().CurLevelVo();
  if (!view || !level) return;
  const auto record = LWUserDataManager::SP().GetLevelData(level->ID);
  if (!record || !(record->IsAnswer || record->IsTip)) return;
  Kordo::KDButtonScale* btn = view->TipBtn.Get();
  // The picture never goes back: a fresh HUD starts from the template's one.
  if (Vanto::Image* image = btn ? btn->GetComponent<Vanto::Image>() : nullptr) image->SetSprite(view->TipLight);
}

void GameUICtrl::onVisbleStageBtnBox(const std::string& tag, const Kordo::KDEventArgs& args) {
  if (!HasArgs(tag, args, 2)) return;
  visbleStageBtnBox(args[0].AsBool(), args[1].AsInt());
}

// Each hiding reason owns a bit, and the box shows only when none is left. With masks 1 and 2:
// hide 1 gives 1, hide 2 gives 3, show 1 leaves 2 and the box stays hidden, show 2 gives 0 and it
// appears. Repeating a hide changes nothing, so one show undoes it.
void GameUICtrl::visbleStageBtnBox(bool visible, int mask) {
  if (visible) m_VisbleTag &= ~mask;
  else m_VisbleTag |= mask;
  GameUI* view = View();
  if (Vanto::Stagebit* box = view ? view->StageBtnBox.Get() : nullptr) box->SetActive(m_VisbleTag == 0);
}

void GameUICtrl::onAddChild(const std::string& tag, const Kordo::KDEventArgs& args) {
  if (!HasArgs(tag, args, 1)) return;
  GameUI* view = View();
  auto* child = args[0].AsObject<Kordo::KDUIBaseView>();
  if (!view || !child) {
    Vanto::Debug::LogWarning(std::string("GameUI: \"") + tag + "\" carries no panel view; send the view itself");
    return;
  }
  // With a parent set, ShowInHost() only activates the pop-up on later shows.
  child->GetStagebit()->GetTransform()->SetParent(view->GetStagebit()->GetTransform(), false);
}

void GameUICtrl::onGameTouchBan(const std::string& tag, const Kordo::KDEventArgs& args) {
  if (!HasArgs(tag, args, 1)) return;
  GameUI* view = View();
  if (!view) return;
  // Despite the event's name, true means touch is allowed and false locks the buttons.
  const bool allowed = args[0].AsBool();
  SetEnabled(view->NextStageBtn, allowed);
  SetEnabled(view->PreStageBtn, allowed);
}

void GameUICtrl::changeStage(int step) {
  // Hidden before the event goes out: a handler that clears this bit while handling it would
  // otherwise be overridden by a late hide. The box stays away until someone sends visible with
  // the same mask.
  visbleStageBtnBox(false, LWHelpUtils::StageVisbleBox_Switch_Mask);
  Kordo::KDEventManager::SP().ExecuteEvent(LWEvent::ChangeStage, Kordo::KDEventArgs{step});
}

void GameUICtrl::onClickPreStage() { changeStage(-1); }
void GameUICtrl::onClickNextStage() { changeStage(+1); }

// The HUD only asks for the panel; the pop-up comes back through onAddChild() to be parented on
// its first show.
void GameUICtrl::onClickTipBtn() {
  Kordo::KDEventManager::SP().ExecuteEvent(Kordo::KDUIEvent::UIShow, Kordo::KDEventArgs{LWUIConfig::TipPanel});
}

void GameUICtrl::onClickMenuBtn() {
  Kordo::KDEventManager::SP().ExecuteEvent(Kordo::KDUIEvent::UIShow, Kordo::KDEventArgs{LWUIConfig::SetUpPanel});
}

}  // namespace Game
