/*
 * Turns the pages of the current level's answer. Showing the panel fetches the pages by the
 * level's AnswerID, and a click moves m_page; both then run updatePageBtn followed by updateTip.
 * That order matters because the first normally brings m_page back into range before the second
 * reads it.
 */
#include "game/panels/AnswerPanelCtrl.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"
#include "engine/render/Sprite.h"
#include "game/launch/LWHelpUtils.h"
#include "game/launch/LevelManager.h"
#include "game/panels/TipPanel.h"

namespace Game {

namespace {

using Click = Vanto::Delegate<void()>;

void Listen(const Vanto::Ref<Kordo::KDButtonScale>& btn, const Click& click) {
  // A button missing from the template is skipped.
  if (Kordo::KDButtonScale* b = btn.Get()) b->onClick += click;
}

void SetActive(const Vanto::Ref<Kordo::KDButtonScale>& btn, bool on) {
  if (Kordo::KDButtonScale* b = btn.Get()) b->GetStagebit()->SetActive(on);
}

}  // namespace

void AnswerPanelCtrl::created() {
  m_page = 0;
  AnswerPanel* view = View();
  Listen(view->NextBtn, Click::From<&AnswerPanelCtrl::onClickNextBtn>(this));
  Listen(view->PreBtn, Click::From<&AnswerPanelCtrl::onClickPreBtn>(this));
}

void AnswerPanelCtrl::showed() {
  const auto& level = LevelManager::SP().CurLevelVo();
  const auto* group = level ? AnswerVoCfgMgr::SP().GetGroup(level->AnswerID) : nullptr;
  // The group is copied into m_Lists; with no current level or no group for its answer, m_Lists is
  // empty and both page buttons are hidden.
  m_Lists = group ? std::optional(*group) : std::nullopt;
  updatePageBtn();
  updateTip();
  PopIn(View()->Box.Get());
}

void AnswerPanelCtrl::destoryed() { m_Lists.reset(); }

void AnswerPanelCtrl::updatePageBtn() {
  AnswerPanel* view = View();
  if (!view) return;
  const int n = m_Lists ? int(m_Lists->size()) : 0;
  bool pre = false, next = false;
  // m_page is left as it is here, even if it is past the end, so updateTip limits the index
  // itself.
  if (n < 2) {
    // One page (or none): nothing to turn.
  } else if (m_page <= 0) {
    m_page = 0;
    next = true;
  } else if (m_page < n - 1) {
    pre = next = true;
  } else {
    // Also reached from beyond the end: with 3 pages, an m_page of 4 becomes 2 and only the
    // previous button stays.
    m_page = n - 1;
    pre = true;
  }
  SetActive(view->NextBtn, next);
  SetActive(view->PreBtn, pre);
}

void AnswerPanelCtrl::updateTip() {
  AnswerPanel* view = View();
  if (!view) return;
  if (!m_Lists || m_Lists->empty()) {
    Vanto::Debug::LogWarning("AnswerPanel: the current level has no answer pages in " + std::string(AnswerVo::TableName));
    return;
  }
  // A panel left on a later page of a longer answer opens the new answer on its last page.
  const std::size_t page = std::min(std::size_t(std::max(m_page, 0)), m_Lists->size() - 1);
  // With m_page 3 and a single page, the index is min(3, 0) = 0.
  const AnswerVo& vo = *(*m_Lists)[page];
  if (Vanto::Image* img = view->TipImg.Get()) {
    std::shared_ptr<Vanto::Sprite> sprite;
    if (Vanto::Resources::Exists<Vanto::Sprite>(vo.TipImg)) sprite = Vanto::Resources::Load<Vanto::Sprite>(vo.TipImg);
    else Vanto::Debug::LogWarning("AnswerPanel: no picture \"" + vo.TipImg + "\" for answer " + std::to_string(vo.LevelID));
    // Set even when no picture was found, so the previous page's picture does not stay beside the
    // new text.
    img->SetSprite(sprite);
  }
  if (Vanto::Text* txt = view->TipText.Get()) txt->SetText(vo.GetLang(LWHelpUtils::SystemLanguage()));
}

void AnswerPanelCtrl::onClickNextBtn() {
  ++m_page;
  updatePageBtn();
  updateTip();
}

void AnswerPanelCtrl::onClickPreBtn() {
  --m_page;
  updatePageBtn();
  updateTip();
}

}  // namespace Game
