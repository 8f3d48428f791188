/*
 * Walks from an object up to the root and intersects the screen boxes of the enabled masks on the
 * way, computing them afresh on each call.
 */
#include "engine/ui/RectMask2D.h"

#include <algorithm>

#include "engine/core/Stagebit.h"
#include "engine/ui/RectTransform.h"

namespace Vanto {

static RegisterComponent<RectMask2D> registerRectMask2D("RectMask2D");

bool RectMask2D::ClipRectFor(const Transform* t, Rect& clip) {
  bool found = false;
  for (; t; t = t->Parent()) {
    auto* mask = t->GetStagebit()->GetComponent<RectMask2D>();
    auto* rt = mask && mask->Enabled() ? mask->GetRectTransform() : nullptr;
    if (!rt) continue;
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // The box spans all four corners, so a rotated mask clips to its upright bounds.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vector3& w : c) {
      Vector2 s = rt->WorldToScreen(w);
      x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
    if (found) {
      x0 = std::max(x0, clip.x), y0 = std::max(y0, clip.y), x1 = std::min(x1, clip.xMax()), y1 = std::min(y1, clip.yMax());
    }
    // Masks that do not overlap give a size of zero, not a negative one.
    clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    found = true;
  }
  return found;
}

}  // namespace Vanto
