// The app's first scene: the introductory level on the very first start, the title otherwise;
// after a launch that left no level to play, a notice that says why.
#pragma once

#include "engine/core/Component.h"

namespace Game {

class LaunchScene : public Vanto::Component {
public:
  static constexpr const char* FirstStartScene = "Level0";
  static constexpr const char* TitleScene = "Welcome";
  static constexpr const char* FaultTitle = "The game cannot start";

  void Start() override;
};

}  // namespace Game
