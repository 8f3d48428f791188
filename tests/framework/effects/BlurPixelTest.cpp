// The blur program on the SDL software renderer, checked pixel by pixel against the same program
// drawn with the canvas's copies only (the path a GPU takes): a gradient, a sharp-edged picture,
// a photo-like one and shapes on a see-through background, at several sizes (odd ones and the 540 x 960 screen), down-sampled and
// not, over the range the clock moves the taps through.
//
// Tolerance: no channel differs by more than kMaxChannelDifference, and at most kMaxShareOff of
// the pixels have a channel off by more than kSmallDifference. With the SDL the project builds
// on the two agree to the bit; the slack is for another SDL rounding its blends a level apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/render/EffectCanvas.h"
#include "engine/render/EffectPrograms.h"
#include "engine/render/Material.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace Vanto;
using namespace VantoTest;

namespace {

constexpr int kMaxChannelDifference = 3;
constexpr int kSmallDifference = 1;
constexpr double kMaxShareOff = 0.01;

// Forwards every draw to the device's canvas and offers nothing else: the program then draws
// all its steps as copies.
class CopiesOnly : public EffectCanvas {
public:
  explicit CopiesOnly(EffectCanvas& inner) : inner_(inner) {}
  void DrawTarget(RenderTexture* src, RenderTexture* dst, Rect rect, Color tint, EffectBlend blend) override {
    inner_.DrawTarget(src, dst, rect, tint, blend);
  }
  void DrawTexture(Texture& texture, Rect source, RenderTexture* dst, Rect rect, Color tint, bool flipX, bool flipY) override {
    inner_.DrawTexture(texture, source, dst, rect, tint, flipX, flipY);
  }
  void DrawTriangles(RenderTexture* dst, const std::vector<EffectVertex>& vertices, const std::vector<int>& indices) override {
    inner_.DrawTriangles(dst, vertices, indices);
  }

private:
  EffectCanvas& inner_;
};

using Painter = std::function<void(int x, int y, std::uint8_t* rgba)>;

std::uint8_t Clamp8(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

PixelImage Paint(int w, int h, const Painter& paint) {
  PixelImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &img.rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      p[3] = 255;  // camera pictures are opaque, unless cleared to a see-through colour
      paint(x, y, p);
    }
  return img;
}

struct Picture {
  const char* name;
  std::function<PixelImage(int, int)> make;
};

const Picture kPictures[] = {
    {"gradient",
     [](int w, int h) {
       return Paint(w, h, [w, h](int x, int y, std::uint8_t* p) {
         p[0] = Clamp8(x * 255 / std::max(1, w - 1));
         p[1] = Clamp8(y * 255 / std::max(1, h - 1));
         p[2] = Clamp8(255 - (x + y) * 255 / std::max(1, w + h - 2));
       });
     }},
    // Blocks of 7 px in full colours, one-pixel lines every 11 columns and rows: every tap and
    // every edge of the image shows when it lands a pixel off.
    {"sharp",
     [](int w, int h) {
       return Paint(w, h, [](int x, int y, std::uint8_t* p) {
         bool on = ((x / 7) + (y / 7)) % 2 == 0;
         p[0] = on ? 255 : 0;
         p[1] = (x / 7) % 3 == 0 ? 255 : 30;
         p[2] = on ? 20 : 240;
         if (x % 11 == 5 || y % 11 == 3) p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
       });
     }},
    // Soft shapes under grain, as a photo looks.
    {"photo",
     [](int w, int h) {
       std::uint32_t seed = 12345;
       return Paint(w, h, [&seed, w, h](int x, int y, std::uint8_t* p) {
         seed = seed * 1664525u + 1013904223u;
         int grain = int(seed >> 24) % 41 - 20;
         int cx = x - w / 3, cy = y - h / 2;
         int d = (cx * cx + cy * cy) * 255 / std::max(1, w * w / 4 + h * h / 4);
         p[0] = Clamp8(200 - d + grain);
         p[1] = Clamp8(90 + (x * 120) / std::max(1, w) + grain / 2);
         p[2] = Clamp8(60 + ((y / 9) % 2) * 90 + grain);
       });
     }},
    // Shapes on a clear background, edges half see-through.
    {"see-through",
     [](int w, int h) {
       return Paint(w, h, [w, h](int x, int y, std::uint8_t* p) {
         int cx = x - w / 2, cy = y - h / 2, r2 = (w * w + h * h) / 16;
         int d = cx * cx + cy * cy;
         p[0] = Clamp8(x * 255 / std::max(1, w - 1));
         p[1] = (x / 5) % 2 ? 200 : 40;
         p[2] = Clamp8(255 - y * 255 / std::max(1, h - 1));
         p[3] = d < r2 ? 255 : d < 2 * r2 ? Clamp8(255 - (d - r2) * 255 / std::max(1, r2)) : 0;
         if (p[3] == 0) p[0] = p[1] = p[2] = 0;
       });
     }},
};

struct Case {
  int srcW, srcH, filter;
  float amount, timeX;
};

// The screen, odd sizes, sizes that halve unevenly, and pictures of a few pixels; the clock at
// rest, at the widest spread and at the narrowest; gentle and strong blurs.
const Case kCases[] = {
    {540, 960, 2, 2, 1},     {540, 960, 1, 2, 1},   {540, 960, 2, 2, 1.047f}, {540, 960, 2, 2, 3.1416f},
    {301, 199, 1, 2, 0.2f},  {301, 199, 2, 2, 5},   {97, 63, 1, 0.5f, 1},    {97, 63, 3, 5, 2},
    {1080, 1920, 4, 2, 1},   {33, 17, 1, 2, 1},     {7, 5, 1, 2, 1},         {5, 3, 1, 1, 1},
};

struct Comparison {
  int maxDifference = 0;
  int pixelsOff = 0;
  int pixels = 0;
};

Comparison Compare(const PixelImage& a, const PixelImage& b) {
  Comparison c;
  c.pixels = a.width * a.height;
  for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
    int most = 0;
    for (std::size_t k = 0; k < 4; ++k) most = std::max(most, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
    c.maxDifference = std::max(c.maxDifference, most);
    if (most > kSmallDifference) ++c.pixelsOff;
  }
  return c;
}

struct BlurPixels : ::testing::Test {
  PixelApp p{64, 64};
  std::unique_ptr<EffectCanvas> canvas;
  const EffectProgram* program = nullptr;
  std::shared_ptr<Material> material;

  void SetUp() override {
    canvas = EffectCanvas::For(p.rs->Device());
    ASSERT_TRUE(canvas);
    auto shader = Shader::Find("Kordo/BlurryEffect");
    ASSERT_TRUE(shader);
    program = EffectProgram::For(shader.get());
    ASSERT_TRUE(program);
    material = std::make_shared<Material>(shader);
  }

  // A render texture holding the picture exactly.
  std::unique_ptr<RenderTexture> Upload(const PixelImage& img) {
    auto rt = std::make_unique<RenderTexture>(img.width, img.height);
    EXPECT_TRUE(canvas->WritePixels(rt.get(), img.rgba.data()));
    return rt;
  }

  PixelImage Run(EffectCanvas& c, RenderTexture* src, int w, int h) {
    RenderTexture dst(w, h);
    program->Run(c, src, &dst, *material, 0);
    auto img = p.rs->Device().ReadPixels(&dst);
    EXPECT_TRUE(img.has_value());
    return img ? *img : PixelImage();
  }
};

TEST_F(BlurPixels, MatchesTheDrawnBlurWithinTheTolerance) {
  for (const Case& k : kCases) {
    int w = k.srcW / k.filter, h = k.srcH / k.filter;
    material->SetFloat("_Amount", k.amount);
    material->SetFloat("_TimeX", k.timeX);
    material->SetVector("_ScreenResolution", {float(w), float(h), 0, 0});
    for (const Picture& pic : kPictures) {
      SCOPED_TRACE(std::string(pic.name) + " " + std::to_string(k.srcW) + "x" + std::to_string(k.srcH) + " filter " +
                   std::to_string(k.filter) + " amount " + std::to_string(k.amount) + " time " + std::to_string(k.timeX));
      PixelImage input = pic.make(k.srcW, k.srcH);
      auto src = Upload(input);
      // The canvas offers the pixels, so the program works on them rather than drawing.
      PixelImage back(k.srcW, k.srcH);
      ASSERT_TRUE(canvas->ReadPixels(src.get(), back.rgba.data()));
      ASSERT_EQ(Compare(back, input).maxDifference, 0) << "the picture did not arrive as painted";

      CopiesOnly copies(*canvas);
      PixelImage want = Run(copies, src.get(), w, h);
      PixelImage got = Run(*canvas, src.get(), w, h);
      ASSERT_EQ(got.width, want.width);
      ASSERT_EQ(got.height, want.height);
      Comparison c = Compare(got, want);
      EXPECT_LE(c.maxDifference, kMaxChannelDifference);
      EXPECT_LE(c.pixelsOff, int(kMaxShareOff * c.pixels)) << c.pixelsOff << " of " << c.pixels << " pixels off";
    }
  }
}

// The screen as the target: the last stretch goes through a temporary of the screen's size.
TEST_F(BlurPixels, IntoTheScreenAsWell) {
  material->SetFloat("_Amount", 2);
  material->SetFloat("_TimeX", 1);
  material->SetVector("_ScreenResolution", {64, 64, 0, 0});
  for (const Picture& pic : kPictures) {
    SCOPED_TRACE(pic.name);
    auto src = Upload(pic.make(130, 128));
    CopiesOnly copies(*canvas);
    program->Run(copies, src.get(), nullptr, *material, 0);
    auto want = p.rs->Device().ReadPixels(nullptr);
    p.rs->Device().SetTarget(nullptr);
    p.rs->Device().Clear(Color::Black());
    program->Run(*canvas, src.get(), nullptr, *material, 0);
    auto got = p.rs->Device().ReadPixels(nullptr);
    ASSERT_TRUE(want && got);
    Comparison c = Compare(*got, *want);
    EXPECT_LE(c.maxDifference, kMaxChannelDifference);
    EXPECT_LE(c.pixelsOff, int(kMaxShareOff * c.pixels));
  }
}

// The filtered blit that puts the down-sampled blur back: on pixels it stretches as the drawn
// copy does, down, up, at the same size and into the screen.
TEST_F(BlurPixels, TheFilteredBlitMatchesTheDrawnCopy) {
  struct Sizes {
    int sw, sh, dw, dh;
  };
  for (Sizes z : {Sizes{270, 480, 540, 960}, Sizes{301, 199, 150, 99}, Sizes{33, 17, 33, 17}, Sizes{17, 9, 40, 21}, Sizes{32, 32, 0, 0}}) {
    SCOPED_TRACE(std::to_string(z.sw) + "x" + std::to_string(z.sh) + " to " + std::to_string(z.dw) + "x" + std::to_string(z.dh));
    auto src = Upload(kPictures[2].make(z.sw, z.sh));
    std::unique_ptr<RenderTexture> a, b;
    if (z.dw) {
      a = std::make_unique<RenderTexture>(z.dw, z.dh);
      b = std::make_unique<RenderTexture>(z.dw, z.dh);
    }
    canvas->DrawTarget(src.get(), a.get(), {0, 0, float(EffectCanvas::Width(a.get())), float(EffectCanvas::Height(a.get()))},
                       Color::White(), EffectBlend::Replace);
    auto want = p.rs->Device().ReadPixels(a.get());
    EffectGraphics::BlitFiltered(src.get(), b.get());
    auto got = p.rs->Device().ReadPixels(b.get());
    ASSERT_TRUE(want && got);
    Comparison c = Compare(*got, *want);
    EXPECT_LE(c.maxDifference, kMaxChannelDifference);
    EXPECT_LE(c.pixelsOff, int(kMaxShareOff * c.pixels));
  }
}

// What is written is what the texture then holds, rows and channels in place, alpha as well.
TEST_F(BlurPixels, TheSoftwareCanvasWritesPixelsAsGiven) {
  PixelImage img = kPictures[3].make(31, 9);
  RenderTexture rt(31, 9);
  ASSERT_TRUE(canvas->OffersPixels());
  ASSERT_TRUE(canvas->WritePixels(&rt, img.rgba.data()));
  auto back = p.rs->Device().ReadPixels(&rt);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(Compare(*back, img).maxDifference, 0);
  EXPECT_FALSE(canvas->ReadPixels(nullptr, img.rgba.data())) << "the screen is no render texture";
}

}  // namespace
