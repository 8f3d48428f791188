// Two components that fit the UI to the screen once, before their first frame: KDCanvasMatch
// sets the canvas scaler beside it from the engine configuration and the director's screen
// adaptation; KDLayoutSafeArea shrinks its rectangle by the screen's unsafe insets (a notch,
// rounded corners) while leaving its position where it was.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Vanto {
class RectTransform;
}

namespace Kordo {

class KDCanvasMatch : public Vanto::Component {
public:
  void Start() override;
};

class KDLayoutSafeArea : public Vanto::Component {
public:
  void Start() override;

private:
  Vanto::Ref<Vanto::RectTransform> m_RectTransform;
};

}  // namespace Kordo
