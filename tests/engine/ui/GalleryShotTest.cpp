// The UI gallery as a player sees it: lwgame renders the scene headless into a PNG, which is
// read back and checked at a few places of the panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/LwgameRun.h"

namespace {

namespace fs = std::filesystem;
using VantoTest::At;
using VantoTest::Rgb;

// Near a colour, allowing for filtering and rounding.
using VantoTest::Near;

TEST(UIGalleryShot, HeadlessFrameShowsThePanelItsWidgetsAndItsText) {
  if (!VantoTest::LwgameBuilt()) GTEST_SKIP() << "lwgame is not built in " << fs::current_path();
  VantoTest::TempDir dir;
  auto run = VantoTest::RunLwgameShot(dir, VantoTest::GameContentRoot(), "UIGallery", 5, "gallery");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_TRUE(run.image) << run.log;
  EXPECT_EQ(run.log.find("rror"), std::string::npos) << "the gallery loads without errors:\n" << run.log;
  const Vanto::PixelImage& img = run.image->Pixels();
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  // 540 x 960 on a 640-wide reference: 0.84375 pixels per UI unit; the panel is inset by 40
  // units (34 px) at the sides and 80 (68 px) at the top and bottom.
  EXPECT_TRUE(Near(At(img, 10, 480), {0x10, 0x18, 0x20})) << "camera background outside the panel";
  EXPECT_TRUE(Near(At(img, 45, 480), {0x1E, 0x2A, 0x3A})) << "panel";
  EXPECT_TRUE(Near(At(img, 34, 68), {0x10, 0x18, 0x20}, 12)) << "the panel's corner is rounded";
  EXPECT_TRUE(Near(At(img, 80, 240), {0x3C, 0x8D, 0xDE})) << "the reset button";
  EXPECT_TRUE(Near(At(img, 100, 355), {0x6F, 0xCF, 0x6F})) << "the slider's fill up to the middle";
  EXPECT_TRUE(Near(At(img, 440, 355), {0x44, 0x50, 0x5E})) << "the slider's track beyond it";
  EXPECT_TRUE(Near(At(img, 269, 355), {0xFF, 0xFF, 0xFF})) << "the handle at the middle";
  EXPECT_TRUE(Near(At(img, 500, 490), {0x1E, 0x2A, 0x3A})) << "the scroll view's mask cuts the fourth card";

  // White ink of the title inside the header, and none beside it.
  int ink = 0;
  for (int y = 92; y < 130; ++y)
    for (int x = 180; x < 360; ++x) ink += At(img, x, y).r > 200;
  EXPECT_GT(ink, 200) << "title text";
  int stray = 0;
  for (int y = 92; y < 130; ++y)
    for (int x = 50; x < 150; ++x) stray += At(img, x, y).r > 200;
  EXPECT_EQ(stray, 0);
}

}  // namespace
