/*
 * Makes textures from pictures, SVG sources and render textures and hands out their pixels. An SVG
 * keeps its source bytes and is rasterised when pixels are wanted, at its declared size or at the
 * scale asked for, with the raster cache tried first. Copies left unused can be dropped and are
 * made again at the same sizes on demand. Each texture guards its copies with its own mutex; one
 * shared mutex guards the listeners told when a texture's pixels are gone. Render texture files
 * are checked strictly and refused by exception.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/ContentCheck.h"
#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Time.h"
#include "engine/render/RasterCache.h"
#include "engine/render/RenderSystem.h"

namespace Vanto {
namespace {

// A static inside a function is made on first use, so it is ready even when a codec is registered
// during static initialisation.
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

// Loading an SVG only reads its size; the content check rasterises it, so a broken picture is
// reported there rather than at its first draw.
const bool svgChecked = [] {
  RegisterContentCheck(".svg", [](const std::string& file) {
    // The resource path is the file name without the four characters of ".svg". Pixels forces the
    // rasterising that loading puts off.
    if (auto t = Resources::Load<Texture>(file.substr(0, file.size() - 4))) t->Pixels();
  });
  return true;
}();

constexpr const char* kRenderTextureEnding = ".rendertexture.json";

RegisterResourceLoader<RenderTexture> renderTextureLoader({kRenderTextureEnding}, [](const ResourceFile& f) -> std::shared_ptr<Asset> {
  return RenderTexture::Parse(f);
});

// The ending is a sprite's too (the sprite made from it): checked here as a render texture.
const bool renderTextureChecked = [] {
  RegisterContentCheck(kRenderTextureEnding, [](const std::string& file) {
    ResourceFile f{file.substr(0, file.size() - std::strlen(kRenderTextureEnding)), file, Resources::ReadFileBytes(file)};
    RenderTexture::Parse(f);
  });
  return true;
}();

}  // namespace

// One atomic counter serves textures and render textures alike, so the two kinds do not share ids,
// also when they are made on different threads.
std::uint64_t NextRenderResourceId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// The buffer points into memory it does not own; holding keep is what keeps data valid for as long
// as the view lasts.
PixelBuffer PixelBuffer::View(std::shared_ptr<const void> keep, const std::uint8_t* data, std::size_t size) {
  PixelBuffer b;
  b.keep_ = std::move(keep);
  b.view_ = data;
  b.viewSize_ = size;
  return b;
}

// Turns a view into an own copy. The bytes must be copied before keep_ is let go, since that may
// free the memory behind view_. A buffer that is no view stays as it is.
void PixelBuffer::Own() {
  if (!view_) return;
  owned_.assign(view_, view_ + viewSize_);
  view_ = nullptr;
  viewSize_ = 0;
  keep_.reset();
}

Color PixelImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  // Four bytes to a pixel, row after row: in an image 10 wide, pixel (3, 2) starts at byte (2 * 10
  // + 3) * 4 = 92.
  const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void RegisterImageCodec(const ImageCodec& codec) { Codec() = codec; }
const ImageCodec& GetImageCodec() { return Codec(); }

namespace {

// Guards the listener list and stays locked while listeners are called. It is not recursive, so
// TextureGone must not add or remove a listener, nor destroy a texture: each of these would lock
// it again.
std::mutex& GoneMutex() {
  static std::mutex m;
  return m;
}
std::vector<Texture::GoneListener*>& GoneListeners() {
  static std::vector<Texture::GoneListener*> listeners;
  return listeners;
}

}  // namespace

void Texture::AddGoneListener(GoneListener* listener) {
  std::lock_guard lock(GoneMutex());
  GoneListeners().push_back(listener);
}

// Waits for notices under way on other threads, so after it returns the listener is no longer
// called and may be destroyed.
void Texture::RemoveGoneListener(GoneListener* listener) {
  std::lock_guard lock(GoneMutex());
  std::erase(GoneListeners(), listener);
}

Texture::~Texture() {
  std::lock_guard lock(GoneMutex());
  for (GoneListener* l : GoneListeners()) l->TextureGone(id_);
}

// The pixels are ready at once and svg_ stays empty, which is how the other methods tell such a
// texture from an SVG.
Texture::Texture(PixelImage image)
    : id_(NextRenderResourceId()), width_(image.width), height_(image.height), base_(std::move(image)), baseReady_(true) {}

Texture::Texture(std::vector<std::uint8_t> svg, int width, int height)
    : id_(NextRenderResourceId()), width_(width), height_(height), svg_(std::move(svg)) {}

// Marked ready with an empty base picture, so BaseLocked does not try to rasterise it. A null
// source gives a size of 0 x 0.
Texture::Texture(std::shared_ptr<RenderTexture> source)
    : id_(NextRenderResourceId()), width_(source ? source->Width() : 0), height_(source ? source->Height() : 0),
      renderSource_(std::move(source)), baseReady_(true) {}

// Reads only the root tag, so the size is known without rasterising. No result means the size
// cannot be told this way in whole pixels; Decode then rasterises at once to learn it.
std::optional<std::pair<int, int>> Texture::SvgDeclaredSize(const std::vector<std::uint8_t>& svg) {
  std::string_view text(reinterpret_cast<const char*>(svg.data()), svg.size());
  // The root element: the first "<svg" tag outside comments, declarations and processing steps.
  std::size_t at = 0;
  for (;;) {
    at = text.find('<', at);
    if (at == std::string_view::npos) return std::nullopt;
    // A comment is skipped as a whole, because it may hold text that looks like a tag.
    if (text.compare(at, 4, "<!--") == 0) {
      at = text.find("-->", at + 4);
      if (at == std::string_view::npos) return std::nullopt;
      continue;
    }
    // The name must end here, so "<svgfoo" is not taken for the root. Zero is excluded first
    // because strchr also finds the zero that closes its string.
    if (text.compare(at, 4, "<svg") == 0 && at + 4 < text.size() && text[at + 4] != '\0' &&
        std::strchr(" \t\r\n>/", text[at + 4]))
      break;
    if (at + 1 < text.size() && (text[at + 1] == '?' || text[at + 1] == '!')) {
      // One step past this '<' is enough: the next round searches on for the following one.
      ++at;
      continue;
    }
    return std::nullopt;  // some other element first: not an SVG document this reader knows
  }
  // Its attributes, up to the end of the tag.
  std::map<std::string, std::string, std::less<>> attrs;
  std::size_t i = at + 4;
  while (i < text.size() && text[i] != '>') {
    if (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '/') {
      ++i;
      continue;
    }
    std::size_t nameStart = i;
    while (i < text.size() && text[i] != '=' && text[i] != '>' && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::string name(text.substr(nameStart, i - nameStart));
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // A name without a value is not stored; the loop goes on from the character reached.
    if (i >= text.size() || text[i] != '=') continue;
    ++i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return std::nullopt;
    char quote = text[i++];
    // Only the quote that opened the value closes it, so a '>' or the other kind of quote inside
    // belongs to the value.
    std::size_t end = text.find(quote, i);
    if (end == std::string_view::npos) return std::nullopt;
    attrs[name] = std::string(text.substr(i, end - i));
    i = end + 1;
  }
  if (i >= text.size()) return std::nullopt;
  // A length in whole pixels ("640" or "640px"); anything else is left to the rasteriser.
  auto pixels = [](const std::string& v) -> std::optional<int> {
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    std::string_view unit(end);
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.remove_suffix(1);
    // "640" and "640px" pass; "100%", "12.5", "0" and "9000" do not. The range test is written as
    // a negation so that NaN fails it too.
    if (end == v.c_str() || !(unit.empty() || unit == "px") || !(d >= 1 && d <= 8192) || d != std::floor(d)) return std::nullopt;
    return int(d);
  };
  std::optional<int> w, h;
  // Zero marks a missing attribute, to be filled from the viewBox. It cannot be confused with a
  // read value, since pixels accepts nothing below 1. An attribute that is present but unreadable
  // gives no value and ends the search.
  if (auto it = attrs.find("width"); it != attrs.end()) w = pixels(it->second);
  else w = 0;
  if (auto it = attrs.find("height"); it != attrs.end()) h = pixels(it->second);
  else h = 0;
  if (!w || !h) return std::nullopt;
  if (*w == 0 || *h == 0) {
    auto vb = attrs.find("viewBox");
    if (vb == attrs.end()) return std::nullopt;
    std::string v = vb->second;
    // Commas become spaces so the stream splits both spellings: with neither width nor height
    // given, "0,0,640,480" yields 640 x 480.
    std::replace(v.begin(), v.end(), ',', ' ');
    std::istringstream in(v);
    std::string parts[4];
    if (!(in >> parts[0] >> parts[1] >> parts[2] >> parts[3])) return std::nullopt;
    if (*w == 0) w = pixels(parts[2]);
    if (*h == 0) h = pixels(parts[3]);
    if (!w || !h) return std::nullopt;
  }
  return std::make_pair(*w, *h);
}

std::shared_ptr<Texture> Texture::Decode(const ResourceFile& f) {
  const ImageCodec& codec = GetImageCodec();
  std::string error;
  bool svg = EndsWith(f.file, ".svg");
  if (svg ? !codec.decodeSvg : !codec.decode) {
    Debug::LogError("Image \"" + f.file + "\" could not be decoded: no image decoder is available");
    return nullptr;
  }
  // An SVG that says its size in pixels waits for its first draw to be rasterised.
  if (svg)
    if (auto size = SvgDeclaredSize(f.bytes)) return std::make_shared<Texture>(f.bytes, size->first, size->second);
  // An SVG gets here when its tag did not tell the size; it is asked for at 0 x 0 and the size is
  // taken from the picture that comes back.
  std::optional<PixelImage> image = svg ? codec.decodeSvg(f.bytes, 0, 0, error) : codec.decode(f.bytes, error);
  if (!image || image->Empty()) {
    Debug::LogError("Image \"" + f.file + "\" could not be decoded: " + (error.empty() ? "empty image" : error));
    return nullptr;
  }
  if (!svg) return std::make_shared<Texture>(std::move(*image));
  // The picture made to learn the size is kept as the base, so it is not rasterised twice. The
  // source bytes are kept as well, for other scales.
  auto texture = std::make_shared<Texture>(f.bytes, image->width, image->height);
  texture->base_ = std::move(*image);
  texture->baseReady_ = true;
  return texture;
}

// Only a picture with pixels is stored in the raster cache, so a failure is not remembered there.
// An empty result can leave error blank.
std::optional<PixelImage> Texture::Rasterise(int w, int h, std::string& error) const {
  if (auto cached = RasterCache::Load(svg_, w, h)) return cached;
  const ImageCodec& codec = GetImageCodec();
  if (!codec.decodeSvg) {
    error = "no image decoder is available";
    return std::nullopt;
  }
  std::optional<PixelImage> img = codec.decodeSvg(svg_, w, h, error);
  if (!img || img->Empty()) return std::nullopt;
  RasterCache::Store(svg_, w, h, *img);
  return img;
}

// The caller must hold mutex_. The flag is set before the attempt, so a picture that fails is
// tried and logged once, not at every draw.
const PixelImage& Texture::BaseLocked() const {
  if (baseReady_) return base_;
  baseReady_ = true;
  std::string error;
  if (auto img = Rasterise(width_, height_, error)) {
    base_ = std::move(*img);
  } else {
    // Drawn as nothing from now on; the error is told once.
    Debug::LogError("SVG \"" + Path() + "\" could not be rasterised: " + (error.empty() ? "empty image" : error));
    base_ = PixelImage(width_, height_);
    // Keeps ReleaseCopiesUnusedSince away from this texture: clearing baseReady_ would bring the
    // attempt and its error back.
    rasterFailed_ = true;
  }
  return base_;
}

// The reference points into the texture, not to a copy. Noting the frame keeps its pixels from
// being released for any limit up to the current frame.
const PixelImage& Texture::Pixels() const {
  std::lock_guard lock(mutex_);
  lastUse_ = Time::FrameCount();
  return BaseLocked();
}

// Returns the bytes freed. Nothing is freed for a texture without an SVG source, which could not
// be made again, or for one used in the given frame or later.
std::size_t Texture::ReleaseCopiesUnusedSince(std::int64_t frame) {
  std::size_t bytes = 0;
  {
    std::lock_guard lock(mutex_);
    if (svg_.empty() || lastUse_ >= frame || rasterFailed_) return 0;
    bytes = base_.rgba.size();
    for (auto& [size, img] : exact_) bytes += img.rgba.size();
    for (auto& [step, img] : rasters_) bytes += img.rgba.size();
    // The sizes stay known, emptied: drawn again, each is made again the way it was made before
    // (an exact size stays exact, a quarter step a quarter step), so it draws the same pixels.
    base_ = PixelImage();
    baseReady_ = false;
    for (auto& [size, img] : exact_) img = PixelImage();
    for (auto& [step, img] : rasters_) img = PixelImage();
  }
  // The block above has let go of mutex_, so the listeners run without it. They are told although
  // the texture lives on, because what they hold under its id no longer has these pixels behind
  // it.
  std::lock_guard lock(GoneMutex());
  for (GoneListener* l : GoneListeners()) l->TextureGone(id_);
  return bytes;
}

// Scale 1 is the declared size. actualScale receives the scale of the pixels really returned,
// which can differ from the one asked for, so a caller has to size its drawing by it.
const PixelImage& Texture::PixelsForScale(float scale, float* actualScale) {
  if (svg_.empty() || !(scale > 0)) {
    if (actualScale) *actualScale = 1;
    // Pixels locks mutex_ itself, so this return has to come before the lock below.
    return Pixels();
  }
  // Rounded to the nearest pixel, halves up, and never below 1: a 100 x 50 picture at scale 0.25
  // becomes 25 x 13.
  const int w = std::max(1, int(std::lround(width_ * scale))), h = std::max(1, int(std::lround(height_ * scale)));
  std::lock_guard lock(mutex_);
  lastUse_ = Time::FrameCount();
  if (w == width_ && h == height_) {
    if (actualScale) *actualScale = 1;
    return BaseLocked();
  }
  auto found = [&](const PixelImage& img) -> const PixelImage& {
    if (actualScale) *actualScale = float(img.width) / float(std::max(1, width_));
    return img;
  };
  // The first sizes asked for are rasterised exactly: a picture laid out at a size is then
  // drawn 1:1, sharp and without a stretch. A texture drawn at ever new sizes (a scale
  // animation) uses quarter steps after that.
  std::string error;
  // A size whose pixels were released is made again as it was made the first time.
  auto refill = [&](PixelImage& img, int rw, int rh) -> bool {
    if (!img.Empty()) return true;
    std::optional<PixelImage> again = Rasterise(rw, rh, error);
    if (!again) return false;
    img = std::move(*again);
    return true;
  };
  // A size already known is served without asking TakesExactSize, whose limit is for new ones.
  if (auto it = exact_.find({w, h}); it != exact_.end()) {
    if (refill(it->second, w, h)) return found(it->second);
  } else if (TakesExactSize(w, h)) {
    if (std::optional<PixelImage> img = Rasterise(w, h, error)) return found(exact_.emplace(std::make_pair(w, h), std::move(*img)).first->second);
  } else {
    // Rounds up, so the picture is normally shrunk rather than stretched: scale 1.3 gives 5.2
    // quarters, hence step 6, or 1.5 times the size. The small subtraction keeps a scale of 1.25
    // with a little rounding error at step 5. Steps run from 1 to 32, that is from 0.25 to 8
    // times.
    int step = std::clamp(int(std::ceil(scale * 4 - 1e-3f)), 1, 32);
    // The step comes down while the longer side would pass 4096 pixels: a side of 1000 at step 32
    // would be 8000, and ends at step 16 with 4000.
    int maxSide = std::max(width_, height_);
    while (step > 1 && maxSide * step / 4 > 4096) --step;
    // Four quarters are the declared size, which the base picture already holds.
    if (step == 4) {
      if (actualScale) *actualScale = 1;
      return BaseLocked();
    }
    const int sw = std::max(1, width_ * step / 4), sh = std::max(1, height_ * step / 4);
    if (auto it = rasters_.find(step); it != rasters_.end()) {
      if (refill(it->second, sw, sh)) return found(it->second);
    } else if (std::optional<PixelImage> img = Rasterise(sw, sh, error)) {
      return found(rasters_.emplace(step, std::move(*img)).first->second);
    }
  }
  // Reached only when rasterising failed in one of the branches above. The base picture stands in,
  // and the scale is reported as 1 to match it.
  Debug::LogError("SVG \"" + Path() + "\" could not be rasterised at " + std::to_string(w) + " x " + std::to_string(h) + ": " + error);
  if (actualScale) *actualScale = 1;
  return BaseLocked();
}

// Decides whether a size is rasterised exactly, and takes one of the kExactSizes places for a new
// one. Without a path or a running app there is no list to remember it in, so the sizes this
// texture holds are counted instead.
bool Texture::TakesExactSize(int w, int h) const {
  if (std::max(w, h) > 4096) return false;
  App* app = App::Current();
  if (Path().empty() || !app) return exact_.size() < kExactSizes;
  // The app remembers the choice by path, for when this texture is dropped and loaded again.
  std::vector<std::pair<int, int>>& sizes = app->Cache().exactSizes[Path()];
  // Looked up before the limit is tested, so a remembered size is still accepted when the list is
  // full.
  if (std::find(sizes.begin(), sizes.end(), std::make_pair(w, h)) != sizes.end()) return true;
  if (sizes.size() >= kExactSizes) return false;
  sizes.emplace_back(w, h);
  return true;
}

// Counts the pictures that hold pixels now; sizes emptied by a release stay in the maps but are
// not counted.
std::size_t Texture::RasterCount() const {
  std::lock_guard lock(mutex_);
  std::size_t held = baseReady_ ? 1 : 0;
  for (auto& [size, img] : exact_) held += img.Empty() ? 0 : 1;
  for (auto& [step, img] : rasters_) held += img.Empty() ? 0 : 1;
  return held;
}

// Sizes below 1 are raised to 1, so a render texture has at least one pixel.
RenderTexture::RenderTexture(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), id_(NextRenderResourceId()) {}

RenderTexture::~RenderTexture() = default;

// Throws FormatError naming the file when something is wrong, where Texture::Decode logs and
// returns null.
std::shared_ptr<RenderTexture> RenderTexture::Parse(const ResourceFile& file) {
  const auto fail = [&](const std::string& why) { return FormatError(file.file + ": " + why); };
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(file.bytes.begin(), file.bytes.end());
  } catch (const nlohmann::json::exception& e) {
    throw fail(std::string("not JSON: ") + e.what());
  }
  if (!j.is_object()) throw fail("a render texture is an object {\"width\": W, \"height\": H}");
  // Unknown keys are refused, so a misspelt "pixelsPerUnit" is reported instead of leaving the
  // default in place unnoticed.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "width" && it.key() != "height" && it.key() != "pixelsPerUnit")
      throw fail("unknown key \"" + it.key() + "\" (known: width, height, pixelsPerUnit)");
  const auto side = [&](const char* key) {
    if (!j.contains(key)) throw fail(std::string("\"") + key + "\" is missing");
    const auto& v = j[key];
    // 256 passes; 256.5 and the text "256" do not. The range is tested on the wide type, before
    // the value is narrowed to int.
    if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > kMaxSide)
      throw fail(std::string("\"") + key + "\" must be a whole number of pixels from 1 to " + std::to_string(kMaxSide) + ", not " + v.dump());
    return int(v.get<long long>());
  };
  auto rt = std::make_shared<RenderTexture>(side("width"), side("height"));
  if (j.contains("pixelsPerUnit")) {
    const auto& v = j["pixelsPerUnit"];
    if (!v.is_number() || !(v.get<double>() > 0) || !std::isfinite(v.get<double>()))
      throw fail("\"pixelsPerUnit\" must be a number above 0, not " + v.dump());
    rt->pixelsPerUnit_ = float(v.get<double>());
  }
  return rt;
}

// Null when no render system is running, so callers must be ready for that.
RenderTexture* RenderTexture::GetTemporary(int width, int height) {
  RenderSystem* rs = RenderSystem::Current();
  return rs ? rs->GetTemporary(width, height) : nullptr;
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  if (RenderSystem* rs = RenderSystem::Current()) rs->ReleaseTemporary(texture);
}

}  // namespace Vanto
