// The guide's controller: the generic one, the guide has no logic of its own.
#pragma once

#include "framework/ui/KDUICtrlTemplate.h"
#include "game/panels/GuidePanel.h"

namespace Game {

class GuidePanelCtrl : public Kordo::KDUICtrlTemplate<GuidePanel> {
public:
  explicit GuidePanelCtrl(Kordo::KDUIVo vo) : KDUICtrlTemplate(std::move(vo)) {}
};

}  // namespace Game
