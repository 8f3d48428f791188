// The UI's raycaster for the pointer event system: sits beside a root canvas and reports the
// raycast-target graphics under the pointer, the top-most first, with the canvas's sorting so
// that the event system merges UI hits above scene objects. ToUIPointer turns the event
// system's pointer record into the record the widgets' pointer operations take.
#pragma once

#include "engine/events/Raycaster.h"
#include "engine/ui/UITypes.h"

namespace Vanto {

UIPointer ToUIPointer(const PointerEventData& e);

class GraphicRaycaster : public BaseRaycaster {
public:
  void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  Camera* EventCamera() const override;
  int Priority() const override { return UiPriority; }
};

}  // namespace Vanto
