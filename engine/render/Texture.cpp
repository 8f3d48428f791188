#include "engine/render/Texture.h"

#include <atomic>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/render/RenderSystem.h"

namespace Vanto {
namespace {

ImageCodec& Codec() {
  static ImageCodec c;
  return c;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

RegisterResourceLoader<Texture> textureLoader({".png", ".svg"}, [](const ResourceFile& f) -> std::shared_ptr<Asset> {
  return Texture::Decode(f);
});

}  // namespace

std::uint64_t NextRenderResourceId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

Color PixelImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void RegisterImageCodec(const ImageCodec& codec) { Codec() = codec; }
const ImageCodec& GetImageCodec() { return Codec(); }

Texture::Texture(PixelImage image) : id_(NextRenderResourceId()), base_(std::move(image)) {}

Texture::Texture(std::vector<std::uint8_t> svg, PixelImage image)
    : id_(NextRenderResourceId()), base_(std::move(image)), svg_(std::move(svg)) {}

std::shared_ptr<Texture> Texture::Decode(const ResourceFile& f) {
  const ImageCodec& codec = GetImageCodec();
  std::string error;
  std::optional<PixelImage> image;
  bool svg = EndsWith(f.file, ".svg");
  if (svg ? !codec.decodeSvg : !codec.decode) error = "no image decoder is available";
  else image = svg ? codec.decodeSvg(f.bytes, 0, 0, error) : codec.decode(f.bytes, error);
  if (!image || image->Empty()) {
    Debug::LogError("Image \"" + f.file + "\" could not be decoded: " + (error.empty() ? "empty image" : error));
    return nullptr;
  }
  return svg ? std::make_shared<Texture>(f.bytes, std::move(*image)) : std::make_shared<Texture>(std::move(*image));
}

const PixelImage& Texture::PixelsForScale(float scale, float* actualScale) {
  if (svg_.empty() || !(scale > 0)) {
    if (actualScale) *actualScale = 1;
    return base_;
  }
  // Quarter steps keep the number of rasterisations small while a sprite is animated.
  int step = std::clamp(int(std::ceil(scale * 4 - 1e-3f)), 1, 32);
  int maxSide = std::max(base_.width, base_.height);
  while (step > 1 && maxSide * step / 4 > 4096) --step;
  if (step == 4) {
    if (actualScale) *actualScale = 1;
    return base_;
  }
  std::lock_guard lock(mutex_);
  auto it = rasters_.find(step);
  if (it == rasters_.end()) {
    int w = std::max(1, base_.width * step / 4), h = std::max(1, base_.height * step / 4);
    std::string error;
    std::optional<PixelImage> img = GetImageCodec().decodeSvg ? GetImageCodec().decodeSvg(svg_, w, h, error) : std::nullopt;
    if (!img || img->Empty()) {
      Debug::LogError("SVG \"" + Path() + "\" could not be rasterised at " + std::to_string(w) + " x " + std::to_string(h) + ": " + error);
      if (actualScale) *actualScale = 1;
      return base_;
    }
    it = rasters_.emplace(step, std::move(*img)).first;
  }
  if (actualScale) *actualScale = float(it->second.width) / float(std::max(1, base_.width));
  return it->second;
}

std::size_t Texture::RasterCount() const {
  std::lock_guard lock(mutex_);
  return 1 + rasters_.size();
}

RenderTexture::RenderTexture(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), id_(NextRenderResourceId()) {}

RenderTexture::~RenderTexture() = default;

RenderTexture* RenderTexture::GetTemporary(int width, int height) {
  RenderSystem* rs = RenderSystem::Current();
  return rs ? rs->GetTemporary(width, height) : nullptr;
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  if (RenderSystem* rs = RenderSystem::Current()) rs->ReleaseTemporary(texture);
}

}  // namespace Vanto
