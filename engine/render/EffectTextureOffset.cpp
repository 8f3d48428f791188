#include "engine/render/EffectTextureOffset.h"

#include <cmath>

namespace Vanto {
namespace {

struct Span {
  float dest;    // start in the quad, 0..1 from the left (x) or bottom (y)
  float length;
  float source;  // start in the texture rect, same direction
};

// The texture coordinate shown at t is frac(t + offset).
std::vector<Span> Spans(float offset) {
  float o = offset - std::floor(offset);
  if (o <= 0 || o >= 1) return {{0, 1, 0}};
  return {{0, 1 - o, o}, {1 - o, o, 0}};
}

}  // namespace

std::vector<DrawQuad> ScrollQuad(const DrawQuad& quad, Vector2 offset) {
  std::vector<DrawQuad> out;
  const Rect& d = quad.dest;
  const Rect& s = quad.source;
  for (const Span& sx : Spans(offset.x))
    for (const Span& sy : Spans(offset.y)) {
      // Flipped quads mirror where each part lands; the part itself is drawn flipped too.
      float fx = quad.flipX ? 1 - sx.dest - sx.length : sx.dest;
      float fy = quad.flipY ? sy.dest : 1 - sy.dest - sy.length;  // from the top
      DrawQuad q = quad;
      q.dest = {d.x + fx * d.width, d.y + fy * d.height, sx.length * d.width, sy.length * d.height};
      q.center = {quad.center.x - (q.dest.x - d.x), quad.center.y - (q.dest.y - d.y)};
      q.source = {s.x + sx.source * s.width, s.y + (1 - sy.source - sy.length) * s.height, sx.length * s.width,
                  sy.length * s.height};
      out.push_back(q);
    }
  return out;
}

}  // namespace Vanto
