// A plain touch module: press, release, click, drag and drop for every touch, following the
// usual rules. The framework's own module replaces it in the game; this one serves scenes and
// tools that need nothing more.
#pragma once

#include "engine/events/PointerInputModule.h"

namespace Vanto {

class TouchInputModule : public PointerInputModule {
public:
  bool IsModuleSupported() override;
  bool ShouldActivateModule() override;
  void Process() override;
  void DeactivateModule() override;

  // Seconds within which a second press on the same object counts as a repeat click.
  static constexpr float ClickRepeatSeconds = 0.3f;

  bool m_ForceModuleActive = false;
  void Fields(FieldVisitor& v) override;

protected:
  void ProcessTouchPress(PointerEventData& pointerEvent, bool pressed, bool released);
};

}  // namespace Vanto
