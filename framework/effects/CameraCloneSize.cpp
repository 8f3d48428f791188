#include "framework/effects/CameraCloneSize.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Stagebit.h"
#include "engine/render/Camera.h"

namespace Kordo {
namespace {

Vanto::RegisterComponent<CameraCloneSize> registerCloneSize("CameraCloneSize");
Vanto::RegisterComponent<HideStagebitScript> registerHide("HideStagebitScript");

}  // namespace

void CameraCloneSize::Start() {
  auto* cam = GetComponent<Vanto::Camera>();
  Vanto::Camera* main = Vanto::Camera::Main();
  if (cam && main && main != cam) cam->OrthographicSize(main->OrthographicSize());
}

void HideStagebitScript::Start() { GetStagebit()->SetActive(false); }

}  // namespace Kordo
