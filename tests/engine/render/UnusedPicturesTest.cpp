// Pictures and sounds go when their scene goes: the cache drops what nothing holds any more, the
// device drops its copies of textures that are gone, and pictures still held but not drawn by
// the new scene lose their rasterisations a few frames after it opened. Drawn again, they look
// exactly as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/Scene.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace Vanto;
using namespace VantoTest;

namespace {

struct UnusedPictures : ::testing::Test {
  PixelApp p;
  SdlRenderDevice* device = nullptr;
  void SetUp() override {
    p.t.content().Write("Sprites/Left.svg", SolidSvg("#ff0000", 100, 100));
    p.t.content().Write("Sprites/Right.svg", SolidSvg("#0000ff", 100, 100));
    p.t.content().Write("Sprites/Stay.svg", SolidSvg("#00ff00", 40, 40));
    p.t.content().Write("Notes/Text.txt", "kept");
    p.t.content().Write("Scenes/Empty.scene.json", R"({"objects": []})");
    device = dynamic_cast<SdlRenderDevice*>(&p.rs->Device());
    ASSERT_NE(device, nullptr);
  }
  // Scene objects at the left and right; they go with the scene.
  void AddSceneSprites() {
    p.AddSprite("Sprites/Left", {-0.5f, 0, 0});
    p.AddSprite("Sprites/Right", {0.5f, 0, 0});
  }
  void LoadEmptyScene() {
    SceneManager::LoadScene("Empty");
    p.t.Step();  // the load happens in the next frame's first step
  }
};

TEST_F(UnusedPictures, TheCacheDropsWhatNothingHoldsAndKeepsTheRest) {
  p.AddCamera(1);
  AddSceneSprites();
  std::shared_ptr<Sprite> right = Resources::Load<Sprite>("Sprites/Right");
  std::weak_ptr<Sprite> left = Resources::Load<Sprite>("Sprites/Left");
  std::weak_ptr<Texture> leftTexture = left.lock()->GetTexture();
  std::weak_ptr<TextAsset> text = Resources::LoadText("Notes/Text");
  p.Frame();
  EXPECT_EQ(device->CachedTextures(), 2u);

  LoadEmptyScene();
  EXPECT_FALSE(left.expired()) << "kept for one scene, so that going back finds it";
  LoadEmptyScene();
  EXPECT_TRUE(left.expired()) << "a sprite only its scene held";
  EXPECT_TRUE(leftTexture.expired()) << "its texture, held by nothing but that sprite";
  EXPECT_FALSE(text.expired()) << "texts stay for the run";
  EXPECT_EQ(Resources::Load<Sprite>("Sprites/Right"), right) << "a sprite held elsewhere is the same one";
  p.t.Step();
  EXPECT_EQ(device->CachedTextures(), 1u) << "the device's copy of the texture that went";

  // Loaded again, it is read anew.
  EXPECT_NE(Resources::Load<Sprite>("Sprites/Left"), nullptr);
}

TEST_F(UnusedPictures, PicturesTheNewSceneDoesNotDrawLoseTheirPixelsAndComeBackTheSame) {
  // A camera and a small picture that survive scene loads: drawn in every scene.
  Camera* camera = p.AddCamera(1);
  Stagebit::DontDestroyOnLoad(camera->GetStagebit());
  auto* stay = p.AddSprite("Sprites/Stay", {0, 0.7f, 0}, 5);
  Stagebit::DontDestroyOnLoad(stay->GetStagebit());
  AddSceneSprites();
  std::shared_ptr<Sprite> left = Resources::Load<Sprite>("Sprites/Left");  // held, as an atlas holds its pictures
  const PixelImage before = p.Frame();
  ASSERT_EQ(At(before, 50, 100), (Rgb{255, 0, 0}));

  LoadEmptyScene();
  EXPECT_GT(left->GetTexture()->RasterCount(), 0u) << "kept for the first frames of the new scene";
  for (int i = 0; i < 40; ++i) p.t.Step();
  EXPECT_EQ(left->GetTexture()->RasterCount(), 0u) << "not drawn by the new scene";
  EXPECT_GT(stay->sprite()->GetTexture()->RasterCount(), 0u) << "drawn in every frame";
  EXPECT_EQ(device->CachedTextures(), 1u) << "only the picture still drawn";

  // The same pictures in the same places draw the same pixels, to the bit.
  AddSceneSprites();
  const PixelImage after = p.Frame();
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  EXPECT_TRUE(std::equal(before.rgba.begin(), before.rgba.end(), after.rgba.begin()));
  EXPECT_GT(left->GetTexture()->RasterCount(), 0u);
}

TEST_F(UnusedPictures, APictureLoadedAgainDrawsEachSizeAsItDidBefore) {
  // A circle's edge shows whether a size was rasterised exactly or stretched from a step.
  p.t.content().Write("Sprites/Dot.svg",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
                      "<circle cx=\"10\" cy=\"10\" r=\"9.3\" fill=\"#ffffff\"/></svg>");
  Camera* camera = p.AddCamera(1);
  Stagebit::DontDestroyOnLoad(camera->GetStagebit());
  auto drawAt = [&](float scale) {
    auto* dot = p.AddSprite("Sprites/Dot", {0, 0, 0});
    dot->GetTransform()->LocalScale({scale, scale, 1});
    return dot;
  };
  // The first two sizes are exact; the third is a quarter step, stretched.
  for (float scale : {3.1f, 5.3f}) {
    auto* dot = drawAt(scale);
    p.Frame();
    Object::DestroyImmediate(dot->GetStagebit());
  }
  drawAt(6.7f);
  const PixelImage before = p.Frame();

  LoadEmptyScene();
  LoadEmptyScene();  // nothing held the picture at either load: it goes
  for (int i = 0; i < 40; ++i) p.t.Step();
  drawAt(6.7f);  // the first size asked of the new texture, still drawn as the third was
  const PixelImage after = p.Frame();
  ASSERT_EQ(after.rgba.size(), before.rgba.size());
  EXPECT_TRUE(std::equal(before.rgba.begin(), before.rgba.end(), after.rgba.begin()));
}

}  // namespace
