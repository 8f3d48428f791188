/*
 * Greys an image by switching a shader keyword on its material, and writes the keyword again
 * whenever the flag or the material changes, so the two stay in step.
 */
#include "framework/ui/KDImageGray.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "framework/ui/KDButtonScale.h"

namespace Kordo {

static Vanto::RegisterComponent<KDImageGray> registerImageGray("KDImageGray");

void KDImageGray::Fields(Vanto::FieldVisitor& v) {
  v("m_IsGray", m_IsGray);
  v("m_image", m_image);
}

void KDImageGray::Awake() {
  // An image already set through Fields keeps its own material; m_Material then stays null, and
  // applyGray does nothing, until GetModifiedMaterial supplies one.
  if (m_image) return;
  m_image = GetComponent<Vanto::Image>();
  Vanto::Image* img = m_image.Get();
  if (!img) return;
  m_Material = std::make_shared<Vanto::Material>(Vanto::Shader::Find(KDButtonScale::ShaderName));
  img->SetMaterial(m_Material);
  applyGray();
}

void KDImageGray::IsGray(bool on) {
  if (on == m_IsGray) return;
  m_IsGray = on;
  applyGray();
}

void KDImageGray::applyGray() {
  Vanto::Image* img = m_image.Get();
  if (!img || !m_Material) return;
  if (m_IsGray) m_Material->EnableKeyword(KDButtonScale::GrayKeyword);
  else m_Material->DisableKeyword(KDButtonScale::GrayKeyword);
  img->SetMaterialDirty();
}

std::shared_ptr<Vanto::Material> KDImageGray::GetModifiedMaterial(std::shared_ptr<Vanto::Material> material) {
  // Remembering the material lets a later IsGray call reach it; the keyword is set on the object
  // passed in, not on a copy.
  m_Material = material;
  if (material) {
    if (m_IsGray) material->EnableKeyword(KDButtonScale::GrayKeyword);
    else material->DisableKeyword(KDButtonScale::GrayKeyword);
  }
  return material;
}

}  // namespace Kordo
