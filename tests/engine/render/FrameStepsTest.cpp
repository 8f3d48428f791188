// The steps the SDL device keeps of a frame, drawn again by the benchmarks' floor, must make
// the very same frame: a draw that reaches the pixels without being kept would make the floor
// cheaper than the frame and its ratio a lie.
#include <gtest/gtest.h>

#include <set>

#include "bench/support/SdlFloor.h"
#include "engine/render/Font.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace Vanto;
using namespace VantoTest;

namespace {

using Step = SdlRenderDevice::PlainStep;

TEST(FrameSteps, ReplayedStepsMakeTheFrameOfEveryKindOfDraw) {
  PixelApp p;
  p.t.content().Write("Sprites/Red.svg", SolidSvg("#ff0000"));
  p.t.content().Write("Sprites/Two.svg",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
                      "<rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" fill=\"#ffcc00\"/>"
                      "<circle cx=\"20\" cy=\"30\" r=\"9\" fill=\"#3366ff\" fill-opacity=\"0.6\"/></svg>");
  p.AddCamera(1, Color{0.9f, 0.85f, 0.7f, 1});
  // 1:1, turned, flipped, tinted, stretched in one colour and stretched in two.
  p.AddSprite("Sprites/Two", {-0.6f, 0.6f, 0});
  p.AddSprite("Sprites/Two", {0, 0.6f, 0})->GetTransform()->LocalEulerAngles({0, 0, 33});
  p.AddSprite("Sprites/Two", {0.6f, 0.6f, 0})->flipX(true);
  p.AddSprite("Sprites/Two", {-0.6f, 0, 0})->color({0.5f, 1, 0.8f, 0.7f});
  auto* shade = p.AddSprite("Sprites/Red", {0, -0.5f, 0}, 2);
  shade->GetTransform()->LocalScale({1.7f, 0.3f, 1});
  shade->color({1, 1, 1, 0.4f});
  p.AddSprite("Sprites/Two", {0.6f, 0, 0})->GetTransform()->LocalScale({1.6f, 0.7f, 1});
  auto* label = Stagebit::Create("label");
  label->GetTransform()->Position({0, -0.8f, -1});
  auto* text = label->AddComponent<TextRenderer>();
  text->m_Text = "Steps 步";
  text->m_FontSize = 20;
  text->m_Size = {1.8f, 0.3f};
  p.rs->PlayArea(Rect{10, 0, 180, 200}, Color{0.1f, 0.2f, 0.3f, 1});

  BenchFloor::SdlFloor floor(p.t.app());
  ASSERT_TRUE(floor.Valid());
  p.Frame();  // rasters and the text made
  floor.Capture();
  p.t.Step();
  floor.Stop();

  std::set<int> kinds;
  for (const Step& s : floor.Kept()) kinds.insert(s.kind);
  for (Step::Kind k : {Step::Clear, Step::Fill, Step::Copy, Step::SurfaceCopyEx, Step::SurfaceCopyNear, Step::SurfaceFlat,
                       Step::SurfaceCoverage, Step::Present})
    EXPECT_TRUE(kinds.count(k)) << "no step of kind " << int(k);
  EXPECT_EQ(floor.Check(), "");

  // Drawn with SDL's copies alone, the frame differs only where SDL's turned and stretched copies
  // filter their edges their own way.
  const PixelImage engine = *p.rs->ReadPixels();
  SDL_Renderer* sdl = dynamic_cast<SdlRenderDevice&>(p.rs->Device()).Sdl();
  SDL_SetRenderDrawColor(sdl, 255, 0, 255, 255);
  SDL_RenderFillRect(sdl, nullptr);
  floor.ReplayWithSdlOnly();
  const PixelImage sdlOnly = *p.rs->ReadPixels();
  int differ = 0;
  for (int y = 0; y < engine.height; ++y)
    for (int x = 0; x < engine.width; ++x)
      if (!Near(At(engine, x, y), At(sdlOnly, x, y), 24)) ++differ;
  EXPECT_LT(differ, engine.width * engine.height / 400) << differ << " pixels differ";
}

TEST(FrameSteps, NothingIsKeptUnlessAsked) {
  PixelApp p;
  p.t.content().Write("Sprites/Red.svg", SolidSvg("#ff0000"));
  p.AddCamera(1);
  p.AddSprite("Sprites/Red", {0, 0, 0});
  BenchFloor::SdlFloor floor(p.t.app());
  floor.Capture();
  p.t.Step();
  floor.Stop();
  const std::size_t kept = floor.Kept().size();
  EXPECT_GT(kept, 0u);
  p.t.Step();
  EXPECT_EQ(floor.Kept().size(), kept);
}

}  // namespace
