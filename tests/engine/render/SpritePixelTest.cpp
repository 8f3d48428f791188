#include <gtest/gtest.h>

#include "tests/engine/render/RenderTestSupport.h"

using namespace Vanto;
using namespace VantoTest;

namespace {

// A 200 x 200 screen with camera size 1: 100 pixels per unit, so a 100 x 100 sprite covers
// half the screen's width.
struct SpritePixels : ::testing::Test {
  PixelApp p;
  void SetUp() override {
    p.t.content().Write("Sprites/Red.svg", SolidSvg("#ff0000"));
    p.t.content().Write("Sprites/Blue.svg", SolidSvg("#0000ff"));
    p.AddCamera(1, Color::Black());
  }
};

TEST_F(SpritePixels, SortingOrderDecidesWhichOverlappingSpriteShows) {
  auto* red = p.AddSprite("Sprites/Red", {-0.25f, 0, 0}, 1);
  auto* blue = p.AddSprite("Sprites/Blue", {0.25f, 0, 0}, 0);
  PixelImage img = p.Frame();
  // Red spans x 25..125, blue 75..175: the overlap 75..125 shows the higher order.
  EXPECT_EQ(At(img, 100, 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(img, 150, 100), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(img, 10, 100), (Rgb{0, 0, 0}));

  red->sortingOrder(0);
  blue->sortingOrder(1);
  EXPECT_EQ(At(p.Frame(), 100, 100), (Rgb{0, 0, 255}));

  // Same order: the nearer one (smaller z, camera looks along +z) is drawn last.
  blue->sortingOrder(0);
  red->GetTransform()->Position({-0.25f, 0, -1});
  EXPECT_EQ(At(p.Frame(), 100, 100), (Rgb{255, 0, 0}));

  // The UI layer is drawn above every order of the default layer.
  blue->sortingLayerName("KDUILayer");
  red->sortingOrder(1000);
  EXPECT_EQ(At(p.Frame(), 100, 100), (Rgb{0, 0, 255}));
}

// Rotated and flipped sprites take their own path on the offscreen surface: check the turn's
// direction, the placement about the pivot, the flip, and a half-transparent tint.
TEST_F(SpritePixels, RotatedAndFlippedSpritesKeepTheirPlaceAndOrientation) {
  p.t.content().Write("Sprites/Halves.svg",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"40\">"
                      "<rect x=\"0\" y=\"0\" width=\"50\" height=\"20\" fill=\"#ff0000\"/>"
                      "<rect x=\"50\" y=\"0\" width=\"50\" height=\"20\" fill=\"#00ff00\"/>"
                      "<rect x=\"0\" y=\"20\" width=\"100\" height=\"20\" fill=\"#0000ff\"/></svg>");
  auto* s = p.AddSprite("Sprites/Halves", {0, 0, 0});
  // A quarter turn counter-clockwise: the top (red left, green right) faces left, the left end
  // faces down; the picture spans x 80..120, y 50..150.
  s->GetTransform()->LocalEulerAngles({0, 0, 90});
  PixelImage img = p.Frame();
  EXPECT_EQ(At(img, 90, 130), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(img, 90, 70), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(img, 110, 100), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(img, 60, 100), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(img, 100, 45), (Rgb{0, 0, 0}));

  // Flipped, not turned: green on the left.
  s->GetTransform()->LocalEulerAngles({0, 0, 0});
  s->flipX(true);
  img = p.Frame();
  EXPECT_EQ(At(img, 70, 90), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(img, 130, 90), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(img, 100, 110), (Rgb{0, 0, 255}));

  // Half turn of the flipped picture, half transparent over black: blue on top, red below left.
  s->GetTransform()->LocalEulerAngles({0, 0, 180});
  s->color({1, 1, 1, 0.5f});
  img = p.Frame();
  EXPECT_NEAR(At(img, 70, 110).r, 128, 2);
  EXPECT_EQ(At(img, 70, 110).g, 0);
  EXPECT_NEAR(At(img, 130, 110).g, 128, 2);
  EXPECT_NEAR(At(img, 100, 90).b, 128, 2);
}

// In a window a frame that would draw what is on screen already is skipped; any change must
// still show in the next frame.
TEST_F(SpritePixels, AWindowFrameIsOnlySkippedWhenNothingChanged) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("frames", 0, 0, 200, 200, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(window) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_TRUE(renderer) << SDL_GetError();
  auto owned = std::make_unique<SdlRenderDevice>(renderer, true);
  SdlRenderDevice* dev = owned.get();
  p.rs->SetDevice(std::move(owned));

  auto* red = p.AddSprite("Sprites/Red", {-0.5f, 0, 0});
  p.t.Step(2);
  EXPECT_EQ(dev->FramesSkipped(), 1u);
  PixelImage img = *p.rs->ReadPixels();
  EXPECT_EQ(At(img, 50, 100), (Rgb{255, 0, 0}));

  red->GetTransform()->Position({0.5f, 0, 0});
  img = p.Frame();
  EXPECT_EQ(dev->FramesSkipped(), 1u);
  EXPECT_EQ(At(img, 50, 100), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(img, 150, 100), (Rgb{255, 0, 0}));

  red->color({1, 1, 1, 0.5f});
  EXPECT_NEAR(At(p.Frame(), 150, 100).r, 128, 2);
  p.t.Step();
  EXPECT_EQ(dev->FramesSkipped(), 2u);

  // A material's outline is part of what is drawn, though the material stays the same object.
  red->color({1, 1, 1, 1});
  auto mat = std::make_shared<Material>(Shader::Find("KordoUI/KDUIOutLine"));
  mat->SetColor("_OutLineColor", Color(0, 1, 0, 1));
  mat->SetFloat("_OutLineSpread", 0.05f);
  red->material(mat);
  p.t.Step(3);  // the colour changes; without its keyword the outline material draws the same
  EXPECT_EQ(dev->FramesSkipped(), 4u);
  mat->EnableKeyword("OUTLINE_ENABLE");
  p.t.Step();
  EXPECT_EQ(dev->FramesSkipped(), 4u);
  EXPECT_EQ(At(*p.rs->ReadPixels(), 97, 100), (Rgb{0, 255, 0}));

  p.rs->SetDevice(nullptr);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(SpritePixels, GreyKeywordDrawsARedSpriteGrey) {
  auto* red = p.AddSprite("Sprites/Red", {0, 0, 0});
  auto mat = std::make_shared<Material>(Shader::Find("KordoUI/Default"));
  red->material(mat);
  EXPECT_EQ(At(p.Frame(), 100, 100), (Rgb{255, 0, 0}));
  mat->EnableKeyword("VANTO_KORDOUI_ISGRAY");
  Rgb grey = At(p.Frame(), 100, 100);
  EXPECT_EQ(grey.r, grey.g);
  EXPECT_EQ(grey.g, grey.b);
  EXPECT_NEAR(grey.r, 76, 2) << grey;  // luminance of pure red
  mat->DisableKeyword("VANTO_KORDOUI_ISGRAY");
  EXPECT_EQ(At(p.Frame(), 100, 100), (Rgb{255, 0, 0}));

  // The tint is part of what turns grey: a red sprite tinted green must not come out green.
  red->color({0, 1, 0, 1});
  mat->EnableKeyword("VANTO_KORDOUI_ISGRAY");
  Rgb tinted = At(p.Frame(), 100, 100);
  EXPECT_EQ(tinted.r, tinted.g) << tinted;
  EXPECT_EQ(tinted.g, tinted.b) << tinted;
}

TEST_F(SpritePixels, OutlineDrawsAroundTheSpriteInItsColour) {
  auto* red = p.AddSprite("Sprites/Red", {0, 0, 0});
  auto mat = std::make_shared<Material>(Shader::Find("KordoUI/KDUIOutLine"));
  mat->SetColor("_OutLineColor", Color(0, 1, 0, 1));
  mat->SetFloat("_OutLineSpread", 0.05f);  // 5 px of a 100 px sprite
  red->material(mat);
  EXPECT_EQ(At(p.Frame(), 47, 100), (Rgb{0, 0, 0}));
  mat->EnableKeyword("OUTLINE_ENABLE");
  PixelImage img = p.Frame();
  EXPECT_EQ(At(img, 47, 100), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(img, 100, 100), (Rgb{255, 0, 0}));
  mat->EnableKeyword("VANTO_KORDOUI_ISGRAY");
  Rgb centre = At(p.Frame(), 100, 100);
  EXPECT_EQ(centre.r, centre.g) << centre;
}

TEST_F(SpritePixels, AmbientColourTintsSceneSpritesButNotTheUILayer) {
  p.AddSprite("Sprites/Red", {-0.5f, 0, 0});
  auto* ui = p.AddSprite("Sprites/Red", {0.5f, 0, 0});
  ui->sortingLayerName("KDUILayer");
  RenderSettings::AmbientLight(Color(0.5f, 0.5f, 0.5f, 1));
  PixelImage img = p.Frame();
  EXPECT_NEAR(At(img, 50, 100).r, 128, 2);
  EXPECT_EQ(At(img, 150, 100), (Rgb{255, 0, 0}));
}

TEST_F(SpritePixels, SvgSpriteIsRasterisedAtTheSizeItIsDrawn) {
  p.t.content().Write("Sprites/Dot.svg",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
                      "<circle cx=\"10\" cy=\"10\" r=\"10\" fill=\"#ffffff\"/></svg>");
  auto* dot = p.AddSprite("Sprites/Dot", {0, 0, 0});
  auto tex = dot->sprite()->GetTexture();
  // Natural size: 20 px across.
  PixelImage small = p.Frame();
  EXPECT_EQ(At(small, 100, 100), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(small, 112, 100), (Rgb{0, 0, 0}));
  // Eight times bigger: 160 px across, drawn from its own rasterisation, so the edge of the
  // circle stays sharp (a scaled-up 20 px picture would blur over about 8 px).
  dot->GetTransform()->LocalScale({8, 8, 1});
  PixelImage big = p.Frame();
  EXPECT_EQ(tex->RasterCount(), 2u);
  EXPECT_EQ(At(big, 100, 100), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(big, 100, 24), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(big, 100, 17), (Rgb{0, 0, 0}));
  int soft = 0;
  for (int y = 10; y < 30; ++y)
    if (int v = At(big, 100, y).r; v > 10 && v < 245) ++soft;
  EXPECT_LE(soft, 2) << "pixels of the edge that are neither inside nor outside";
}

// Stretched by a pixel in one direction (the raster keeps the SVG's aspect, the draw does not):
// the whole drawn rectangle is covered, nothing beyond it.
TEST_F(SpritePixels, ARasterAPixelOffTheDrawnSizeCoversItExactly) {
  p.t.content().Write("Sprites/Square.svg", SolidSvg("#ffffff", 20, 20));
  auto* square = p.AddSprite("Sprites/Square", {0, 0, 0});
  square->GetTransform()->LocalScale({1.05f, 1, 1});  // 21 x 20 pixels
  PixelImage img = p.Frame();
  int white = 0, other = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      Rgb c = At(img, x, y);
      white += c == Rgb{255, 255, 255};
      other += !(c == Rgb{255, 255, 255}) && !(c == Rgb{0, 0, 0});
    }
  EXPECT_EQ(white, 21 * 20);
  EXPECT_EQ(other, 0) << "no blended edge";
}

TEST_F(SpritePixels, SnapshotIntoARenderTextureKeepsTheCameraView) {
  p.AddSprite("Sprites/Red", {0, 0, 0});
  auto* camObj = Stagebit::Create("Snapshot");
  camObj->GetTransform()->Position({0, 0, -10});
  auto* snap = camObj->AddComponent<Camera>();
  snap->OrthographicSize(1);
  snap->BackgroundColor(Color(0, 0, 1, 1));
  snap->Enabled(false);
  auto tex = std::make_shared<RenderTexture>(50, 50);
  p.Frame();
  snap->TargetTexture(tex);
  snap->Render();
  snap->TargetTexture(nullptr);
  // Moving the sprite away afterwards does not change the snapshot.
  p.AddSprite("Sprites/Blue", {0, 0, -1});
  p.Frame();
  auto img = p.rs->ReadPixels(tex.get());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 50);
  EXPECT_EQ(At(*img, 25, 25), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(*img, 2, 2), (Rgb{0, 0, 255}));
}

}  // namespace

namespace {

// A 64 x 16 picture whose 8 x 8 blocks are of every kind the offscreen 1:1 copy treats apart:
// clear, opaque in one colour, opaque in stripes, translucent in one colour, half clear and
// half opaque, with runs of each beside one another.
constexpr const char* kBlocks =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"16\" shape-rendering=\"crispEdges\">"
    "<rect x=\"16\" y=\"0\" width=\"16\" height=\"16\" fill=\"#ff0000\"/>"
    "<rect x=\"32\" y=\"0\" width=\"1\" height=\"16\" fill=\"#00ff00\"/><rect x=\"33\" y=\"0\" width=\"1\" height=\"16\" fill=\"#0000ff\"/>"
    "<rect x=\"34\" y=\"0\" width=\"6\" height=\"16\" fill=\"#00ffff\"/>"
    "<rect x=\"40\" y=\"0\" width=\"8\" height=\"16\" fill=\"#0000ff\" fill-opacity=\"0.5\"/>"
    "<rect x=\"48\" y=\"0\" width=\"4\" height=\"16\" fill=\"#00ff00\"/>"
    "<rect x=\"56\" y=\"0\" width=\"8\" height=\"8\" fill=\"#ffff00\"/><rect x=\"56\" y=\"8\" width=\"8\" height=\"8\" fill=\"#ff00ff\"/>"
    "</svg>";

}  // namespace

// Drawn at its own size, partly off the right edge of the screen, each pixel is the picture's
// put over the background the way SDL blends (clear shows the background, opaque replaces it).
TEST_F(SpritePixels, AOneToOneCopyBlendsEveryKindOfBlockExactly) {
  PixelApp q;
  q.AddCamera(1, Color(0.25f, 0.5f, 0.75f, 1));
  q.t.content().Write("Sprites/Blocks.svg", kBlocks);
  auto* blocks = q.AddSprite("Sprites/Blocks", {0.9f, 0, 0});  // left edge at x 158, top at y 92
  const PixelImage screen = q.Frame();
  const PixelImage& picture = blocks->sprite()->GetTexture()->Pixels();
  ASSERT_EQ(picture.width, 64);
  const int bg[3] = {64, 128, 191};
  int translucent = 0, clear = 0;
  for (int y = 80; y < 120; ++y)
    for (int x = 140; x < 200; ++x) {
      const bool inside = x >= 158 && y >= 92 && y < 108;
      const std::uint8_t* s = inside ? picture.rgba.data() + (std::size_t(y - 92) * 64 + std::size_t(x - 158)) * 4 : nullptr;
      const int a = s ? s[3] : 0;
      translucent += a > 0 && a < 255;
      clear += s && a == 0;
      Rgb want{};
      int* w[3] = {&want.r, &want.g, &want.b};
      for (int c = 0; c < 3; ++c) *w[c] = a == 255 ? s[c] : a == 0 ? bg[c] : (s[c] * a >> 8) + (bg[c] * (255 - a) >> 8);
      ASSERT_EQ(At(screen, x, y), want) << "at " << x << ", " << y;
    }
  EXPECT_GT(translucent, 0);
  EXPECT_GT(clear, 0);
}

// A picture drawn about 0.845 times its size: its raster may round to 203 x 371 while its
// rectangle rounds to 372 rows. The copy keeps within the raster (under ASan the golden shots
// showed the row after the last being read) and ends at its last row.
TEST(SpriteRaster, ARasterRoundedSmallerThanItsRectangleIsNotReadPastItsEnd) {
  PixelApp p(400, 400);
  p.t.content().Write("Sprites/Tall.svg", SolidSvg("#ff0000", 240, 440));
  p.AddCamera(400.0f / (2 * 84.507f), Color::Black());  // the levels' pixels per unit at 540 x 960
  p.AddSprite("Sprites/Tall", {0, 0, 0});
  PixelImage img = p.Frame();
  int top = -1, bottom = -1;
  for (int y = 0; y < 400; ++y)
    if (At(img, 200, y) == (Rgb{255, 0, 0})) {
      if (top < 0) top = y;
      bottom = y;
    }
  EXPECT_NEAR(bottom - top + 1, 372, 1);
  EXPECT_EQ(At(img, 200, bottom + 1), (Rgb{0, 0, 0}));
}
