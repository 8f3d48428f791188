// Pictures: decoded images in memory, textures loaded from PNG or SVG content, and render
// textures that cameras and image steps draw into. Decoding and encoding are done by codecs
// that a platform library registers (SDL_image on desktop), so this layer needs no image
// library of its own; without a codec an image resource fails to load with a clear error.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"

namespace Vanto {

// RGBA, 8 bits per channel, rows top to bottom.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  PixelImage() = default;
  PixelImage(int w, int h) : width(w), height(h), rgba(std::size_t(w) * std::size_t(h) * 4, 0) {}
  bool Empty() const { return width <= 0 || height <= 0; }
  // Colour of a pixel, x from the left, y from the top.
  Color Pixel(int x, int y) const;
};

struct ImageCodec {
  // Decodes PNG (or any raster format); null with `error` set when the bytes are not an image.
  std::optional<PixelImage> (*decode)(const std::vector<std::uint8_t>& bytes, std::string& error) = nullptr;
  // Rasterises SVG at the given size (0 x 0: its own size).
  std::optional<PixelImage> (*decodeSvg)(const std::vector<std::uint8_t>& bytes, int width, int height, std::string& error) = nullptr;
  // Writes a PNG file; false with `error` set on failure.
  bool (*writePng)(const PixelImage& image, const std::string& file, std::string& error) = nullptr;
};

void RegisterImageCodec(const ImageCodec& codec);
const ImageCodec& GetImageCodec();

// A texture resource ("Sprites/Red" is Sprites/Red.png or .svg). SVG keeps its source and is
// rasterised at the size a draw needs, each size once.
class Texture : public Asset {
public:
  // From decoded pixels.
  explicit Texture(PixelImage image);
  // From SVG source; `image` is its rasterisation at its own size.
  Texture(std::vector<std::uint8_t> svg, PixelImage image);

  // A unique number, for the caches of render backends (never reused in a run).
  std::uint64_t Id() const { return id_; }
  int Width() const { return base_.width; }
  int Height() const { return base_.height; }
  bool IsVector() const { return !svg_.empty(); }
  // The pixels at the natural size.
  const PixelImage& Pixels() const { return base_; }
  // The pixels for drawing at about `scale` times the natural size: the natural pixels for a
  // raster texture; for SVG a rasterisation at the next step of 1/4 up (at most 8x, 4096 px).
  const PixelImage& PixelsForScale(float scale, float* actualScale);
  // How many sizes an SVG texture has been rasterised at (1 for raster textures).
  std::size_t RasterCount() const;

  static std::shared_ptr<Texture> Decode(const ResourceFile& file);

private:
  std::uint64_t id_;
  PixelImage base_;
  std::vector<std::uint8_t> svg_;
  std::map<int, PixelImage> rasters_;  // by quarter-scale step
  mutable std::mutex mutex_;
};

// A texture that cameras and image steps draw into. The backend that draws into it keeps the
// device side; the handle frees it when the last owner goes.
class RenderTexture {
public:
  RenderTexture(int width, int height);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint64_t Id() const { return id_; }

  // A texture of at least this size from the render system's pool; give it back with
  // ReleaseTemporary in the same frame.
  static RenderTexture* GetTemporary(int width, int height);
  static void ReleaseTemporary(RenderTexture* texture);

  // Backend data (owned; its deleter knows whether the backend still exists).
  std::shared_ptr<void> backendHandle;

private:
  int width_, height_;
  std::uint64_t id_;
};

std::uint64_t NextRenderResourceId();

}  // namespace Vanto
