#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Debug.h"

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
    Color color = Color::White();
    void DrawOverlay(RenderSystem& rs) override { rs.DrawText(text, style, box, color); }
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

// The software renderer draws a text from a copy in its colour: a new colour must show at
// once, without laying the text out again.
TEST_F(TextPixels, ACachedTextTakesANewColourAtOnce) {
  overlay.text = "Colour";
  overlay.style.size = 40;
  auto count = [](const PixelImage& img, bool (*match)(Color)) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) n += match(img.Pixel(x, y)) ? 1 : 0;
    return n;
  };
  auto white = [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; };
  auto red = [](Color c) { return c.r > 0.9f && c.g < 0.1f && c.b < 0.1f; };
  int ink = count(p.Frame(), white);
  EXPECT_GT(ink, 100);
  overlay.color = {1, 0, 0, 1};
  PixelImage img = p.Frame();
  EXPECT_EQ(count(img, red), ink);
  EXPECT_EQ(count(img, white), 0);
  overlay.color = {1, 1, 1, 0.5f};  // half transparent over black: grey
  img = p.Frame();
  EXPECT_EQ(count(img, red) + count(img, white), 0);
  EXPECT_GT(count(img, [](Color c) { return c.r > 0.45f && c.r < 0.55f && c.g == c.r; }), ink / 2);
  overlay.color = Color::White();
  EXPECT_EQ(count(p.Frame(), white), ink);
  EXPECT_EQ(dev().Text().BlocksRendered(), 1u);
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

namespace {

// Rendered text blocks are kept in the cache directory: a later app draws and measures the same
// texts from them, pixel for pixel; a damaged entry is removed and rendered again; a text that
// differs only in size or wrap width is another entry.
struct CachedText {
  explicit CachedText(const std::string& cache) : p(400, 200, cache) {
    p.AddCamera(1, Color::Black());
    p.rs->AddOverlay(&overlay);
  }
  ~CachedText() { p.rs->RemoveOverlay(&overlay); }
  struct Overlay : RenderOverlay {
    std::string text = "Cached words\nand a second line";
    TextStyle style;
    void DrawOverlay(RenderSystem& rs) override { rs.DrawText(text, style, {10, 10, 380, 180}, Color(0.9f, 0.4f, 0.2f, 1)); }
  } overlay;
  std::uint64_t Rendered() { return static_cast<SdlRenderDevice&>(p.rs->Device()).Text().BlocksRendered(); }
  PixelApp p;
};

std::vector<std::filesystem::path> TextEntries(const TempDir& cache) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(cache.Path() / "texts", ec))
    if (e.path().extension() == ".text") out.push_back(e.path());
  return out;
}

TEST(TextCache, ALaterAppDrawsAndMeasuresTheSameTextFromTheCache) {
  TempDir cache;
  TextStyle wrapped;
  wrapped.size = 24;
  wrapped.wrap = true;
  PixelImage first;
  Vector2 measured;
  {
    CachedText t(cache.Str());
    t.overlay.style.size = 30;
    first = t.p.Frame();
    measured = t.p.rs->MeasureText("one two three four", wrapped, 120);
  }
  ASSERT_EQ(TextEntries(cache).size(), 1u) << "the drawn text is kept (a measure alone is not)";
  {
    CachedText t(cache.Str());
    t.overlay.style.size = 30;
    PixelImage again = t.p.Frame();
    ASSERT_EQ(again.rgba.size(), first.rgba.size());
    EXPECT_TRUE(std::equal(again.rgba.begin(), again.rgba.end(), first.rgba.begin())) << "the same pixels from the cache";
    EXPECT_EQ(t.Rendered(), 0u) << "nothing laid out or rendered";
    EXPECT_EQ(t.p.rs->MeasureText("one two three four", wrapped, 120), measured);
    t.overlay.style.size = 31;
    t.p.Frame();
    t.overlay.text = "Cached words";
    t.p.Frame();
  }
  EXPECT_EQ(TextEntries(cache).size(), 3u) << "another size and another text are other entries";

  // Damage every entry: each is removed with a warning, rendered again, and drawn the same.
  for (const auto& e : TextEntries(cache)) std::filesystem::resize_file(e, std::filesystem::file_size(e) - 3);
  Debug::ClearCaptured();
  {
    CachedText t(cache.Str());
    t.overlay.style.size = 30;
    PixelImage again = t.p.Frame();
    EXPECT_TRUE(std::equal(again.rgba.begin(), again.rgba.end(), first.rgba.begin()));
    EXPECT_EQ(t.Rendered(), 1u) << "rendered again";
  }
  EXPECT_TRUE(Debug::Contains("is damaged", LogLevel::Warning));
}

}  // namespace
