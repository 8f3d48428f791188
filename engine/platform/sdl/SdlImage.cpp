// The image codec of the SDL platform: PNG (and the other raster formats of SDL_image) and
// SVG decoding, and PNG writing for screenshots. Registered at load time, so any app linked
// with this library decodes images, also on the headless platform. SDL_image (and the codec
// libraries it brings: TIFF, WebP, JPEG...) is opened when an image is first decoded, not at
// start: a start that finds its rasters in the cache never needs it.
#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>

#include <string>

#include "engine/render/Texture.h"

namespace Vanto {
namespace {

struct ImageLibrary {
  decltype(&IMG_Load_RW) load = nullptr;
  decltype(&IMG_LoadSVG_RW) loadSvg = nullptr;
  decltype(&IMG_LoadSizedSVG_RW) loadSizedSvg = nullptr;
  decltype(&IMG_SavePNG) savePng = nullptr;
  std::string error;  // why it could not be opened
};

const ImageLibrary& Library() {
  static const ImageLibrary lib = [] {
    ImageLibrary l;
    void* handle = nullptr;
    for (const char* name : {"libSDL2_image-2.0.so.0", "libSDL2_image.so"})
      if ((handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!handle) {
      const char* why = ::dlerror();
      l.error = std::string("SDL_image could not be opened: ") + (why ? why : "not found");
      return l;
    }
    l.load = reinterpret_cast<decltype(l.load)>(::dlsym(handle, "IMG_Load_RW"));
    l.loadSvg = reinterpret_cast<decltype(l.loadSvg)>(::dlsym(handle, "IMG_LoadSVG_RW"));
    l.loadSizedSvg = reinterpret_cast<decltype(l.loadSizedSvg)>(::dlsym(handle, "IMG_LoadSizedSVG_RW"));
    l.savePng = reinterpret_cast<decltype(l.savePng)>(::dlsym(handle, "IMG_SavePNG"));
    if (!l.load || !l.loadSvg || !l.loadSizedSvg || !l.savePng) {
      l = ImageLibrary{};
      l.error = "SDL_image is too old: it lacks the sized SVG loader (2.6 or later is needed)";
    }
    return l;
  }();
  return lib;
}

std::optional<PixelImage> FromSurface(SDL_Surface* s, std::string& error) {
  if (!s) {
    error = IMG_GetError();
    return std::nullopt;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) {
    error = SDL_GetError();
    return std::nullopt;
  }
  PixelImage img(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    SDL_memcpy(&img.rgba[std::size_t(y) * std::size_t(rgba->w) * 4], static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
               std::size_t(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return img;
}

std::optional<PixelImage> Decode(const std::vector<std::uint8_t>& bytes, std::string& error) {
  if (bytes.empty()) {
    error = "the file is empty";
    return std::nullopt;
  }
  const ImageLibrary& lib = Library();
  if (!lib.load) {
    error = lib.error;
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  return FromSurface(lib.load(rw, 1), error);
}

std::optional<PixelImage> DecodeSvg(const std::vector<std::uint8_t>& bytes, int w, int h, std::string& error) {
  if (bytes.empty()) {
    error = "the file is empty";
    return std::nullopt;
  }
  const ImageLibrary& lib = Library();
  if (!lib.loadSvg) {
    error = lib.error;
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  SDL_Surface* s = (w > 0 && h > 0) ? lib.loadSizedSvg(rw, w, h) : lib.loadSvg(rw);
  SDL_RWclose(rw);
  return FromSurface(s, error);
}

bool WritePng(const PixelImage& image, const std::string& file, std::string& error) {
  if (image.Empty()) {
    error = "the image is empty";
    return false;
  }
  const ImageLibrary& lib = Library();
  if (!lib.savePng) {
    error = lib.error;
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height,
                                                      32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  int rc = lib.savePng(s, file.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) error = IMG_GetError();
  return rc == 0;
}

struct Registration {
  Registration() { RegisterImageCodec({&Decode, &DecodeSvg, &WritePng}); }
} registration;

}  // namespace
}  // namespace Vanto
