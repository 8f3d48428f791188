/*
 * Checks render textures that come from content files: a camera draws into one, a sprite and an
 * image show it, and malformed descriptions are reported. Two tests load the same feed scene, once
 * on the SDL software renderer, where pixels are read back, and once on a recording device, where
 * draw calls are counted. The last test uses no scene: it writes broken files beside a good one,
 * loads each by name, then holds the content check's list against the same table of cases. Content
 * has to be written before the load or the check that reads it.
 */
#include <gtest/gtest.h>

#include "engine/core/ContentCheck.h"
#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace Vanto;
using namespace VantoTest;

namespace {

// A feed camera far to the right sees a green square into "RenderTextures/Feed"; the main
// camera shows it through a sprite renderer, and an overlay canvas through an image.
void WriteFeedScene(const TempDir& content) {
  content.Write("Sprites/Green.svg", SolidSvg("#00ff00"));
  content.Write("RenderTextures/Feed.rendertexture.json", R"({"width": 64, "height": 64})");
  // The feed camera clears to red, so green in the feed proves that the square was drawn and not
  // just the clear. On a square screen the main camera shows x from -1 to 1, so the green square
  // at x 100 can reach the screen only by way of the texture.
  content.Write("Scenes/Feed.scene.json", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "fields": {"m_OrthographicSize": 1, "m_BackgroundColor": "#000000"}}]},
    {"name": "Feed Camera", "position": [100, 0, -10],
     "components": [{"type": "Camera", "fields": {"m_OrthographicSize": 0.5, "m_Depth": -1, "m_BackgroundColor": "#ff0000",
                                                   "m_TargetTexture": "RenderTextures/Feed"}}]},
    {"name": "Seen", "position": [100, 0, 0],
     "components": [{"type": "SpriteRenderer", "fields": {"m_Sprite": "Sprites/Green"}}]},
    {"name": "Monitor", "position": [0.5, -0.5, 0],
     "components": [{"type": "SpriteRenderer", "fields": {"m_Sprite": "RenderTextures/Feed"}}]},
    {"name": "Canvas", "transform": {"type": "RectTransform"},
     "components": [{"type": "Canvas"}],
     "children": [
      {"name": "Screen", "transform": {"type": "RectTransform",
        "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [20, 20], "sizeDelta": [80, 80]}},
       "components": [{"type": "Image", "fields": {"m_Sprite": "RenderTextures/Feed"}}]}]}
  ]})");
}

TEST(RenderTextureContent, ACameraDrawsIntoItAndAnImageAndASpriteShowIt) {
  // The default 200 x 200 screen with an orthographic size of 1 gives 100 pixels per world unit.
  // World (0.5, -0.5) is therefore 50 pixels right of and below the centre (100, 100), at (150,
  // 150) from the top left.
  PixelApp p;
  WriteFeedScene(p.t.content());
  Debug::ClearCaptured();
  SceneManager::LoadScene("Feed");
  p.t.Step();
  // Frame steps once more before it reads, so these pixels come from the second step after the
  // load.
  PixelImage img = p.Frame();
  ASSERT_FALSE(img.Empty());
  // The image's box is x 20..100, y 20..100 from the bottom: rows 100..180 from the top.
  EXPECT_TRUE(Near(At(img, 60, 140), {0, 255, 0})) << At(img, 60, 140);
  // The monitor sprite: 64 px around world (0.5, -0.5), the screen's (150, 50) from the bottom.
  EXPECT_TRUE(Near(At(img, 150, 150), {0, 255, 0})) << At(img, 150, 150);
  // Black rather than red also shows that the feed camera's clear did not reach the screen.
  EXPECT_TRUE(Near(At(img, 10, 10), {0, 0, 0})) << "outside both the main camera shows its background";

  auto rt = Resources::Load<RenderTexture>("RenderTextures/Feed");
  ASSERT_TRUE(rt);
  EXPECT_EQ(rt->Width(), 64);
  EXPECT_EQ(rt->Height(), 64);
  // Reading the texture itself separates a feed that was never drawn from one that was drawn but
  // not shown.
  auto seen = p.rs->ReadPixels(rt.get());
  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(Near(At(*seen, 32, 32), {0, 255, 0}));
  EXPECT_FALSE(Debug::Contains("", LogLevel::Error));
}

TEST(RenderTextureContent, OnTheNullRendererTheFeedIsRecordedAndNothingFails) {
  TestApp t;
  WriteFeedScene(t.content());
  Debug::ClearCaptured();
  SceneManager::LoadScene("Feed");
  t.Step(3);
  auto rt = Resources::Load<RenderTexture>("RenderTextures/Feed");
  ASSERT_TRUE(rt);
  auto* rec = t.app().GetSystem<RenderSystem>()->Recorder();
  ASSERT_TRUE(rec);
  int intoFeed = 0, showingFeed = 0;
  // A call's target is the id of the texture it draws into, and 0 stands for the screen. The kind
  // test keeps only quads in the second count.
  for (auto& c : rec->calls) {
    if (c.target == rt->Id()) ++intoFeed;
    if (c.kind == NullRenderDevice::Call::Quad && c.target == 0 && c.what == "RenderTextures/Feed") ++showingFeed;
  }
  // A lower bound, since further calls into the feed would do no harm.
  EXPECT_GE(intoFeed, 2) << "the clear and the green sprite";
  // An exact count after three steps: it expects the recorder to hold one frame's calls, as two
  // quads from each of three frames would make 6.
  EXPECT_EQ(showingFeed, 2) << "the monitor sprite and the image";
  EXPECT_FALSE(Debug::Contains("", LogLevel::Error));
}

TEST(RenderTextureContent, BrokenFilesAreFormatErrorsNamingTheFileAndTheContentCheckReportsThem) {
  TestApp t;
  // The reason is only a part of the expected message, so the wording around it may change without
  // breaking the test.
  struct Case {
    const char* file;
    const char* text;
    const char* reason;
  };
  // Each case breaks one rule. 0 and 4097 lie just outside the allowed 1 to 4096, while the good
  // file written below uses 4096 and 1, the bounds themselves.
  const Case cases[] = {
      {"RT/Zero", R"({"width": 0, "height": 8})", "\"width\" must be a whole number of pixels from 1 to 4096"},
      {"RT/Huge", R"({"width": 8, "height": 4097})", "\"height\" must be a whole number of pixels from 1 to 4096"},
      {"RT/Fraction", R"({"width": 8.5, "height": 8})", "\"width\" must be a whole number"},
      {"RT/Missing", R"({"width": 8})", "\"height\" is missing"},
      {"RT/Unknown", R"({"width": 8, "height": 8, "format": "RGB565"})", "unknown key \"format\""},
      {"RT/Scale", R"({"width": 8, "height": 8, "pixelsPerUnit": 0})", "\"pixelsPerUnit\" must be a number above 0"},
      {"RT/List", R"([8, 8])", "is an object"},
      {"RT/Text", R"({"width": 8,)", "not JSON"},
  };
  for (const Case& c : cases) t.content().Write(std::string(c.file) + ".rendertexture.json", c.text);
  t.content().Write("RT/Good.rendertexture.json", R"({"width": 4096, "height": 1, "pixelsPerUnit": 50})");

  for (const Case& c : cases) {
    try {
      Resources::Load<RenderTexture>(c.file);
      // Reached only if the load returns instead of throwing. An exception of another type is not
      // caught here and fails the test as well.
      ADD_FAILURE() << c.file << " loaded";
    } catch (const FormatError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(std::string(c.file) + ".rendertexture.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
  }
  // The same kind of file loaded as a sprite: the size and scale must come through, and its
  // texture must have a render source.
  auto good = LoadSpriteReference("RT/Good");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->GetTexture()->Width(), 4096);
  EXPECT_FLOAT_EQ(good->PixelsPerUnit(), 50);
  EXPECT_NE(good->GetTexture()->RenderSource(), nullptr);

  auto problems = CheckContent();
  std::vector<std::string> files;
  for (auto& pr : problems) files.push_back(pr.file);
  // Sorted first because std::unique drops only neighbouring duplicates, and so that the order in
  // which the check visits files does not matter.
  std::sort(files.begin(), files.end());
  std::vector<std::string> want;
  for (const Case& c : cases) want.push_back(std::string(c.file) + ".rendertexture.json");
  std::sort(want.begin(), want.end());
  // Each broken file once or more (as a render texture and as a sprite), the good one never.
  files.erase(std::unique(files.begin(), files.end()), files.end());
  // Comparing whole lists catches both a broken file that was missed and a sound one that was
  // reported.
  EXPECT_EQ(files, want);
}

}  // namespace
