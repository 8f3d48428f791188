// The app's first scene: the introductory level on the very first start, the title otherwise.
#pragma once

#include "engine/core/Component.h"

namespace Game {

class LaunchScene : public Vanto::Component {
public:
  static constexpr const char* FirstStartScene = "Level0";
  static constexpr const char* TitleScene = "Welcome";

  void Start() override;
};

}  // namespace Game
