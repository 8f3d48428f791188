// The persistent UI canvas that every top-level panel view lives under. It keeps the views in
// drawing order (ascending layer order) and restacks its children after each adoption, so a
// panel of higher order always covers one of lower order whatever order they were shown in.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/core/KDEngineConfig.h"

namespace Vanto {
class Camera;
class Canvas;
}  // namespace Vanto

namespace Kordo {

class KDUIBaseView;

class KDUICanvas : public Vanto::Component {
public:
  // Called once by the director: camera render mode, and the two canvas subscriptions.
  void init();

  Vanto::Canvas* Canvas();
  Vanto::Camera* Camera();
  // Written by the director on every change of the active scene.
  void Camera(Vanto::Camera* camera);
  // The sorting layer the canvas draws on; a name the sorting layers do not know falls back to
  // "Default" above everything. The engine configuration's layer unless set (tools, tests).
  static inline std::string SortingLayer = KDEngineConfig::KDUICanavsSortingLayer;

  // The adopted views, bottom first (views destroyed meanwhile are skipped).
  std::vector<KDUIBaseView*> Views() const;

private:
  void onAddCanvas(const std::string& tag, const std::vector<Vanto::Boxed>& args);
  void onRemoveCanvas(const std::string& tag, const std::vector<Vanto::Boxed>& args);

  std::vector<Vanto::Ref<KDUIBaseView>> m_Views;
  Vanto::Ref<Vanto::Canvas> m_Canvas;
};

}  // namespace Kordo
