// Attaches a panel view placed in a scene to its registered controller when the component is
// created, so the panel is on screen as the scene lays it out.
#pragma once

#include "engine/core/Component.h"

namespace Kordo {

class KDUILink : public Vanto::Component {
public:
  void Awake() override;
  void Fields(Vanto::FieldVisitor& v) override;

  int UIID = 0;
};

}  // namespace Kordo
