// A small component for the sample scene: turns its object at a steady speed and logs one
// line every `m_LogEvery` frames, so a headless run shows that scenes load and frames run.
#pragma once

#include "engine/core/Component.h"

namespace Game {

class DemoRotator : public Vanto::Component {
public:
  float m_DegreesPerSecond = 90;
  int m_LogEvery = 60;

  void Update() override;
  void Fields(Vanto::FieldVisitor& v) override;

private:
  int frames_ = 0;
};

}  // namespace Game
