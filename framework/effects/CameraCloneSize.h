// Small helpers for scene objects: CameraCloneSize gives the camera on its object the main
// camera's zoom; HideStagebitScript deactivates its object before the first frame.
#pragma once

#include "engine/core/Component.h"

namespace Kordo {

class CameraCloneSize : public Vanto::Component {
public:
  void Start() override;
};

class HideStagebitScript : public Vanto::Component {
public:
  void Start() override;
};

}  // namespace Kordo
