// Easing curves for tweens: each maps progress t in [0, 1] to an eased fraction, 0 at 0 and 1
// at 1. The back curves overshoot by the classic 1.70158 (about 10 % past the end).
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Fields.h"

namespace Vanto {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InBack,
  OutBack,
  InOutBack,
};

namespace Easing {
inline constexpr float kBackOvershoot = 1.70158f;
// The eased fraction for progress t; t outside [0, 1] is clamped.
float Evaluate(Ease ease, float t);
// "OutSine" and the like; false for an unknown name.
bool FromName(std::string_view name, Ease& out);
const char* Name(Ease ease);
}  // namespace Easing

template <>
struct EnumNames<Ease> {
  static const std::vector<std::pair<std::string, Ease>> values;
};

}  // namespace Vanto
