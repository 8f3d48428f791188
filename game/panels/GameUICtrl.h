// The HUD's controller. While the view exists it follows the bus: the stage transition tells it
// which stage buttons apply and when the box may show again, level scripts hide the box for
// their own reasons, the saved progress lights the tip button, touch bans lock the stage
// buttons, and the in-level pop-ups ask to be parented under the HUD. Its buttons only send
// events: "KDUIShow" for the tip and settings panels, "ChangeStage" for the level scene.
// `destoryed` and `m_VisbleTag` keep the spellings the rest of the game uses.
#pragma once

#include <string>

#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUICtrlTemplate.h"
#include "game/panels/GameUI.h"

namespace Game {

class GameUICtrl : public Kordo::KDUICtrlTemplate<GameUI> {
public:
  // The stage-button codes the transition sends.
  static constexpr int StageFirst = 0;
  static constexpr int StageMiddle = 1;
  static constexpr int StageLast = 2;
  static constexpr int StageNone = -1;

  explicit GameUICtrl(Kordo::KDUIVo vo) : KDUICtrlTemplate(std::move(vo)) {}

  // The reasons the stage box is hidden now, one LWHelpUtils mask bit each; 0: visible.
  int VisbleTag() const { return m_VisbleTag; }

protected:
  void created() override;
  void destoryed() override;

private:
  void onUpdateStageBtn(const std::string& tag, const Kordo::KDEventArgs& args);
  void onUpdateTipBtn(const std::string& tag, const Kordo::KDEventArgs& args);
  void onVisbleStageBtnBox(const std::string& tag, const Kordo::KDEventArgs& args);
  void onAddChild(const std::string& tag, const Kordo::KDEventArgs& args);
  void onGameTouchBan(const std::string& tag, const Kordo::KDEventArgs& args);

  void onClickPreStage();
  void onClickNextStage();
  void onClickTipBtn();
  void onClickMenuBtn();

  void updateTipBtn();
  void visbleStageBtnBox(bool visible, int mask);
  void changeStage(int step);

  int m_VisbleTag = 0;
};

}  // namespace Game
