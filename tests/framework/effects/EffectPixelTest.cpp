// The effect programs on the SDL software renderer: what they do to real pixels. Set
// EFFECT_SCREENSHOT_DIR to keep a picture of each effect for looking at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "framework/effects/BlurryEffect.h"
#include "framework/effects/KDVignetteComponent.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace Vanto;
using namespace Kordo;
using namespace VantoTest;

namespace {

void KeepPicture(const PixelImage& img, const std::string& name) {
  if (const char* dir = std::getenv("EFFECT_SCREENSHOT_DIR")) RenderSystem::WritePng(img, std::string(dir) + "/" + name + ".png");
}

int Brightness(const PixelImage& img, int x, int y) {
  Rgb c = At(img, x, y);
  return (c.r + c.g + c.b) / 3;
}

// A small scene with a hard white edge in the middle: white on the left half, black on the
// right, and a few coloured shapes to look at.
struct EffectPixels : ::testing::Test {
  PixelApp p{200, 200};
  Camera* cam = nullptr;
  void SetUp() override {
    p.t.content().Write("Sprites/White.svg", SolidSvg("#ffffff"));
    p.t.content().Write("Sprites/Red.svg", SolidSvg("#e03030", 40, 40));
    p.t.content().Write("Sprites/Sun.svg",
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"50\"><circle cx=\"25\" cy=\"25\" r=\"24\" "
                        "fill=\"#ffd23c\"/></svg>");
    cam = p.AddCamera(1, Color::Black());
    p.AddSprite("Sprites/White", {-0.5f, 0, 0});
    p.AddSprite("Sprites/White", {-0.5f, 1, 0});
    p.AddSprite("Sprites/White", {-0.5f, -1, 0});
    p.AddSprite("Sprites/Red", {-0.5f, 0.5f, 0}, 1);
    p.AddSprite("Sprites/Sun", {0.5f, 0.5f, 0}, 1);
  }
};

TEST_F(EffectPixels, BlurSmoothsAHardEdge) {
  PixelImage sharp = p.Frame();
  ASSERT_EQ(At(sharp, 97, 150), (Rgb{255, 255, 255}));
  ASSERT_EQ(At(sharp, 103, 150), (Rgb{0, 0, 0}));

  auto* blur = cam->GetStagebit()->AddComponent<BlurryEffect>();
  for (int filter : {1, 2}) {
    SCOPED_TRACE(filter);
    blur->FastFilter = filter;
    PixelImage soft = p.Frame();
    if (filter == 1) KeepPicture(soft, "blur");
    // Across the edge the two sides mix; far from it they stay as they were.
    EXPECT_LT(Brightness(soft, 97, 150), 235);
    EXPECT_GT(Brightness(soft, 103, 150), 20);
    EXPECT_GT(Brightness(soft, 97, 150), Brightness(soft, 103, 150));
    EXPECT_GT(Brightness(soft, 20, 150), 240);
    EXPECT_LT(Brightness(soft, 180, 150), 15);
  }
}

// The down-sampled blur is stretched back with filtering on every frame, the first as well: the
// pooled texture it goes through must not decide how it scales.
TEST_F(EffectPixels, TheDownSampledBlurStretchesSmoothlyFromTheFirstFrame) {
  auto* blur = cam->GetStagebit()->AddComponent<BlurryEffect>();
  blur->FastFilter = 2;
  std::vector<PixelImage> frames;
  for (int i = 0; i < 3; ++i) {
    blur->TimeX = 0;  // the same spread each frame
    frames.push_back(p.Frame());
  }
  for (std::size_t i = 1; i < frames.size(); ++i)
    EXPECT_TRUE(frames[i].rgba.size() == frames[0].rgba.size() &&
                std::equal(frames[i].rgba.begin(), frames[i].rgba.end(), frames[0].rgba.begin()))
        << "frame " << i << " differs from the first";
  // Doubled by nearest pixels, columns 2k and 2k + 1 would be equal everywhere across the edge.
  int differing = 0;
  for (int x = 80; x < 120; x += 2) differing += At(frames[0], x, 150) != At(frames[0], x + 1, 150);
  EXPECT_GT(differing, 5);
}

TEST_F(EffectPixels, VignetteDarkensTheCornersAndLeavesTheCentre) {
  cam->BackgroundColor(Color::White());
  p.t.content().Write("Sprites/White.svg", SolidSvg("#ffffff"));
  auto* v = cam->GetStagebit()->AddComponent<KDVignetteComponent>();
  v->Intensity(1.1f);  // clear radius 0.4 image heights
  v->m_Smooth = 0.3f;
  PixelImage img = p.Frame();
  KeepPicture(img, "vignette");
  EXPECT_EQ(At(img, 100, 100), (Rgb{255, 255, 255}));
  for (auto [x, y] : {std::pair{1, 1}, {198, 1}, {1, 198}, {198, 198}}) EXPECT_LT(Brightness(img, x, y), 80) << x << "," << y;

  // Moved to the left edge, the centre of the image falls into the dark too.
  v->CenterPos({-1, 0});
  v->Intensity(1.5f - 0.2f);
  v->m_Smooth = 0.05f;
  img = p.Frame();
  EXPECT_EQ(At(img, 5, 100), (Rgb{255, 255, 255}));
  EXPECT_LT(Brightness(img, 100, 100), 10);
}

TEST_F(EffectPixels, SprayCoversMoreAtFullStrengthThanAtNone) {
  std::ifstream in(GameContentRoot() + "/Textures/Spray.svg");
  ASSERT_TRUE(in) << "the game's spray texture is missing";
  std::stringstream svg;
  svg << in.rdbuf();
  p.t.content().Write("Textures/Spray.svg", svg.str());
  cam->BackgroundColor(Color::White());
  PixelImage clean = p.Frame();
  auto* spray = cam->GetStagebit()->AddComponent<SprayEffect>();

  auto covered = [&](const PixelImage& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (At(img, x, y) != At(clean, x, y)) ++n;
    return n;
  };
  spray->Bullet_4 = 0;
  int none = covered(p.Frame());
  spray->Bullet_1 = 1;
  PixelImage one = p.Frame();
  spray->Bullet_2 = spray->Bullet_3 = spray->Bullet_4 = 1;
  PixelImage all = p.Frame();
  KeepPicture(all, "spray");
  EXPECT_EQ(none, 0);
  EXPECT_GT(covered(one), 200 * 200 / 50);
  EXPECT_GT(covered(all), covered(one));
}

}  // namespace

// Every image step that blits through an effect material runs its program, whether it calls
// the effect blit or the plain one.
TEST_F(EffectPixels, APlainBlitThroughAnEffectMaterialRunsTheEffect) {
  struct PlainVignette : Component {
    std::shared_ptr<Material> m = std::make_shared<Material>(Shader::Find("Hidden/KDVignetteShader"));
    bool HasImageStep() const override { return true; }
    void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
      m->SetColor("_Vignette_Color", Color::Black());
      m->SetVector("_Vignette_Center", {0.5f, 0.5f, 0, 0});
      m->SetVector("_Vignette_Settings", {1.1f, 0.3f, 0, 0});
      Graphics::Blit(src, dst, m.get());
    }
  };
  cam->BackgroundColor(Color::White());
  cam->GetStagebit()->AddComponent<PlainVignette>();
  PixelImage img = p.Frame();
  EXPECT_EQ(At(img, 100, 100), (Rgb{255, 255, 255}));
  EXPECT_LT(Brightness(img, 1, 1), 80);
}

// A sprite whose material has a texture offset shows its texture shifted and wrapped.
TEST_F(EffectPixels, ATextureOffsetScrollsTheSpriteOnScreen) {
  p.t.content().Write("Sprites/Halves.svg",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                      "<rect width=\"50\" height=\"100\" fill=\"#ff0000\"/><rect x=\"50\" width=\"50\" height=\"100\" fill=\"#0000ff\"/></svg>");
  auto* halves = p.AddSprite("Sprites/Halves", {0.5f, -0.5f, 0}, 5);
  auto mat = std::make_shared<Material>(Shader::Find("Sprites/Default"));
  halves->material(mat);
  PixelImage before = p.Frame();
  EXPECT_EQ(At(before, 125, 150), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(before, 175, 150), (Rgb{0, 0, 255}));
  mat->MainTextureOffset({0.5f, 0});
  PixelImage after = p.Frame();
  EXPECT_EQ(At(after, 125, 150), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(after, 175, 150), (Rgb{255, 0, 0}));
}
