/*
 * Answers pointer raycasts for the canvas on the same object by testing its drawn graphics from
 * the top down, and copies event data into the widgets' pointer record.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Stagebit.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace Vanto {

static RegisterComponent<GraphicRaycaster> registerGraphicRaycaster("GraphicRaycaster");

UIPointer ToUIPointer(const PointerEventData& e) {
  UIPointer p;
  p.pointerId = e.pointerId;
  // The cast goes through int, so both button enumerations must keep the same numeric values.
  p.button = PointerButton(int(e.button));
  p.position = e.position;
  p.pressPosition = e.pressPosition;
  p.delta = e.delta;
  p.scrollDelta = e.scrollDelta;
  p.clickCount = e.clickCount;
  return p;
}

Camera* GraphicRaycaster::EventCamera() const {
  Canvas* c = GetComponent<Canvas>();
  return c ? c->EventCamera() : nullptr;
}

void GraphicRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->IsActiveAndEnabled()) return;
  // This walk also renumbers the graphics, so the depths reported below match the current tree.
  auto drawn = canvas->GraphicsInDrawOrder();
  int index = 0;
  // Last drawn is on top, hence the reverse walk. If graphics 0 and 2 of three are hit, the
  // results are depth 2 with index 0, then depth 0 with index 1.
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    Graphic* g = *it;
    if (!g->Raycast(eventData.position)) continue;
    RaycastResult r;
    r.stagebit = g->GetStagebit();
    r.module = this;
    r.depth = g->Depth();
    r.index = index++;
    r.sortingLayer = UISystem::SortingLayerValue(canvas->SortingLayerName());
    r.sortingOrder = canvas->SortingOrder();
    r.screenPosition = eventData.position;
    Vector2 local;
    if (auto* rt = g->GetRectTransform(); rt && rt->ScreenPointToLocal(eventData.position, local))
      r.worldPosition = rt->TransformPoint({local.x, local.y, 0});
    r.worldNormal = {0, 0, -1};
    results.push_back(r);
  }
}

}  // namespace Vanto
