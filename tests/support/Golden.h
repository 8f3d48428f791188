// Comparing a drawn frame with its reference picture in tests/goldens, with a tolerance: a pixel
// differs when a channel is off by more than `channel` (of 255), and the frame passes while no
// more than `share` of its pixels differ. A failure writes the frame and a difference picture
// (differing pixels red over a faded copy) into $VANTO_GOLDEN_OUT, else the working directory's
// golden-out/. VANTO_GOLDEN_REFRESH=1 writes the frame as the new reference instead
// (scripts/refresh-goldens.sh).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "tests/support/TestApp.h"

namespace VantoTest {

struct GoldenTolerance {
  int channel = 24;
  double share = 0.004;
};

// Empty when the frame matches, else what differs and where the pictures went.
inline std::string CompareWithGolden(const Vanto::PixelImage& frame, const std::string& name, GoldenTolerance tol = {}) {
  namespace fs = std::filesystem;
  const fs::path golden = fs::path(GoldenRoot()) / (name + ".png");
  if (const char* refresh = std::getenv("VANTO_GOLDEN_REFRESH"); refresh && std::string(refresh) == "1") {
    fs::create_directories(golden.parent_path());
    return Vanto::RenderSystem::WritePng(frame, golden.string()) ? "" : "the reference " + golden.string() + " cannot be written";
  }
  const char* outEnv = std::getenv("VANTO_GOLDEN_OUT");
  const fs::path out = outEnv ? fs::path(outEnv) : fs::current_path() / "golden-out";
  auto keep = [&](const std::string& why, const Vanto::PixelImage* diff) {
    fs::create_directories(out);
    Vanto::RenderSystem::WritePng(frame, (out / (name + ".actual.png")).string());
    if (diff) Vanto::RenderSystem::WritePng(*diff, (out / (name + ".diff.png")).string());
    return name + ": " + why + " (pictures in " + out.string() + "; scripts/refresh-goldens.sh takes a wanted change)";
  };
  std::ifstream in(golden, std::ios::binary);
  if (!in) return keep("no reference picture " + golden.filename().string(), nullptr);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::string error;
  const auto decode = Vanto::GetImageCodec().decode;
  auto ref = decode ? decode(bytes, error) : std::nullopt;
  if (!ref) return keep("the reference does not decode: " + error, nullptr);
  if (ref->width != frame.width || ref->height != frame.height)
    return keep("the frame is " + std::to_string(frame.width) + " x " + std::to_string(frame.height) + ", the reference " +
                    std::to_string(ref->width) + " x " + std::to_string(ref->height),
                nullptr);
  Vanto::PixelImage diff(frame.width, frame.height);
  std::size_t differing = 0;
  const std::size_t pixels = std::size_t(frame.width) * std::size_t(frame.height);
  const std::uint8_t* a = frame.rgba.data();
  const std::uint8_t* b = std::as_const(*ref).rgba.data();
  std::uint8_t* d = diff.rgba.data();
  for (std::size_t i = 0; i < pixels; ++i) {
    bool off = false;
    for (int c = 0; c < 4; ++c) off |= std::abs(int(a[i * 4 + c]) - int(b[i * 4 + c])) > tol.channel;
    differing += off;
    for (int c = 0; c < 3; ++c) d[i * 4 + c] = std::uint8_t(off ? (c == 0 ? 255 : 0) : 128 + a[i * 4 + c] / 2);
    d[i * 4 + 3] = 255;
  }
  const double share = double(differing) / double(pixels);
  if (share <= tol.share) return "";
  return keep(std::to_string(differing) + " pixels (" + std::to_string(share * 100) + " %) differ, at most " +
                  std::to_string(tol.share * 100) + " % may",
              &diff);
}

}  // namespace VantoTest
