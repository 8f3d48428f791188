// Texture offsets that wrap: a quad whose texture is shifted by an offset (UV units, x to the
// right, y up) is drawn as up to four quads, each showing one part of the texture, so the part
// pushed out on one side comes back in on the other.
#pragma once

#include <vector>

#include "engine/render/RenderDevice.h"

namespace Vanto {

// The quads that draw `quad` with its texture shifted by `offset`; only the fractional part of
// the offset counts. Rotation and flips of the quad are kept.
std::vector<DrawQuad> ScrollQuad(const DrawQuad& quad, Vector2 offset);

}  // namespace Vanto
