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
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"

namespace Vanto {

class RenderTexture;

// The bytes of a picture: owned, or a read-only view of memory someone else keeps (a mapped
// cache file), copied into owned memory on the first write. Mapped pixels cost no fresh memory
// when a start reads its pictures.
class PixelBuffer {
public:
  PixelBuffer() = default;
  explicit PixelBuffer(std::size_t size) : owned_(size, 0) {}
  // A view of `size` bytes at `data`, valid while `keep` lives.
  static PixelBuffer View(std::shared_ptr<const void> keep, const std::uint8_t* data, std::size_t size);

  std::size_t size() const { return view_ ? viewSize_ : owned_.size(); }
  bool empty() const { return size() == 0; }
  bool IsView() const { return view_ != nullptr; }
  const std::uint8_t* data() const { return view_ ? view_ : owned_.data(); }
  std::uint8_t* data() {
    Own();
    return owned_.data();
  }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size(); }
  std::uint8_t* begin() { return data(); }
  std::uint8_t* end() { return data() + size(); }
  const std::uint8_t& operator[](std::size_t i) const { return data()[i]; }
  std::uint8_t& operator[](std::size_t i) { return data()[i]; }
  void resize(std::size_t n) {
    Own();
    owned_.resize(n);
  }

private:
  void Own();

  std::vector<std::uint8_t> owned_;
  std::shared_ptr<const void> keep_;
  const std::uint8_t* view_ = nullptr;
  std::size_t viewSize_ = 0;
};

// RGBA, 8 bits per channel, rows top to bottom.
struct PixelImage {
  int width = 0;
  int height = 0;
  PixelBuffer rgba;

  PixelImage() = default;
  PixelImage(int w, int h) : width(w), height(h), rgba(std::size_t(w) * std::size_t(h) * 4) {}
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
// rasterised when a draw first needs it, at the size that draw needs, each size once; the
// rasterisations are kept in the disk cache for the next run (RasterCache).
class Texture : public Asset {
public:
  // From decoded pixels.
  explicit Texture(PixelImage image);
  // From SVG source whose own size is width x height; nothing is rasterised yet.
  Texture(std::vector<std::uint8_t> svg, int width, int height);
  // A picture whose pixels are a render texture's (a sprite made from one): it has no pixels of
  // its own; devices draw it from the render texture's device side.
  explicit Texture(std::shared_ptr<RenderTexture> source);
  ~Texture() override;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Render backends keep their own copies of a texture's pixels by its Id; a listener is told
  // the Id of every texture that goes away (on the thread that frees it), so the copies can go
  // too. The listener must stay until it is removed.
  class GoneListener {
  public:
    virtual ~GoneListener() = default;
    virtual void TextureGone(std::uint64_t id) = 0;
  };
  static void AddGoneListener(GoneListener* listener);
  static void RemoveGoneListener(GoneListener* listener);

  // A unique number, for the caches of render backends (never reused in a run).
  std::uint64_t Id() const { return id_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsVector() const { return !svg_.empty(); }
  // The render texture drawn in place of pixels, or null.
  RenderTexture* RenderSource() const { return renderSource_.get(); }
  // The pixels at the natural size (an SVG is rasterised at its own size on the first call).
  const PixelImage& Pixels() const;
  // The pixels for drawing at about `scale` times the natural size: the natural pixels for a
  // raster texture; for SVG a rasterisation at that exact size for the first two sizes asked
  // for, then at the next step of 1/4 up (at most 8x, 4096 px).
  const PixelImage& PixelsForScale(float scale, float* actualScale);
  // How many sizes an SVG texture has been rasterised at (1 for raster textures).
  std::size_t RasterCount() const;

  static std::shared_ptr<Texture> Decode(const ResourceFile& file);
  bool ReleasedWhenUnused() const override { return true; }
  // An SVG texture not drawn since `frame` drops its rasterisations (the next draw makes them
  // again, from the disk cache) and tells the gone-listeners, so backends drop their copies.
  std::size_t ReleaseCopiesUnusedSince(std::int64_t frame) override;
  // The size an SVG declares on its root element (width and height in pixels, else the
  // viewBox), when it is given in whole pixels up to 8192; otherwise nothing and the SVG is
  // measured by rasterising it.
  static std::optional<std::pair<int, int>> SvgDeclaredSize(const std::vector<std::uint8_t>& svg);

private:
  // The SVG at w x h: from the disk cache, else rasterised (and stored there).
  std::optional<PixelImage> Rasterise(int w, int h, std::string& error) const;
  const PixelImage& BaseLocked() const;
  // Whether w x h is one of the (at most kExactSizes) sizes rasterised exactly.
  bool TakesExactSize(int w, int h) const;

  std::uint64_t id_;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> svg_;
  std::shared_ptr<RenderTexture> renderSource_;
  mutable PixelImage base_;
  mutable bool baseReady_ = false;
  mutable std::int64_t lastUse_ = -1;  // the frame of the last Pixels or PixelsForScale
  mutable bool rasterFailed_ = false;  // told once; kept blank rather than tried again
  static constexpr std::size_t kExactSizes = 2;
  std::map<std::pair<int, int>, PixelImage> exact_;  // by pixel size
  std::map<int, PixelImage> rasters_;                // by quarter-scale step
  mutable std::mutex mutex_;
};

// A texture that cameras and image steps draw into. The backend that draws into it keeps the
// device side; the handle frees it when the last owner goes. As a resource,
// "<path>.rendertexture.json" is {"width": W, "height": H} (1..4096 pixels each) with an
// optional "pixelsPerUnit" (> 0, default 100) for the sprite made from it; a sprite field
// naming the path shows what a camera drew into it.
class RenderTexture : public Asset {
public:
  static constexpr int kMaxSide = 4096;
  RenderTexture(int width, int height);
  // The resource; FormatError naming the file when it is not as above.
  static std::shared_ptr<RenderTexture> Parse(const ResourceFile& file);
  // The cache drops a content render texture that no camera or sprite holds: nothing shows
  // it, and one loaded again is drawn by the camera that then holds it.
  bool ReleasedWhenUnused() const override { return true; }
  float PixelsPerUnit() const { return pixelsPerUnit_; }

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
  float pixelsPerUnit_ = 100;
};

std::uint64_t NextRenderResourceId();

}  // namespace Vanto
