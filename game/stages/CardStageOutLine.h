// The card pictures' material: an outline and a grey look on the "KordoUI/KDUIOutLine" shader,
// switched by its two keywords. As a material modifier it keeps the material the image last
// rebuilt with, so switches made before the image has one apply at its next rebuild.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace Vanto {
class Material;
}

namespace Game {

class CardStageOutLine : public Vanto::Component, public Vanto::MaterialModifier {
public:
  static constexpr const char* ShaderName = "KordoUI/KDUIOutLine";
  static constexpr const char* OutLineKeyword = "OUTLINE_ENABLE";
  static constexpr const char* GrayKeyword = "VANTO_KORDOUI_ISGRAY";
  static constexpr const char* ColorProperty = "_OutLineColor";
  static constexpr const char* SpreadProperty = "_OutLineSpread";

  bool IsOutLine() const { return m_IsOutLine; }
  void IsOutLine(bool on);
  bool IsGray() const { return m_IsGray; }
  void IsGray(bool on);

  std::shared_ptr<Vanto::Material> GetModifiedMaterial(std::shared_ptr<Vanto::Material> baseMaterial) override;
  const std::shared_ptr<Vanto::Material>& Material() const { return m_Material; }

  void Start() override;
  void Fields(Vanto::FieldVisitor& v) override;

  float m_OutLine = 0.007f;
  Vanto::Color m_OutLineColor{0, 0, 0, 1};

private:
  void updateMaterial();
  void applyOutLine();
  void applyGray();

  bool m_IsOutLine = false;
  bool m_IsGray = false;
  std::shared_ptr<Vanto::Material> m_Material;
};

}  // namespace Game
