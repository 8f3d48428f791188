// The launch class of the sample content: starts the music. The game's own launch sequence
// replaces it in the engine configuration once it exists.
#pragma once

#include "framework/core/KDDirector.h"

namespace Game {

class DemoLaunch : public Kordo::KDLaunchApp {
public:
  void StartUp() override;
};

}  // namespace Game
