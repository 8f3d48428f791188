// The answer panel's controller: the pages of the current level's answer and the page buttons.
// The page shown is kept while the panel stays loaded, so reopening it returns to that page.
#pragma once

#include <optional>

#include "framework/ui/KDUICtrlTemplate.h"
#include "game/panels/AnswerPanel.h"
#include "game/panels/AnswerVo.h"

namespace Game {

class AnswerPanelCtrl : public Kordo::KDUICtrlTemplate<AnswerPanel> {
public:
  explicit AnswerPanelCtrl(Kordo::KDUIVo vo) : KDUICtrlTemplate(std::move(vo)) {}

  int Page() const { return m_page; }

protected:
  void created() override;
  void showed() override;
  void destoryed() override;

private:
  void updatePageBtn();
  void updateTip();
  void onClickNextBtn();
  void onClickPreBtn();

  int m_page = 0;
  std::optional<AnswerVoCfgMgr::Group> m_Lists;
};

}  // namespace Game
