// What the effect programs draw with: copies between render textures with a tint and a blend,
// texture quads, and triangles with a colour per vertex. A platform library whose device can do
// these registers a canvas factory for it; on a device without a canvas (the null device) an
// effect material falls back to the device's own blit, which copies.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace Vanto {

class RenderDevice;
class RenderTexture;
class Texture;

enum class EffectBlend {
  Replace,  // the source's pixels, alpha included, replace the target's
  Alpha,    // blended over the target by the source's alpha times the tint's
};

// A vertex of DrawTriangles: target pixels with the origin top-left.
struct EffectVertex {
  Vector2 position;
  Color color;
};

class EffectCanvas {
public:
  virtual ~EffectCanvas() = default;

  // All of src stretched over `rect` of dst (null: the screen; pixels, origin top-left),
  // linearly filtered, its colour multiplied by `tint`.
  virtual void DrawTarget(RenderTexture* src, RenderTexture* dst, Rect rect, Color tint, EffectBlend blend) = 0;
  // `source` of a texture (texture pixels, origin top-left) over `rect` of dst, alpha blended.
  virtual void DrawTexture(Texture& texture, Rect source, RenderTexture* dst, Rect rect, Color tint, bool flipX = false,
                           bool flipY = false) = 0;
  // Triangles (three indices each) alpha blended into dst.
  virtual void DrawTriangles(RenderTexture* dst, const std::vector<EffectVertex>& vertices, const std::vector<int>& indices) = 0;

  // Whether the targets' pixels live in memory, so a program may work on them instead of
  // drawing (not on a GPU, where reading back costs more than drawing).
  virtual bool OffersPixels() { return false; }
  // The pixels of a render texture read into, or written from, Width x Height x 4 bytes (RGBA,
  // top row first); false where pixels are not offered or for the screen.
  virtual bool ReadPixels(RenderTexture*, std::uint8_t*) { return false; }
  virtual bool WritePixels(RenderTexture*, const std::uint8_t*) { return false; }

  // A canvas for the device, or null when no platform library offers one for it.
  using Factory = std::unique_ptr<EffectCanvas> (*)(RenderDevice& device);
  static void RegisterFactory(Factory factory);
  static std::unique_ptr<EffectCanvas> For(RenderDevice& device);

  // The size of a target in pixels (null: the screen).
  static int Width(const RenderTexture* target);
  static int Height(const RenderTexture* target);
};

}  // namespace Vanto
