// The effect components on the null renderer: what they write into their materials, how they
// blit, their clocks and clamps.
#include <gtest/gtest.h>

#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/EffectPrograms.h"
#include "engine/render/EffectTextureOffset.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/effects/BlurryEffect.h"
#include "framework/effects/CameraCloneSize.h"
#include "framework/effects/KDBloomComponent.h"
#include "framework/effects/KDSpriteRendererOffsetUV.h"
#include "framework/effects/KDVignetteComponent.h"
#include "tests/support/TestApp.h"

using namespace Vanto;
using namespace Kordo;
using namespace VantoTest;

namespace {

// Records each blit with the sizes of its source and destination (0 x 0: the screen).
struct BlitCall {
  int srcW, srcH, dstW, dstH;
  // Empty when the blit has no material or the material has no shader, which is how a plain copy
  // shows up.
  std::string shader;
};

// Keeps the null device's behaviour and adds a list of blits, so tests can check the passes of a
// frame without any pixels.
struct BlitRecorder : NullRenderDevice {
  void Blit(RenderTexture* src, RenderTexture* dst, const Material* m, int pass) override {
    NullRenderDevice::Blit(src, dst, m, pass);
    // A null dst is the screen and is recorded as 0 x 0. src is read unconditionally, so it must
    // be a texture.
    blits.push_back({src->Width(), src->Height(), dst ? dst->Width() : 0, dst ? dst->Height() : 0,
                     m && m->GetShader() ? m->GetShader()->Name() : ""});
  }
  void BeginFrame(int w, int h) override {
    NullRenderDevice::BeginFrame(w, h);
    // The list covers the latest frame only, so the expected counts are per frame however many
    // steps a test runs.
    blits.clear();
  }
  std::vector<BlitCall> blits;
};

// An app whose render system draws to a BlitRecorder, with one tagged main camera that the tests
// attach effects to.
struct EffectApp {
  explicit EffectApp(int w = 1080, int h = 1920) : t(Options(w, h)) {
    auto rec = std::make_unique<BlitRecorder>();
    // The pointer is taken before the move hands ownership to the render system. It is for looking
    // only and must not be deleted.
    recorder = rec.get();
    t.app().GetSystem<RenderSystem>()->SetDevice(std::move(rec));
    camObj = Stagebit::Create("Main Camera");
    camObj->Tag("MainCamera");
    camObj->GetTransform()->Position({0, 0, -10});
    cam = camObj->AddComponent<Camera>();
  }
  // Static because it is called while t is being initialised, before the fixture's other members
  // are.
  static TestAppOptions Options(int w, int h) {
    TestAppOptions o;
    o.screenWidth = w;
    o.screenHeight = h;
    return o;
  }
  TestApp t;
  BlitRecorder* recorder = nullptr;
  Stagebit* camObj = nullptr;
  Camera* cam = nullptr;
};

TEST(BlurryEffect, FastFilterChoosesOnePassOrADownSampledTarget) {
  struct Case {
    const char* what;
    int fastFilter;
    std::vector<BlitCall> blits;
    Vector4 resolution;
  };
  // With filter 4 the effect draws into 1080 / 4 = 270 by 1920 / 4 = 480, and a second blit
  // without a shader stretches that to the screen. Filter 0 must give the same result as 1, not a
  // division by zero.
  const Case cases[] = {
      {"full size, one pass", 1, {{1080, 1920, 0, 0, "Kordo/BlurryEffect"}}, {1080, 1920, 0, 0}},
      {"a quarter in each direction, then copied", 4,
       {{1080, 1920, 270, 480, "Kordo/BlurryEffect"}, {270, 480, 0, 0, ""}}, {270, 480, 0, 0}},
      {"a divisor below 1 counts as 1", 0, {{1080, 1920, 0, 0, "Kordo/BlurryEffect"}}, {1080, 1920, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new app for each case, so no material, clock or recorded blit carries over.
    EffectApp e;
    auto* blur = e.camObj->AddComponent<BlurryEffect>();
    blur->FastFilter = c.fastFilter;
    blur->Amount = 3.5f;
    e.t.Step();
    // Stops here on a wrong count, because the loop below indexes the recorded list by the
    // expected one.
    ASSERT_EQ(e.recorder->blits.size(), c.blits.size());
    for (std::size_t i = 0; i < c.blits.size(); ++i) {
      const auto& got = e.recorder->blits[i];
      const auto& want = c.blits[i];
      EXPECT_EQ(std::tie(got.srcW, got.srcH, got.dstW, got.dstH, got.shader),
                std::tie(want.srcW, want.srcH, want.dstW, want.dstH, want.shader))
          << "blit " << i;
    }
    ASSERT_NE(blur->SCMaterial, nullptr);
    // The shader is told the size of the target it draws into, 270 x 480 for filter 4, not the
    // screen's.
    EXPECT_EQ(blur->SCMaterial->GetVector("_ScreenResolution"), c.resolution);
    EXPECT_FLOAT_EQ(blur->SCMaterial->GetFloat("_Amount"), 3.5f);
  }
}

TEST(SprayEffect, StrengthsAreClampedIntoTheFieldAndTheMaterial) {
  struct Case {
    float set, want;
  };
  for (Case c : {Case{1.7f, 1}, Case{-0.3f, 0}, Case{0.4f, 0.4f}}) {
    SCOPED_TRACE(c.set);
    EffectApp e;
    auto* spray = e.camObj->AddComponent<SprayEffect>();
    // A plain field with no setter, so the clamping happens while the frame is rendered and is
    // written back: 1.7 reads as 1 afterwards.
    spray->Bullet_2 = c.set;
    e.t.Step();
    EXPECT_FLOAT_EQ(spray->Bullet_2, c.want);
    ASSERT_NE(spray->SCMaterial, nullptr);
    // The fallback -9 lies outside 0 to 1, so a property that was never set cannot pass for a
    // strength clamped to 0.
    EXPECT_FLOAT_EQ(spray->SCMaterial->GetFloat("_Bullet_2", -9), c.want);
    EXPECT_FLOAT_EQ(spray->SCMaterial->GetFloat("_Bullet_4", -9), 1);
    ASSERT_EQ(e.recorder->blits.size(), 1u);
    EXPECT_EQ(e.recorder->blits[0].shader, "SprayEffect");
  }
}

TEST(ShaderEffect, ClockRunsWhileRenderingWrapsAt100AndTheMaterialGoesWithDisabling) {
  EffectApp e;
  auto* spray = e.camObj->AddComponent<SprayEffect>();
  e.t.Step(6);
  // The clock starts at 1 and gains 1/60 s a frame, so six frames give 1.1.
  EXPECT_NEAR(spray->TimeX, 1 + 6.0f / 60, 1e-4);
  EXPECT_FLOAT_EQ(spray->SCMaterial->GetFloat("_TimeX"), spray->TimeX);

  spray->Enabled(false);
  // The material goes at once on disabling, without waiting for a frame.
  EXPECT_EQ(spray->SCMaterial, nullptr);
  float stopped = spray->TimeX;
  e.t.Step(3);
  EXPECT_FLOAT_EQ(spray->TimeX, stopped);
  EXPECT_TRUE(e.recorder->blits.empty());

  spray->Enabled(true);
  // One frame adds about 0.0167 and passes 100. The clock restarts at exactly 0; the remainder of
  // about 0.007 is not carried over.
  spray->TimeX = 99.99f;
  e.t.Step();
  EXPECT_FLOAT_EQ(spray->TimeX, 0);
  ASSERT_NE(spray->SCMaterial, nullptr);
  EXPECT_FLOAT_EQ(spray->SCMaterial->GetFloat("_TimeX", -1), 0);
}

TEST(ShaderEffect, WithoutItsShaderTheImageIsCopied) {
  EffectApp e;
  auto* blur = e.camObj->AddComponent<BlurryEffect>();
  e.t.Step();
  // The first frame ran with the shader in place. Clearing both now makes the next frame meet an
  // enabled effect that has nothing to draw with.
  blur->SCShader = nullptr;
  blur->SCMaterial = nullptr;
  float before = blur->TimeX;
  e.t.Step();
  ASSERT_EQ(e.recorder->blits.size(), 1u);
  // One blit without a shader: the picture still reaches the screen, and the clock stands still.
  EXPECT_EQ(e.recorder->blits[0].shader, "");
  EXPECT_FLOAT_EQ(blur->TimeX, before);
}

TEST(KDVignetteComponent, IntensityIsClamped) {
  TestApp t;
  auto& v = *Stagebit::Create("Camera")->AddComponent<KDVignetteComponent>();
  struct Case {
    float set, want;
  };
  // The range is -0.01 to 1.5, so the lower limit lies just below zero. The upper limit itself
  // passes unchanged.
  for (Case c : {Case{2, 1.5f}, Case{-1, -0.01f}, Case{0.7f, 0.7f}, Case{1.5f, 1.5f}}) {
    v.Intensity(c.set);
    EXPECT_FLOAT_EQ(v.Intensity(), c.want) << "set " << c.set;
  }
}

TEST(KDVignetteComponent, FollowsItsWorldPointThroughTheCamera) {
  EffectApp e(200, 400);
  // Half the height is 2 units, so 400 px show 4 units and 200 px show 2.
  e.cam->OrthographicSize(2);  // 100 px per unit
  auto* v = e.camObj->AddComponent<KDVignetteComponent>();
  v->m_Smooth = 0.2f;
  v->Intensity(0.8f);
  e.t.Step();
  EXPECT_EQ(v->m_uvPos, (Vector2{0.5f, 0.5f}));

  v->CenterPos({0.5f, -1});
  e.t.Step();
  // Half a unit right in a view 2 wide is 0.5 + 0.25 = 0.75, and one unit down in a view 4 high is
  // 0.5 - 0.25 = 0.25. The second coordinate grows upwards.
  EXPECT_EQ(v->m_uvPos, (Vector2{0.75f, 0.25f}));
  const Material& m = *v->m_Material;
  EXPECT_EQ(m.GetVector("_Vignette_Center"), (Vector4{0.75f, 0.25f, 0, 0}));
  // Intensity and smoothness share one vector, in x and y.
  EXPECT_EQ(m.GetVector("_Vignette_Settings"), (Vector4{0.8f, 0.2f, 0, 0}));
  EXPECT_EQ(m.GetColor("_Vignette_Color"), Color::Black());
  ASSERT_EQ(e.recorder->blits.size(), 1u);
  EXPECT_EQ(e.recorder->blits[0].shader, "Hidden/KDVignetteShader");

  // Moving the camera moves the vignette.
  e.camObj->GetTransform()->Position({0.5f, -1, -10});
  // The camera now stands over the vignette's unchanged world point, so the point is back in the
  // middle of the image.
  e.t.Step();
  EXPECT_EQ(v->m_uvPos, (Vector2{0.5f, 0.5f}));
}

TEST(KDBloomComponent, PassesThePictureOn) {
  EffectApp e;
  e.camObj->AddComponent<KDBloomComponent>();
  e.t.Step();
  ASSERT_EQ(e.recorder->blits.size(), 1u);
  // Width 0 means the screen. Which shader the blit used is left open.
  EXPECT_EQ(e.recorder->blits[0].dstW, 0);
}

TEST(KDSpriteRendererOffsetUV, ScrollsTheRenderersOwnMaterialAndWrapsPastOne) {
  TestApp t;
  auto* s = Stagebit::Create("Water");
  auto* shared = s->AddComponent<SpriteRenderer>();
  auto sharedMaterial = std::make_shared<Material>(Shader::Find("Sprites/Default"));
  // Other renderers could use this material too, so the scroller has to work on one of its own.
  shared->sharedMaterial(sharedMaterial);
  auto* scroll = s->AddComponent<KDSpriteRendererOffsetUV>();
  scroll->SetSpeedX(0.4f);
  scroll->SetSpeedY(-0.1f);
  t.Step(180);  // 3 s: x went to 1.2 and wrapped once
  EXPECT_NEAR(scroll->m_UVOffset.x, 0.2f, 1e-3);
  EXPECT_NEAR(scroll->m_UVOffset.y, -0.3f, 1e-3);  // below 0 it is not wrapped
  // The renderer now holds the scroller's material in place of the one assigned above, whose
  // offset must stay zero.
  ASSERT_EQ(scroll->m_Material, shared->sharedMaterial());
  EXPECT_EQ(scroll->m_Material->MainTextureOffset(), scroll->m_UVOffset);
  EXPECT_EQ(sharedMaterial->MainTextureOffset(), Vector2{});

  // A frame that moves it by more than a whole texture still lands inside 0..1.
  scroll->SetSpeedX(150);
  // One frame adds 150 / 60 = 2.5 to about 0.2. Subtracting a single whole texture would leave
  // about 1.7, outside the range.
  t.Step();
  EXPECT_GE(scroll->m_UVOffset.x, 0);
  EXPECT_LE(scroll->m_UVOffset.x, 1);
}

TEST(ScrollQuad, SplitsTheTextureWhereTheOffsetWrapsIt) {
  // A 100 x 50 source on a 200 x 100 destination, so each source pixel covers 2 screen pixels. The
  // centre is relative to the destination's corner, which puts the turning point at 110, 70.
  DrawQuad q;
  q.source = {0, 0, 100, 50};
  q.dest = {10, 20, 200, 100};
  q.center = {100, 50};
  struct Case {
    const char* what;
    Vector2 offset;
    bool flipX;
    std::vector<std::pair<Rect, Rect>> parts;  // dest, source
  };
  // An offset of 0.25 skips 25 source columns: the other 75 fill 150 px from x = 10, and the
  // skipped 25 follow at x = 160, 50 px wide. An offset of 0.2 upwards moves the last 10 rows into
  // the top 20 px.
  const Case cases[] = {
      {"no offset", {0, 0}, false, {{{10, 20, 200, 100}, {0, 0, 100, 50}}}},
      {"whole textures do not count", {2, -1}, false, {{{10, 20, 200, 100}, {0, 0, 100, 50}}}},
      {"a quarter to the right", {0.25f, 0}, false,
       {{{10, 20, 150, 100}, {25, 0, 75, 50}}, {{160, 20, 50, 100}, {0, 0, 25, 50}}}},
      {"mirrored, the parts swap sides", {0.25f, 0}, true,
       {{{60, 20, 150, 100}, {25, 0, 75, 50}}, {{10, 20, 50, 100}, {0, 0, 25, 50}}}},
      {"a fifth up (texture rows from the top)", {0, 0.2f}, false,
       {{{10, 40, 200, 80}, {0, 0, 100, 40}}, {{10, 20, 200, 20}, {0, 40, 100, 10}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The quad is reused between cases, so the flip is set each time, also back to false.
    q.flipX = c.flipX;
    auto parts = ScrollQuad(q, c.offset);
    ASSERT_EQ(parts.size(), c.parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      // Fractions such as 0.2 have no exact float value, so the rectangles are compared with a
      // small tolerance.
      auto near = [](Rect a, Rect b) {
        return std::fabs(a.x - b.x) < 1e-3 && std::fabs(a.y - b.y) < 1e-3 && std::fabs(a.width - b.width) < 1e-3 &&
               std::fabs(a.height - b.height) < 1e-3;
      };
      EXPECT_TRUE(near(parts[i].dest, c.parts[i].first)) << "part " << i << " dest " << parts[i].dest.x << "," << parts[i].dest.y
                                                         << " " << parts[i].dest.width << "x" << parts[i].dest.height;
      EXPECT_TRUE(near(parts[i].source, c.parts[i].second)) << "part " << i << " source " << parts[i].source.x << ","
                                                            << parts[i].source.y << " " << parts[i].source.width << "x"
                                                            << parts[i].source.height;
      // Every part turns about the same point of the screen.
      EXPECT_NEAR(parts[i].dest.x + parts[i].center.x, 110, 1e-3);
      // A part's centre is relative to its own corner and may lie outside it: the part at x = 160
      // needs a centre x of -50 to reach 110.
      EXPECT_NEAR(parts[i].dest.y + parts[i].center.y, 70, 1e-3);
    }
  }
}

TEST(CameraHelpers, CloneSizeTakesTheMainCamerasSizeAndHideDeactivates) {
  EffectApp e(200, 200);
  e.cam->OrthographicSize(6.4f);
  auto* second = Stagebit::Create("Snapshot Camera");
  auto* secondCam = second->AddComponent<Camera>();
  // The component is given no camera to copy from; it has to find the main one itself.
  second->AddComponent<CameraCloneSize>();
  auto* hidden = Stagebit::Create("Stagebit");
  hidden->AddComponent<HideStagebitScript>();
  // A single frame must be enough for both scripts to act.
  e.t.Step();
  EXPECT_FLOAT_EQ(secondCam->OrthographicSize(), 6.4f);
  EXPECT_FALSE(hidden->ActiveSelf());
}

}  // namespace
