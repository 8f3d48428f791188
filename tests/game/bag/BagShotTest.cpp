// The bag as the player sees it, drawn by the software renderer: a pile with its count, the
// item panel, and an item in the middle of a drag under the finger. The pictures are written to
// $VANTO_SHOT_DIR when it is set (for a look), otherwise to a temporary directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "framework/input/DragManager.h"
#include "tests/game/bag/BagSupport.h"

namespace BagTest {
namespace {

class BagShot : public BagLevel {
protected:
  Vanto::PixelImage Shot(const std::string& name) {
    auto* rs = t_->app().GetSystem<Vanto::RenderSystem>();
    Step();
    auto img = rs->ReadPixels();
    if (!img) {
      ADD_FAILURE() << "no pixels";
      return {};
    }
    const char* dir = std::getenv("VANTO_SHOT_DIR");
    EXPECT_TRUE(Vanto::RenderSystem::WritePng(*img, (dir ? std::string(dir) : data_.Str()) + "/bag-" + name + ".png"));
    return *img;
  }
  // The colour at a screen point (origin bottom-left).
  static Vanto::Color At(const Vanto::PixelImage& img, Vanto::Vector2 p) {
    return img.Pixel(int(p.x), img.height - 1 - int(p.y));
  }
};

TEST_F(BagShot, APileThePanelAndADraggedItemAreDrawn) {
  ASSERT_TRUE(Vanto::SdlRenderDevice::InstallOffscreen(t_->app()));
  Collect("Coins");
  Collect("Coins");
  Collect("Key");
  Shot("pile");

  PickUp(6);
  Step(30);
  const Vanto::PixelImage panel = Shot("panel");
  const Vanto::Color dimmed = At(panel, {20, 1000});
  EXPECT_LT(dimmed.b, 0.8f) << "the panel dims the level behind it";
  Confirm();  // a third coin fills the pile

  PullOut(1);
  MoveTo(ScreenOf("Chest", {0, 1.2f}));
  ASSERT_NE(Kordo::DragManager::SP().Current(), nullptr);
  const Vanto::PixelImage drag = Shot("drag");
  const Vanto::Color key = At(drag, finger_);
  EXPECT_GT(key.r, 0.8f) << "the golden key is under the finger";
  EXPECT_LT(key.b, 0.6f);
  Lift();
}

}  // namespace
}  // namespace BagTest
