// Mirrors a UI graphic horizontally and/or vertically about the centre of its rectangle.
#pragma once

#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace Kordo {

class KDUIFlippable : public Vanto::UIBehaviour, public Vanto::MeshModifier {
public:
  bool horizontal() const { return m_Horizontal; }
  void horizontal(bool on);
  bool vertical() const { return m_Veritical; }
  void vertical(bool on);

  void ModifyMesh(std::vector<Vanto::UIVertex>& triangles) override;
  void Fields(Vanto::FieldVisitor& v) override;

private:
  void dirty();

  bool m_Horizontal = false;
  bool m_Veritical = false;
};

}  // namespace Kordo
