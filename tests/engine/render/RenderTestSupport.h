// Pixel tests: a headless app whose render system draws with the SDL software renderer on an
// offscreen surface, and small SVG pictures written into the test's content.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestApp.h"

namespace VantoTest {

inline std::string SolidSvg(const std::string& fill, int w = 100, int h = 100) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\"><rect x=\"0\" y=\"0\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill +
         "\"/></svg>";
}

struct PixelApp {
  explicit PixelApp(int w = 200, int h = 200, std::string cacheDir = {}) : t(Options(w, h, std::move(cacheDir))) {
    rs = t.app().GetSystem<Vanto::RenderSystem>();
    EXPECT_TRUE(Vanto::SdlRenderDevice::InstallOffscreen(t.app()));
  }
  static TestAppOptions Options(int w, int h, std::string cacheDir) {
    TestAppOptions o;
    o.cacheDir = std::move(cacheDir);
    o.screenWidth = w;
    o.screenHeight = h;
    return o;
  }
  // A main camera at z -10 showing `size` units above and below its centre.
  Vanto::Camera* AddCamera(float size, Vanto::Color background = Vanto::Color::Black()) {
    auto* s = Vanto::Stagebit::Create("Main Camera");
    s->Tag("MainCamera");
    s->GetTransform()->Position({0, 0, -10});
    auto* cam = s->AddComponent<Vanto::Camera>();
    cam->OrthographicSize(size);
    cam->BackgroundColor(background);
    return cam;
  }
  Vanto::SpriteRenderer* AddSprite(const std::string& path, Vanto::Vector3 pos, int order = 0) {
    auto* s = Vanto::Stagebit::Create(path);
    s->GetTransform()->Position(pos);
    auto* r = s->AddComponent<Vanto::SpriteRenderer>();
    r->sprite(Vanto::Resources::Load<Vanto::Sprite>(path));
    r->sortingOrder(order);
    return r;
  }
  Vanto::PixelImage Frame() {
    t.Step();
    auto img = rs->ReadPixels();
    EXPECT_TRUE(img.has_value());
    return img ? *img : Vanto::PixelImage();
  }

  TestApp t;
  Vanto::RenderSystem* rs = nullptr;
};

// Pixel colour as 0..255 integers, for readable failure messages.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline Rgb At(const Vanto::PixelImage& img, int x, int y) {
  Vanto::Color c = img.Pixel(x, y);
  return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
}
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

// Colours within a tolerance per channel (antialiased edges, rounding of blends).
inline ::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 6) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance && std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

}  // namespace VantoTest
