// Two components that fit the UI to the play area before their first frame and again whenever
// the director adapts to a new screen (a resized window, fullscreen): KDCanvasMatch sets the
// canvas scaler beside it from the engine configuration and the director's screen adaptation;
// KDLayoutSafeArea makes its rectangle the part of its parent outside the screen's unsafe
// insets (a notch, a home bar, rounded corners) that reach into the play area.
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
  void OnEnable() override;
  void OnDisable() override;
  void Apply();
};

class KDLayoutSafeArea : public Vanto::Component {
public:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Apply();

private:
  Vanto::Ref<Vanto::RectTransform> m_RectTransform;
};

}  // namespace Kordo
