/*
 * Turns tween progress into an eased fraction and translates eases to and from their names.
 * Evaluate settles both ends of the range first, then picks a formula. The power and back
 * out-curves flip their in-curve as 1 - in(1 - t), and InOut joins two halves of an in-curve. Both
 * name lookups scan one constant table, and no call changes any shared state.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace Vanto {

// A new ease needs a row here as well as a case in Evaluate; without the row FromName rejects it
// and Name gives "?".
const std::vector<std::pair<std::string, Ease>> EnumNames<Ease>::values = {
    {"Linear", Ease::Linear},       {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},     {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart}, {"InBack", Ease::InBack},       {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},
};

namespace Easing {

namespace {
constexpr float kHalfPi = 1.57079632679489662f;
constexpr float kPi = 3.14159265358979324f;

float Pow(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}
// In-out from an in curve: the in curve on the first half, its mirror on the second.
template <class In>
float InOut(float t, In in) {
  // With x * x, t = 0.25 gives 0.25 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875; the halves
  // meet at 0.5.
  return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}
// Negative while t is below s / (s + 1), about 0.63 by default, so the value first backs away from
// the target: t = 0.5 gives about -0.088.
float InBack(float t, float s = kBackOvershoot) { return t * t * ((s + 1) * t - s); }
// The in-out back curve overshoots a little more on each side, as is usual for it.
float InBackForInOut(float t) { return InBack(t, kBackOvershoot * 1.525f); }
}  // namespace

float Evaluate(Ease ease, float t) {
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - Pow(1 - t, 2);
    case Ease::InOutQuad: return InOut(t, [](float x) { return x * x; });
    case Ease::InCubic: return Pow(t, 3);
    case Ease::OutCubic: return 1 - Pow(1 - t, 3);
    case Ease::InOutCubic: return InOut(t, [](float x) { return Pow(x, 3); });
    case Ease::InQuart: return Pow(t, 4);
    case Ease::OutQuart: return 1 - Pow(1 - t, 4);
    case Ease::InOutQuart: return InOut(t, [](float x) { return Pow(x, 4); });
    case Ease::InBack: return InBack(t);
    case Ease::OutBack: return 1 - InBack(1 - t);
    case Ease::InOutBack: return InOut(t, InBackForInOut);
  }
  // Reached only by a value outside the enum, which then runs linearly.
  return t;
}

// The match is exact, case included, and out keeps its old value when nothing matches.
bool FromName(std::string_view name, Ease& out) {
  for (auto& [n, e] : EnumNames<Ease>::values)
    if (n == name) {
      out = e;
      return true;
    }
  return false;
}

const char* Name(Ease ease) {
  for (auto& [n, e] : EnumNames<Ease>::values)
    if (e == ease) return n.c_str();
  return "?";
}

}  // namespace Easing
}  // namespace Vanto
