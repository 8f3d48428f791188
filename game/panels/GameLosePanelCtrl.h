// The lose panel's controller. Like the win panel it shows the picture, swaps the banner for
// the rectangle advertisement, plays its sound and closes at the end of the frame of a press.
// Its tip button opens the tip panel, which attaches itself here ("LWUI_GameUI_AddChild"):
// the HUD is gone by then. The rectangle is hidden while the tip panel is up and comes back
// when it closes ("ShowRectADS"). `destoryed`, `delayClose` and `onShowRectADS` keep the
// spellings the rest of the game uses.
#pragma once

#include <string>

#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUICtrlTemplate.h"
#include "game/panels/GameLosePanel.h"

namespace Vanto {
class PointerEventData;
class Stagebit;
}  // namespace Vanto

namespace Game {

class GameLosePanelCtrl : public Kordo::KDUICtrlTemplate<GameLosePanel> {
public:
  explicit GameLosePanelCtrl(Kordo::KDUIVo vo) : KDUICtrlTemplate(std::move(vo)) {}

  bool Closing() const { return m_closing; }

protected:
  void created() override;
  void showed() override;
  void destoryed() override;

private:
  void onAddChild(const std::string& tag, const Kordo::KDEventArgs& args);
  void onShowRectADS(const std::string& tag, const Kordo::KDEventArgs& args);

  void onClickHome();
  void onClickReset();
  void onClickTip();
  bool pick();
  void delayClose();

  bool m_closing = false;
};

}  // namespace Game
