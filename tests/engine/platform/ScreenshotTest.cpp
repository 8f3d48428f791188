/*
 * Checks screenshots where pixels exist and where they do not. The first test fills a temporary
 * content directory with the project's sprites, its engine configuration and a scene written here,
 * runs lwgame on it and samples the picture that comes back. The second asks the RenderSystem of
 * an app on the null device for a screenshot, steps one frame, then looks at the written flag, the
 * disk and the log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "tests/support/LwgameRun.h"

namespace {

namespace fs = std::filesystem;

// The sample pictures of the project, a scene that shows them with a text in four scripts.
void WriteShotContent(const VantoTest::TempDir& dir) {
  fs::path sprites = fs::path(VantoTest::GameContentRoot()) / "Sprites";
  fs::copy(sprites, dir.Path() / "Sprites", fs::copy_options::recursive);
  // lwgame starts the framework, which reads the engine configuration.
  fs::copy_file(fs::path(VantoTest::GameContentRoot()) / "KDEngineConfig.asset.json", dir.Path() / "KDEngineConfig.asset.json");
  // The sprites are named in both ways a scene can use: an atlas entry after "#", and the path of
  // a single picture, as for the sun. The raw string keeps the backslash in the title's text, so
  // the JSON parser, not the C++ compiler, turns \n into the line break.
  dir.Write("Scenes/Shot.scene.json", R"({
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "fields": {"m_OrthographicSize": 4.8, "m_BackgroundColor": "#8ecdf5"}}]},
    {"name": "Hill", "position": [0, -3.3, 0], "scale": [1.05, 1.05, 1],
     "components": [{"type": "SpriteRenderer", "fields": {"m_Sprite": "Sprites/Sample#Hill"}}]},
    {"name": "Sun", "position": [1.4, 3, 0],
     "components": [{"type": "SpriteRenderer", "fields": {"m_Sprite": "Sprites/Sample/Sun", "m_SortingOrder": -1}}]},
    {"name": "Tree", "position": [-1.4, -2.2, 0],
     "components": [{"type": "SpriteRenderer", "fields": {"m_Sprite": "Sprites/Sample#Tree", "m_SortingOrder": 1}}]},
    {"name": "Star", "position": [-1.6, 3.2, 0],
     "components": [{"type": "SpriteRenderer", "fields": {"m_Sprite": "Sprites/Sample#Star"}}]},
    {"name": "Heart", "position": [0.6, -2.4, 0], "rotation": [0, 0, 20],
     "components": [{"type": "SpriteRenderer", "fields": {"m_Sprite": "Sprites/Sample#Heart", "m_SortingOrder": 2}}]},
    {"name": "Title", "position": [0, 1, 0],
     "components": [{"type": "TextRenderer", "fields": {"m_Text": "English 中文\n日本語 한국어", "m_FontSize": 48,
                     "m_Color": "#1a237e", "m_Size": [5, 2]}}]}
  ]
})");
}

TEST(Screenshot, HeadlessRunWritesTheFrameAsPng) {
  if (!VantoTest::LwgameBuilt()) GTEST_SKIP() << "lwgame is not built in " << fs::current_path();
  VantoTest::TempDir dir;
  WriteShotContent(dir);
  auto run = VantoTest::RunLwgameShot(dir, dir.Str(), "Shot", 3, "shot");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // Stops the test here, because the checks below dereference the image.
  ASSERT_TRUE(run.image) << run.log;

  // Read back: the frame's size, the sky at the top, the hill at the bottom.
  auto& tex = run.image;
  EXPECT_EQ(tex->Width(), 540);
  EXPECT_EQ(tex->Height(), 960);
  // The camera's half-height of 4.8 over 960 rows gives 100 pixels per unit, so column 270, row
  // 950 shows the world point (0, -4.7), while (10, 10) lies above and left of the star and the
  // sun.
  Vanto::Color sky = tex->Pixels().Pixel(10, 10), ground = tex->Pixels().Pixel(270, 950);
  // The scene's background is #8ecdf5, whose blue is 245 / 255, about 0.961; 0.02 allows about
  // five levels of difference.
  EXPECT_NEAR(sky.b, 0xf5 / 255.0, 0.02);
  EXPECT_GT(ground.g, ground.r + 0.2f);
}

TEST(Screenshot, WithoutPixelsNoFileIsWrittenAndTheReasonIsLogged) {
  VantoTest::TestApp t;  // the null device
  auto* rs = t.app().GetSystem<Vanto::RenderSystem>();
  fs::path file = t.data().Path() / "none.png";
  rs->RequestScreenshot(file.string());
  // The checks follow a whole frame, so a file written late in it would be noticed too.
  t.Step();
  EXPECT_FALSE(rs->ScreenshotWritten());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(Vanto::Debug::Contains("has no pixels", Vanto::LogLevel::Error));
}

}  // namespace
