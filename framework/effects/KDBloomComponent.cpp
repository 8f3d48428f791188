/*
 * Copies the camera's picture to the target unchanged, and offers intensity and threshold to the
 * field visitor by name; neither affects the copy.
 */
#include "framework/effects/KDBloomComponent.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/render/RenderSystem.h"

namespace Kordo {
namespace {

Vanto::RegisterComponent<KDBloomComponent> registerBloom("KDBloomComponent");

}  // namespace

void KDBloomComponent::OnRenderImage(Vanto::RenderTexture* src, Vanto::RenderTexture* dst) { Vanto::Graphics::Blit(src, dst); }

void KDBloomComponent::Fields(Vanto::FieldVisitor& v) {
  v("intensity", intensity);
  v("threshold", threshold);
}

}  // namespace Kordo
