/*
 * Drives the panel on which a player unlocks the current level's tip and then its answer. Each
 * showing reads the level and its saved record again and sets both halves of the view from them,
 * while a reward callback first writes the record and then refreshes its own half. The answer
 * button belongs to both halves: updateTip decides whether it can be pressed and updateAnswer
 * whether it is visible, so neither gives its full state alone.
 */
#include "game/panels/TipPanelCtrl.h"

#include <map>

#include "engine/core/Language.h"
#include "engine/core/Stagebit.h"
#include "framework/ui/KDImageGray.h"
#include "framework/ui/KDUIEvent.h"
#include "game/ads/AdsUtils.h"
#include "game/launch/LWHelpUtils.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/UIConfig.h"
#include "game/panels/AnswerVo.h"
#include "game/panels/TipVo.h"

namespace Game {

namespace {

using Click = Vanto::Delegate<void()>;
using Handler = Kordo::KDEventHandler;

void Listen(const Vanto::Ref<Kordo::KDButtonScale>& btn, const Click& click) {
  if (Kordo::KDButtonScale* b = btn.Get()) b->onClick += click;
}

void SetActive(const Vanto::Ref<Kordo::KDButtonScale>& btn, bool on) {
  if (Kordo::KDButtonScale* b = btn.Get()) b->GetStagebit()->SetActive(on);
}

// A missing group and an empty one both count as no pages, so callers need not tell them apart.
bool HasAnswerPages(int answerID) {
  const auto* group = AnswerVoCfgMgr::SP().GetGroup(answerID);
  return group && !group->empty();
}

// The first argument carries the earned flag. An event without arguments counts as not earned, so
// it unlocks nothing.
bool Earned(const Kordo::KDEventArgs& args) { return !args.empty() && args[0].AsBool(); }

}  // namespace

std::string TipPanelCtrl::NoTipText() {
  static const std::map<std::string, std::string> texts = {
      {Vanto::Language::En, "There is no tip for this level yet."},
      {Vanto::Language::Jp, "このレベルにはまだヒントがありません。"},
      {Vanto::Language::Ko, "이 레벨에는 아직 힌트가 없습니다."},
      {Vanto::Language::ZhCn, "这一关暂时没有提示。"},
      {Vanto::Language::ZhHk, "這一關暫時沒有提示。"}};
  return *Vanto::Language::Pick(texts, LWHelpUtils::SystemLanguage());
}

void TipPanelCtrl::created() {
  TipPanel* view = View();
  Listen(view->getTipBtn, Click::From<&TipPanelCtrl::onClickGetTip>(this));
  Listen(view->getAnswerBtn, Click::From<&TipPanelCtrl::onClickGetAnswer>(this));
  Listen(view->showAnswerBtn, Click::From<&TipPanelCtrl::onShowAnswer>(this));
}

void TipPanelCtrl::showed() {
  TipPanel* view = View();
  const auto& level = LevelManager::SP().CurLevelVo();
  // Without a current level the record stays empty, so both flags below come out false and the
  // answer id is 0.
  const auto record = level ? LWUserDataManager::SP().GetLevelData(level->ID) : std::nullopt;
  updateTip(record && record->IsTip, level ? level->AnswerID : 0);
  updateAnswer(record && record->IsAnswer);
  PopIn(view->box.Get());
}

void TipPanelCtrl::updateTip(bool isTip, int answerID) {
  TipPanel* view = View();
  if (!view) return;
  // The level test keeps the placeholder id 0, passed by showed() when there is no level, from
  // being looked up.
  const auto tip = LevelManager::SP().CurLevelVo() ? TipVoCfgMgr::SP().GetConfig(answerID) : nullptr;
  // Without a tip there is nothing to unlock first: say so, and let the answer be had directly.
  const bool tipShown = isTip || !tip;
  if (Vanto::Text* txt = view->tipTxt.Get())
    if (tipShown) txt->SetText(tip ? tip->GetLang(LWHelpUtils::SystemLanguage()) : NoTipText());
  if (Vanto::Stagebit* box = view->tipBox.Get()) box->SetActive(tipShown);
  SetActive(view->getTipBtn, !tipShown);

  // The tip comes before the answer: with a tip still locked, tipShown is false and the button
  // stays locked even when pages exist.
  const bool usable = tipShown && HasAnswerPages(answerID);
  if (Kordo::KDButtonScale* btn = view->getAnswerBtn.Get()) {
    btn->interactable(usable);
    // The grey look is separate from interactable, so the two have to change together.
    for (Kordo::KDImageGray* gray : btn->GetStagebit()->GetComponentsInChildren<Kordo::KDImageGray>(true))
      gray->IsGray(!usable);
  }
}

void TipPanelCtrl::updateAnswer(bool isAnswer) {
  TipPanel* view = View();
  if (!view) return;
  // The two buttons swap: false shows the one that asks for a video, true the one that opens the
  // answer.
  SetActive(view->getAnswerBtn, !isAnswer);
  SetActive(view->showAnswerBtn, isAnswer);
  const auto& level = LevelManager::SP().CurLevelVo();
  // An unlocked answer whose pages are gone from the table has nothing to open.
  if (Kordo::KDButtonScale* btn = view->showAnswerBtn.Get()) btn->interactable(level && HasAnswerPages(level->AnswerID));
}

void TipPanelCtrl::onClickGetTip() { AdsUtils::SP().ShowRewardedVideo(Handler::From<&TipPanelCtrl::onTipHandle>(this)); }

void TipPanelCtrl::onClickGetAnswer() {
  AdsUtils::SP().ShowRewardedVideo(Handler::From<&TipPanelCtrl::onAnswerHandle>(this));
}

void TipPanelCtrl::onTipHandle(const std::string&, const Kordo::KDEventArgs& args) {
  // The level is read when the callback arrives, not at the click, and a reward that finds no
  // level is dropped.
  const auto& level = LevelManager::SP().CurLevelVo();
  if (!Earned(args) || !level) return;
  LWUserDataManager::SP().ChangeLevelDataTip(level->ID);
  updateTip(true, level->AnswerID);
}

void TipPanelCtrl::onAnswerHandle(const std::string&, const Kordo::KDEventArgs& args) {
  const auto& level = LevelManager::SP().CurLevelVo();
  if (!Earned(args) || !level) return;
  LWUserDataManager::SP().ChangeLevelDataAnswer(level->ID);
  updateAnswer(true);
  onShowAnswer();
}

void TipPanelCtrl::onShowAnswer() {
  auto& bus = Kordo::KDEventManager::SP();
  bus.ExecuteEvent(Kordo::KDUIEvent::UIShow, Kordo::KDEventArgs{LWUIConfig::AnswerPanel});
  // Not through CloseView: going on to the answer keeps the rectangle advertisement away.
  bus.ExecuteEvent(Kordo::KDUIEvent::UIHide, Kordo::KDEventArgs{LWUIConfig::TipPanel});
}

}  // namespace Game
