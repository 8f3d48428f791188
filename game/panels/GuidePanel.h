// The guide: how to play, shown above the HUD at the first level start and from the settings
// panel's help button. Everything it shows lives in its template; its close button calls
// CloseView.
#pragma once

#include "framework/ui/KDUIBaseView.h"

namespace Game {

class GuidePanel : public Kordo::KDUIBaseView {};

}  // namespace Game
