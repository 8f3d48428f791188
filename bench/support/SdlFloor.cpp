/*
 * Records the drawing steps of the app's SDL render device and plays them back straight to SDL, to
 * time the drawing without the engine around it. Capture hands the device a step list to fill; the
 * replays and Check first stop the capture, then walk that list. One replay repeats the steps as
 * recorded, the other swaps the software blends for SDL texture copies. Check compares the screen
 * left by the engine with the screen a replay makes. Without an SDL device the timings are 0.
 */
#include "bench/support/SdlFloor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/App.h"
#include "engine/platform/sdl/SdlSoftBlend.h"
#include "engine/render/RenderSystem.h"

namespace BenchFloor {

using Step = Vanto::SdlRenderDevice::PlainStep;

namespace {

void ReplayStep(SDL_Renderer* renderer, SDL_Surface* surface, const Step& s) {
  switch (s.kind) {
    case Step::Target:
      SDL_SetRenderTarget(renderer, s.texture);
      break;
    case Step::Clear:
      SDL_SetRenderDrawColor(renderer, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
      SDL_RenderClear(renderer);
      break;
    case Step::Fill:
      // Blending is off so that the fill stores its colour and alpha as they are; the blend mode
      // is put back for the steps that follow.
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
      SDL_RenderFillRect(renderer, &s.area);
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      break;
    case Step::Copy:
      // The device's textures rest at white, opaque and blended between its copies.
      SDL_SetTextureColorMod(s.texture, s.colour.r, s.colour.g, s.colour.b);
      SDL_SetTextureAlphaMod(s.texture, s.colour.a);
      if (s.blend != SDL_BLENDMODE_BLEND) SDL_SetTextureBlendMode(s.texture, s.blend);
      // A null source stands for the whole texture and a null destination for the whole target.
      SDL_RenderCopyExF(renderer, s.texture, s.hasSource ? &s.source : nullptr, s.hasDest ? &s.dest : nullptr, s.angle,
                        &s.center, s.flip);
      if (s.blend != SDL_BLENDMODE_BLEND) SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(s.texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(s.texture, 255);
      break;
    case Step::Geometry:
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(renderer, nullptr, s.vertices.data(), int(s.vertices.size()), s.indices.data(),
                         int(s.indices.size()));
      break;
    case Step::SurfaceCopyEx:
      Vanto::SoftBlend::CopyEx(surface, renderer, s.pixels, s.pixelWidth, s.blocks, s.source, s.dest, s.center,
                               float(s.angle), (s.flip & SDL_FLIP_HORIZONTAL) != 0, (s.flip & SDL_FLIP_VERTICAL) != 0,
                               s.mod);
      break;
    case Step::SurfaceCopyNear:
      Vanto::SoftBlend::CopyNear(surface, renderer, s.pixels, s.pixelWidth, s.blocks, s.source, s.dest, s.mod);
      break;
    case Step::SurfaceFlat:
      Vanto::SoftBlend::FlatCopy(surface, renderer, s.texel, s.dest, s.mod);
      break;
    case Step::SurfaceCoverage:
      Vanto::SoftBlend::Coverage(surface, renderer, s.pixels, s.pixelWidth, s.pixelHeight, s.dest, s.colour);
      break;
    case Step::Present:
      SDL_RenderPresent(renderer);
      break;
  }
}

}  // namespace

void Replay(SDL_Renderer* renderer, SDL_Surface* surface, const Steps& steps) {
  for (const Step& s : steps) ReplayStep(renderer, surface, s);
}

// The device stays null when the app has no render system or draws with another kind of device.
// Room for 4096 steps is reserved so that a capture up to that size does not reallocate while it
// is recorded.
SdlFloor::SdlFloor(Vanto::App& app) {
  if (auto* rs = app.GetSystem<Vanto::RenderSystem>()) device_ = dynamic_cast<Vanto::SdlRenderDevice*>(&rs->Device());
  steps_.reserve(4096);
}

// The device holds the address of the step list, so it is detached before the list goes. Both the
// device and its renderer must still be alive here, so this object has to be destroyed before the
// app.
SdlFloor::~SdlFloor() {
  if (device_) device_->CaptureSteps(nullptr);
  for (auto& [key, texture] : sources_) SDL_DestroyTexture(texture);
}

// Makes, or finds from an earlier call, a texture holding just the pixels one software step reads.
// The key matches pixels by address, not by content, together with the tint and the source
// rectangle; a flat step has no pixel address and is told apart by its texel.
SDL_Texture* SdlFloor::SourceTexture(const Step& s) {
  const bool text = s.kind == Step::SurfaceCoverage;
  const std::uint32_t tint = text ? std::uint32_t(s.colour.r) | std::uint32_t(s.colour.g) << 8 |
                                        std::uint32_t(s.colour.b) << 16 | std::uint32_t(s.colour.a) << 24
                                  : s.texel;
  const int w = text ? s.pixelWidth : s.source.w, h = text ? s.pixelHeight : s.source.h;
  const auto key = std::make_tuple(s.kind == Step::SurfaceFlat ? nullptr : static_cast<const void*>(s.pixels), tint,
                                   text ? 0 : s.source.x, text ? 0 : s.source.y, w, h);
  if (auto it = sources_.find(key); it != sources_.end()) return it->second;
  std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* d = rgba.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
      if (text) {
        // As the device tints a text block for SDL.
        d[0] = s.colour.r, d[1] = s.colour.g, d[2] = s.colour.b;
        // Coverage times alpha, rounded: coverage 128 at alpha 200 gives (25600 + 127) / 255 =
        // 100.
        d[3] = std::uint8_t((unsigned(s.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)]) * s.colour.a + 127) /
                            255);
      } else if (s.kind == Step::SurfaceFlat) {
        std::memcpy(d, &s.texel, 4);
      } else {
        // Rows are pixelWidth apart, not w: with the source at (2, 1) in an image 10 wide, the
        // first pixel is read from byte (1 * 10 + 2) * 4 = 48.
        std::memcpy(
            d, s.pixels + (std::size_t(s.source.y + y) * std::size_t(s.pixelWidth) + std::size_t(s.source.x + x)) * 4,
            4);
      }
    }
  SDL_Texture* t = SDL_CreateTexture(device_->Sdl(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (t) {
    SDL_UpdateTexture(t, nullptr, rgba.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  // A failed creation is stored as null too, so it is not tried again, and the SDL-only replay
  // then draws that step in software.
  sources_[key] = t;
  return t;
}

double SdlFloor::ReplayWithSdlOnly() {
  if (!device_) return 0;
  Stop();
  // The textures first, off the clock: they are made once, as a program would at its start.
  sdlOnly_.assign(steps_.size(), nullptr);
  // The range test relies on the software steps standing together in the enum, from SurfaceCopyEx
  // to SurfaceCoverage. Other steps keep a null entry, which sends them to ReplayStep below.
  for (std::size_t i = 0; i < steps_.size(); ++i)
    if (steps_[i].kind >= Step::SurfaceCopyEx && steps_[i].kind <= Step::SurfaceCoverage)
      sdlOnly_[i] = SourceTexture(steps_[i]);
  SDL_Renderer* renderer = device_->Sdl();
  // Out-of-range values are clamped and halves round up: 0.5 becomes 128, 1.7 becomes 255.
  auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  auto t0 = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const Step& s = steps_[i];
    if (!sdlOnly_[i]) {
      ReplayStep(renderer, device_->Surface(), s);
      continue;
    }
    SDL_Texture* t = sdlOnly_[i];
    const bool text = s.kind == Step::SurfaceCoverage;
    // Text has its colour and alpha baked into the texture already, so modulating it again would
    // tint it twice.
    SDL_SetTextureColorMod(t, text ? 255 : byte(s.mod.r), text ? 255 : byte(s.mod.g), text ? 255 : byte(s.mod.b));
    SDL_SetTextureAlphaMod(t, text ? 255 : byte(s.mod.a));
    SDL_FRect dst = s.dest;
    // Text is drawn at the size of its pixel block, whatever size the step's destination has.
    if (text) dst.w = float(s.pixelWidth), dst.h = float(s.pixelHeight);
    SDL_RenderCopyExF(renderer, t, nullptr, &dst, s.angle, &s.center, s.flip);
  }
  // SDL queues draw calls, so without the flush the clock could stop before the drawing is done.
  SDL_RenderFlush(renderer);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Starts a new recording and drops the previous one; clearing keeps the reserved room.
void SdlFloor::Capture() {
  steps_.clear();
  if (device_) device_->CaptureSteps(&steps_);
}

void SdlFloor::Stop() {
  if (device_) device_->CaptureSteps(nullptr);
}

double SdlFloor::Replay() {
  if (!device_) return 0;
  Stop();
  SDL_Renderer* renderer = device_->Sdl();
  auto t0 = std::chrono::steady_clock::now();
  // Qualified because the member Replay hides the free function of the same name.
  BenchFloor::Replay(renderer, device_->Surface(), steps_);
  SDL_RenderFlush(renderer);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Reads the screen as tightly packed RGBA bytes, or returns an empty vector when the read fails.
// Needs a device, which Check tests for first.
std::vector<std::uint8_t> SdlFloor::Screen() {
  SDL_Renderer* renderer = device_->Sdl();
  SDL_Texture* target = SDL_GetRenderTarget(renderer);
  // Pixels are read from the current target, so the screen is selected for the read and the
  // earlier target restored afterwards.
  SDL_SetRenderTarget(renderer, nullptr);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) != 0) px.clear();
  SDL_SetRenderTarget(renderer, target);
  return px;
}

// Returns an empty string when the replay matches the engine's screen byte for byte, otherwise a
// description of the mismatch. Call it while the screen still shows the captured frame, since that
// is read as the reference before the wipes.
std::string SdlFloor::Check() {
  if (!device_) return "the render device is not SDL's";
  Stop();
  const std::vector<std::uint8_t> engine = Screen();
  SDL_Renderer* renderer = device_->Sdl();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  // The screen painted over first, twice in different colours: the replay alone must make
  // every pixel of the frame.
  for (const SDL_Color wipe : {SDL_Color{255, 0, 255, 90}, SDL_Color{0, 255, 0, 255}}) {
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, nullptr);
    // Without blending the wipe replaces every pixel, alpha included. Two colours are needed
    // because a gap in the replay would go unnoticed where the frame happens to have the wipe's
    // own colour.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, wipe.r, wipe.g, wipe.b, wipe.a);
    SDL_RenderFillRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer, target);
    Replay();
    const std::vector<std::uint8_t> floor = Screen();
    if (engine.empty() || floor.size() != engine.size()) return "the screen could not be read";
    std::size_t differ = 0, first = engine.size();
    for (std::size_t i = 0; i < engine.size(); ++i)
      if (engine[i] != floor[i]) {
        ++differ;
        if (first == engine.size()) first = i;
      }
    if (differ == 0) continue;
    char text[160];
    // Four bytes make a pixel: on a screen 640 wide, byte 2570 lies in pixel 642, reported as (2,
    // 1).
    std::size_t pixel = first / 4;
    std::snprintf(text, sizeof text, "%zu bytes differ, the first at pixel (%zu, %zu): engine %d, floor %d", differ,
                  pixel % std::size_t(w), pixel / std::size_t(w), engine[first], floor[first]);
    return text;
  }
  return "";
}

}  // namespace BenchFloor
