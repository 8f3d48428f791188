// Small value types shared by the UI: vertices handed to mesh modifiers, alignment, padding,
// and the pointer record that widget pointer operations take. The pointer event system fills
// the record from its own; tests build it by hand.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/render/Font.h"

namespace Vanto {

struct UIVertex {
  Vector3 position;  // local to the graphic's RectTransform
  Color color;
  Vector2 uv;
};

// TextAnchor and its content names come from the renderer's text facility.

// 0, 0.5 or 1 along x (left to right) and y (bottom to top) for an anchor.
inline Vector2 AnchorFraction(TextAnchor a) {
  int i = int(a);
  return {float(i % 3) * 0.5f, 1.0f - float(i / 3) * 0.5f};
}

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  void Fields(FieldVisitor& v) {
    v("left", left);
    v("right", right);
    v("top", top);
    v("bottom", bottom);
  }
};

enum class PointerButton { Left, Right, Middle };

// One pointer's state as a widget sees it. Positions are screen pixels, origin bottom-left.
struct UIPointer {
  int pointerId = 0;
  PointerButton button = PointerButton::Left;
  Vector2 position;
  Vector2 pressPosition;
  Vector2 delta;
  Vector2 scrollDelta;
  int clickCount = 0;
  bool IsPrimary() const { return button == PointerButton::Left; }
};

}  // namespace Vanto
