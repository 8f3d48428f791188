// A rectangular mask: graphics below it are cut to its rectangle when drawn (a scroll view's
// viewport keeps its content inside) and are not hit outside it. Nested masks intersect.
// Quads are cut exactly while unrotated; a rotated quad is drawn whole while it overlaps the
// mask; a text is drawn only while its box lies wholly inside (glyphs cannot be cut).
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/ui/UIBehaviour.h"

namespace Vanto {

class RectMask2D : public UIBehaviour {
public:
  // The screen rectangle (pixels, origin bottom-left) of the masks above or on `t`; false
  // when there is none.
  static bool ClipRectFor(const Transform* t, Rect& clip);

  void Fields(FieldVisitor&) override {}
};

}  // namespace Vanto
