// The floor of a frame for benchmarks: the steps the SDL render device took to draw a frame
// (every SDL call with its texture, rectangles, angle, flip, colour and alpha mod, blend mode
// and target, and the device's own blends onto the offscreen surface), drawn again in order by
// plain calls from the textures the device already made, into the same renderer, then presented.
// It costs the pixels and nothing of the engine: no scene, no sorting, no UI, no lookups.
//
//   SdlFloor floor(app);
//   floor.Capture();  app.Step();  floor.Stop();   // the engine's frame, its steps kept
//   floor.Replay();                                 // the same frame, plainly
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/sdl/SdlRenderDevice.h"

namespace Vanto {
class App;
}

namespace BenchFloor {

using Steps = std::vector<Vanto::SdlRenderDevice::PlainStep>;

// Draws the steps into `renderer`; the surface blends go to `surface` (the renderer's offscreen
// surface), as the device drew them.
void Replay(SDL_Renderer* renderer, SDL_Surface* surface, const Steps& steps);

class SdlFloor {
public:
  // The app's render device must be an SdlRenderDevice (else Valid() is false).
  explicit SdlFloor(Vanto::App& app);
  ~SdlFloor();
  SdlFloor(const SdlFloor&) = delete;
  SdlFloor& operator=(const SdlFloor&) = delete;

  bool Valid() const { return device_ != nullptr; }
  // Forgets the kept steps and keeps those drawn from now on.
  void Capture();
  void Stop();
  // Draws the kept steps again; the time it took, in milliseconds.
  double Replay();
  // Draws the kept steps with SDL alone: the device's own blends become SDL's copies of
  // textures made from the same pixels (made before the clock starts, kept for later frames).
  // What a program drawing the frame with SDL's copies only would spend; its turned and
  // stretched copies differ from the device's at the edges, so it is no floor of the same
  // pixels. Milliseconds.
  double ReplayWithSdlOnly();
  // Paints the screen over, replays the kept steps and compares the screen with the frame it
  // showed: "" when every pixel is the same, else where the first differs.
  std::string Check();
  const Steps& Kept() const { return steps_; }

private:
  std::vector<std::uint8_t> Screen();
  // The SDL texture of a surface step's source (its pixels' rectangle, a text in its colour).
  SDL_Texture* SourceTexture(const Vanto::SdlRenderDevice::PlainStep& step);

  Vanto::SdlRenderDevice* device_ = nullptr;
  Steps steps_;
  std::map<std::tuple<const void*, std::uint32_t, int, int, int, int>, SDL_Texture*> sources_;
  std::vector<SDL_Texture*> sdlOnly_;
};

}  // namespace BenchFloor
