// The panels demo as a player sees it: lwgame renders the scene headless into a PNG, which is
// read back and checked where the pager, its mask, the dots and the greyed button are.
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

using VantoTest::Near;

// A position of the panel in UI units (x from the screen's centre, y down from the panel's top)
// as a pixel: 540 x 960 on a 640-wide reference is 0.84375 px per unit; the panel's top is 80
// units down.
constexpr float kPx = 0.84375f;
Rgb Panel(const Vanto::PixelImage& img, float x, float y) { return At(img, int(270 + x * kPx), int((80 + y) * kPx)); }

const Rgb kPanel{0x1E, 0x2A, 0x3A};
const Rgb kBackground{0x10, 0x18, 0x20};

TEST(PanelsDemoShot, PagerIsMaskedDotsDrawAndTheLockedButtonIsGrey) {
  if (!VantoTest::LwgameBuilt()) GTEST_SKIP() << "lwgame is not built in " << fs::current_path();
  VantoTest::TempDir dir;
  auto run = VantoTest::RunLwgameShot(dir, VantoTest::GameContentRoot(), "PanelsDemo", 5, "panels");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_TRUE(run.image) << run.log;
  EXPECT_EQ(run.log.find("rror"), std::string::npos) << "the demo loads without errors:\n" << run.log;
  const Vanto::PixelImage& img = run.image->Pixels();
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);

  // The pager spans x -248..248 and y 188..488; its pages are 496 wide with a card inset by 16.
  EXPECT_TRUE(Near(Panel(img, -200, 260), {0xE0, 0xA0, 0x40})) << "page 1's card";
  EXPECT_TRUE(Near(Panel(img, -240, 260), {0x2B, 0x36, 0x46})) << "the pager's frame around it";
  // Page 2's card would begin at x 264, past the pager's right edge.
  EXPECT_TRUE(Near(Panel(img, 270, 260), kPanel)) << "page 2 is cut by the mask inside the panel";
  EXPECT_TRUE(Near(Panel(img, 300, 260), kBackground)) << "and beyond it";
  int pageTwoInk = 0;
  for (int y = int((80 + 188) * kPx); y < int((80 + 488) * kPx); ++y)
    for (int x = int(270 + 250 * kPx); x < 540; ++x) pageTwoInk += Near(At(img, x, y), {0x3F, 0xA0, 0xE0}, 10) ? 1 : 0;
  EXPECT_EQ(pageTwoInk, 0) << "no pixel of page 2's colour right of the pager";

  // Three 20-unit dots 34 apart at y 512: the first selected.
  EXPECT_TRUE(Near(Panel(img, -34, 512), {0xF2, 0xC9, 0x4C}, 10)) << "the current page's dot";
  EXPECT_TRUE(Near(Panel(img, 0, 512), {0x5A, 0x6B, 0x80}, 10)) << "the second dot";
  EXPECT_TRUE(Near(Panel(img, 34, 512), {0x5A, 0x6B, 0x80}, 10)) << "the third dot";
  EXPECT_TRUE(Near(Panel(img, -17, 512), kPanel)) << "a gap between the dots";

  // Buttons: an interactable one keeps its colour; the locked one (blue art) draws in the
  // luminance of that blue.
  EXPECT_TRUE(Near(Panel(img, -233, 600), {0x3C, 0x8D, 0xDE})) << "the play button";
  Rgb locked = Panel(img, 26, 764);
  EXPECT_TRUE(Near(locked, {126, 126, 126}, 3)) << "the locked button is grey";
  EXPECT_TRUE(Near(Panel(img, -240, 764), {0x3C, 0xC0, 0x8C})) << "the sound toggle shows its on picture";
}

}  // namespace
