// The blur's steps on pixels in memory, for canvases whose pixels live there (the software
// renderer), where the same steps drawn as copies cost a pass of the renderer each. Integer
// arithmetic on 8-bit RGBA, the four channels of a pixel treated alike, rounded as the software
// renderer rounds its filtered copies and blends, so the results match the drawn steps.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace Vanto::BlurPixels {

// RGBA pixels, 8 bits a channel in memory order r, g, b, a; rows top to bottom, no gaps.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> px;
  // Never gives memory back: a picture reused frame after frame, at sizes that take turns,
  // allocates and clears once.
  void Resize(int w, int h) {
    width = w;
    height = h;
    std::size_t n = std::size_t(std::max(0, w)) * std::size_t(std::max(0, h));
    if (px.size() < n) px.resize(n);
  }
  std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(px.data()); }
  const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(px.data()); }
  std::uint32_t* Row(int y) { return px.data() + std::size_t(y) * std::size_t(width); }
  const std::uint32_t* Row(int y) const { return px.data() + std::size_t(y) * std::size_t(width); }
};

// `src` stretched into w x h as a linear filter samples it: each target pixel's centre mapped
// into the source, mixed from the two nearest pixels down the column and then along the row
// (weights in 1/128, rounded down once at the end; clamped at the edges). Halving or doubling
// exactly takes a quicker path with the same result.
void Stretch(const Picture& src, Picture& dst, int w, int h);

// The running mean of `from` and four copies of it shifted along x (or y) by `offsets` pixels:
// copy i laid over the ones before with weight 1/(i+1) of 255, both parts of each blend rounded
// down. Near the edges a copy that misses a pixel leaves it as it was.
void Average(const Picture& from, Picture& to, const std::array<int, 4>& offsets, bool alongX);

}  // namespace Vanto::BlurPixels
