// The tip panel's controller. Unlocks go through a rewarded video and count only when it was
// watched to the end; they are saved in the level's record, which also lights the HUD's tip
// button. A level without a tip record shows a "no tip" line instead of an empty panel; a level
// without answer pages keeps the answer button locked.
#pragma once

#include <string>

#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUICtrlTemplate.h"
#include "game/panels/TipPanel.h"

namespace Game {

class TipPanelCtrl : public Kordo::KDUICtrlTemplate<TipPanel> {
public:
  explicit TipPanelCtrl(Kordo::KDUIVo vo) : KDUICtrlTemplate(std::move(vo)) {}

  // The line shown when the level has no tip, in the device language.
  static std::string NoTipText();

protected:
  void created() override;
  void showed() override;

private:
  void updateTip(bool isTip, int answerID);
  void updateAnswer(bool isAnswer);

  void onClickGetTip();
  void onClickGetAnswer();
  void onShowAnswer();
  void onTipHandle(const std::string& tag, const Kordo::KDEventArgs& args);
  void onAnswerHandle(const std::string& tag, const Kordo::KDEventArgs& args);
};

}  // namespace Game
