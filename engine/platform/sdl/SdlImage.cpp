// The image codec of the SDL platform: PNG (and the other raster formats of SDL_image) and
// SVG decoding, and PNG writing for screenshots. Registered at load time, so any app linked
// with this library decodes images, also on the headless platform.
#include <SDL.h>
#include <SDL_image.h>

#include "engine/render/Texture.h"

namespace Vanto {
namespace {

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
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  return FromSurface(IMG_Load_RW(rw, 1), error);
}

std::optional<PixelImage> DecodeSvg(const std::vector<std::uint8_t>& bytes, int w, int h, std::string& error) {
  if (bytes.empty()) {
    error = "the file is empty";
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  SDL_Surface* s = (w > 0 && h > 0) ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_LoadSVG_RW(rw);
  SDL_RWclose(rw);
  return FromSurface(s, error);
}

bool WritePng(const PixelImage& image, const std::string& file, std::string& error) {
  if (image.Empty()) {
    error = "the image is empty";
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height,
                                                      32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  int rc = IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) error = IMG_GetError();
  return rc == 0;
}

struct Registration {
  Registration() { RegisterImageCodec({&Decode, &DecodeSvg, &WritePng}); }
} registration;

}  // namespace
}  // namespace Vanto
