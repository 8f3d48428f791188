#include <gtest/gtest.h>

#include "engine/platform/sdl/SdlRenderDevice.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace Vanto;
using namespace VantoTest;

namespace {

int InkPixels(const PixelImage& img, Rect r) {
  int n = 0;
  for (int y = int(r.y); y < int(r.yMax()); ++y)
    for (int x = int(r.x); x < int(r.xMax()); ++x)
      if (img.Pixel(x, y).r > 0.5f) ++n;
  return n;
}

struct TextPixels : ::testing::Test {
  PixelApp p{400, 200};
  SdlRenderDevice& dev() { return static_cast<SdlRenderDevice&>(p.rs->Device()); }
  // Draws one white text over a black screen through an overlay.
  struct Overlay : RenderOverlay {
    std::string text;
    TextStyle style;
    Rect box{0, 0, 400, 200};
    void DrawOverlay(RenderSystem& rs) override { rs.DrawText(text, style, box, Color::White()); }
  } overlay;
  void SetUp() override {
    p.AddCamera(1, Color::Black());
    p.rs->AddOverlay(&overlay);
  }
  void TearDown() override { p.rs->RemoveOverlay(&overlay); }
};

TEST_F(TextPixels, EveryScriptDrawsInk) {
  overlay.style.size = 40;
  struct Case {
    const char* what;
    const char* text;
  } cases[] = {{"Chinese", "中文"}, {"Japanese", "日本語"}, {"Korean", "한국어"}, {"Latin", "English"}};
  for (auto& c : cases) {
    overlay.text = c.text;
    int ink = InkPixels(p.Frame(), {0, 0, 400, 200});
    EXPECT_GT(ink, 150) << c.what;
  }
  // A character no installed font has must not break the text around it.
  overlay.text = std::string("A\xF0\x9F\x80\x80") + "B";
  EXPECT_GT(InkPixels(p.Frame(), {0, 0, 400, 200}), 50);
}

TEST_F(TextPixels, AlignmentAndWrappingPlaceTheTextInItsBox) {
  overlay.style.size = 30;
  overlay.text = "Hi";
  overlay.style.alignment = TextAnchor::UpperLeft;
  PixelImage left = p.Frame();
  EXPECT_GT(InkPixels(left, {0, 0, 100, 60}), 20);
  EXPECT_EQ(InkPixels(left, {200, 0, 200, 200}), 0);
  overlay.style.alignment = TextAnchor::LowerRight;
  PixelImage right = p.Frame();
  EXPECT_EQ(InkPixels(right, {0, 0, 200, 200}), 0);
  EXPECT_GT(InkPixels(right, {300, 140, 100, 60}), 20);

  // Wrapping: a Latin text breaks at spaces, a CJK text between characters.
  TextStyle s;
  s.size = 30;
  Vector2 one = p.rs->MeasureText("one two three four", s, 0);
  Vector2 wrapped = p.rs->MeasureText("one two three four", s, 120);
  EXPECT_LE(wrapped.x, 120);
  EXPECT_GE(wrapped.y, one.y * 3);
  Vector2 cjk = p.rs->MeasureText("日本語日本語日本語", s, 100);
  EXPECT_LE(cjk.x, 100);
  EXPECT_GE(cjk.y, one.y * 3);
}

TEST_F(TextPixels, AnUnchangedTextIsRenderedOnce) {
  overlay.text = "cached 文字";
  p.t.Step(5);
  EXPECT_EQ(dev().Text().BlocksRendered(), 1u);
  overlay.text = "changed 文字";
  p.t.Step(2);
  EXPECT_EQ(dev().Text().BlocksRendered(), 2u);
}

TEST_F(TextPixels, ABrokenContentFontFallsBackToTheSystemFonts) {
  p.t.content().Write("Fonts/Broken.ttf", "not a font at all");
  overlay.style.font = Resources::Load<Font>("Fonts/Broken");
  ASSERT_TRUE(overlay.style.font);
  overlay.text = "Still here";
  overlay.style.size = 30;
  EXPECT_GT(InkPixels(p.Frame(), {0, 0, 400, 200}), 50);
  EXPECT_TRUE(Debug::Contains("Fonts/Broken", LogLevel::Error));
}

}  // namespace
