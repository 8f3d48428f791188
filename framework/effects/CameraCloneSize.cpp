/*
 * Does two one-time jobs at the start of scene objects: a camera takes on the main camera's
 * orthographic size, and an object switches itself off.
 */
#include "framework/effects/CameraCloneSize.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Stagebit.h"
#include "engine/render/Camera.h"
#include "framework/core/KDDirector.h"

namespace Kordo {
namespace {

Vanto::RegisterComponent<CameraCloneSize> registerCloneSize("CameraCloneSize");
Vanto::RegisterComponent<HideStagebitScript> registerHide("HideStagebitScript");

}  // namespace

void CameraCloneSize::Start() {
  auto* cam = GetComponent<Vanto::Camera>();
  // Without a director (tools, tests) the camera tagged "MainCamera" stands in.
  Vanto::Camera* main = KDDirector::HasSP() ? KDDirector::SP().MainCamera() : nullptr;
  // Also covers a director that has no main camera.
  if (!main) main = Vanto::Camera::Main();
  // Copied once, so later zoom changes are not followed.
  if (cam && main && main != cam) cam->OrthographicSize(main->OrthographicSize());
}

void HideStagebitScript::Start() { GetStagebit()->SetActive(false); }

}  // namespace Kordo
