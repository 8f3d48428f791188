// Greys a UI image on request. As a material modifier it sets the grey keyword on whatever
// material the image is drawn with, so the state follows the image onto a new material.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

namespace Vanto {
class Image;
class Material;
}  // namespace Vanto

namespace Kordo {

class KDImageGray : public Vanto::Component, public Vanto::MaterialModifier {
public:
  bool IsGray() const { return m_IsGray; }
  void IsGray(bool on);

  std::shared_ptr<Vanto::Material> GetModifiedMaterial(std::shared_ptr<Vanto::Material> material) override;

  void Awake() override;
  void Fields(Vanto::FieldVisitor& v) override;

private:
  void applyGray();

  bool m_IsGray = false;
  Vanto::Ref<Vanto::Image> m_image;
  std::shared_ptr<Vanto::Material> m_Material;
};

}  // namespace Kordo
