// The title screen at the shapes players have: a portrait game keeps a play area of at most the
// reference aspect (bars beside it on wider screens), the camera and every canvas lay out for
// that area, and the title's elements stay inside it and the safe area without overlapping,
// also after the window changes size (fullscreen and back).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/KDDirector.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/LevelVo.h"
#include "tests/support/TestApp.h"

namespace {

struct Shape {
  const char* name;
  int w, h;
  int insetTop, insetBottom;
  Vanto::Rect play;  // expected, screen pixels from the bottom-left
};

// 640 / 1136 is the reference aspect: 1536 x 2048 and 960 x 540 are wider and get bars.
const Shape kShapes[] = {
    {"540 x 960", 540, 960, 0, 0, {0, 0, 540, 960}},
    {"1080 x 2340 with a notch", 1080, 2340, 80, 60, {0, 0, 1080, 2340}},
    {"1536 x 2048 (3:4)", 1536, 2048, 0, 0, {191, 0, 1154, 2048}},
    {"960 x 540 landscape", 960, 540, 0, 0, {328, 0, 304, 540}},
    {"1920 x 1080 fullscreen", 1920, 1080, 0, 0, {656, 0, 608, 1080}},
};

Vanto::Rect SafeOf(const Shape& s) {
  return {0, float(s.insetBottom), float(s.w), float(s.h - s.insetTop - s.insetBottom)};
}

// The rectangle of an object on screen, in pixels from the bottom-left.
Vanto::Rect OnScreen(const std::string& path) {
  Vanto::Stagebit* go = Vanto::Stagebit::Find(path);
  EXPECT_NE(go, nullptr) << path;
  auto* rt = go ? dynamic_cast<Vanto::RectTransform*>(go->GetTransform()) : nullptr;
  if (!rt) return {};
  Vanto::Vector3 c[4];
  rt->GetWorldCorners(c);
  Vanto::Vector2 lo = rt->WorldToScreen(c[0]), hi = rt->WorldToScreen(c[2]);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Inside(const Vanto::Rect& inner, const Vanto::Rect& outer) {
  constexpr float e = 1;  // a pixel of rounding
  return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.xMax() <= outer.xMax() + e && inner.yMax() <= outer.yMax() + e;
}

std::string Str(const Vanto::Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + ")";
}

void ExpectRect(const Vanto::Rect& a, const Vanto::Rect& b, float e = 0.5f) {
  EXPECT_NEAR(a.x, b.x, e);
  EXPECT_NEAR(a.y, b.y, e);
  EXPECT_NEAR(a.width, b.width, e);
  EXPECT_NEAR(a.height, b.height, e);
}

// A canvas matched by KDCanvasMatch covers the play area and holds the whole reference
// resolution: the width matched, or the height where a whole-pixel play area came out a
// fraction wider than the reference aspect.
void ExpectCanvasOnPlayArea(const Vanto::Canvas& canvas, const Vanto::Rect& play) {
  const float scale = std::min(play.width / 640, play.height / 1136);
  EXPECT_NEAR(canvas.ScaleFactor(), scale, 1e-3);
  Vanto::Rect size = canvas.GetRectTransform()->GetRect();
  EXPECT_NEAR(size.width, play.width / scale, 0.1);
  EXPECT_NEAR(size.height, play.height / scale, 0.1);
  EXPECT_GE(size.width, 640 - 0.1);
  EXPECT_GE(size.height, 1136 - 0.1);
}

// Everything a shape must show on the title.
void ExpectTitleLaidOutFor(const Shape& s) {
  SCOPED_TRACE(s.name);
  const Kordo::KDDirector& director = Kordo::KDDirector::SP();
  ExpectRect(director.PlayArea(), s.play);
  Vanto::Camera* camera = director.MainCamera();
  ASSERT_NE(camera, nullptr);
  ExpectRect(camera->PixelRect(), s.play);
  EXPECT_FLOAT_EQ(camera->OrthographicSize(), director.CameraSize());
  // Half the canvas's height in world units at 100 units a world unit: scene and UI agree.
  EXPECT_NEAR(camera->OrthographicSize(), s.play.height / std::min(s.play.width / 640, s.play.height / 1136) / 200, 1e-3);

  auto* rs = Vanto::RenderSystem::Current();
  ASSERT_NE(rs, nullptr);
  const bool bars = s.play.width < float(s.w);
  ASSERT_EQ(rs->PlayArea().has_value(), bars);
  if (bars) {
    ExpectRect(*rs->PlayArea(), s.play);
    EXPECT_EQ(rs->BarColor(), camera->BackgroundColor());
  }

  Vanto::Stagebit* canvasObject = Vanto::Stagebit::Find("Canvas");
  ASSERT_NE(canvasObject, nullptr);
  ExpectCanvasOnPlayArea(*canvasObject->GetComponent<Vanto::Canvas>(), s.play);
  ASSERT_NE(director.UICanvas(), nullptr);
  ExpectCanvasOnPlayArea(*director.UICanvas()->GetStagebit()->GetComponent<Vanto::Canvas>(), s.play);

  const Vanto::Rect safe = SafeOf(s);
  ExpectRect(OnScreen("Canvas/Welcome/Background"), s.play, 1);
  const Vanto::Rect card = OnScreen("Canvas/Welcome/Safe/Title");
  const Vanto::Rect sound = OnScreen("Canvas/Welcome/Safe/Sound Toggle");
  const Vanto::Rect start = OnScreen("Canvas/Welcome/Safe/Start Button");
  const Vanto::Rect intro = OnScreen("Canvas/Welcome/Safe/Intro Button");
  for (const auto& [name, r] : {std::pair{"card", card}, {"sound", sound}, {"start", start}, {"intro", intro}}) {
    EXPECT_TRUE(Inside(r, s.play)) << name << " " << Str(r) << " outside the play area " << Str(s.play);
    EXPECT_TRUE(Inside(r, safe)) << name << " " << Str(r) << " outside the safe area " << Str(safe);
  }
  // From the top: the card, then Start, then How to play, with room between them.
  EXPECT_LT(start.yMax(), card.y) << "Start " << Str(start) << " reaches the card " << Str(card);
  EXPECT_LT(intro.yMax(), start.y) << "How to play " << Str(intro) << " reaches Start " << Str(start);
  EXPECT_TRUE(sound.y >= card.yMax() - 1 || sound.x >= card.xMax() - 1) << "the sound switch " << Str(sound) << " lies on the card";
}

class WelcomeLayout : public ::testing::Test {
protected:
  void SetUp() override { Kordo::KDSaveData::SP().Directory(data_.Str()); }
  void TearDown() override {
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
  }
  std::unique_ptr<VantoTest::TestApp> OpenTitle(const Shape& s) {
    Game::LevelVoCfgMgr::SP().Clear();
    VantoTest::TestAppOptions o;
    o.useGameContent = true;
    o.runStartupHooks = true;
    o.screenWidth = s.w;
    o.screenHeight = s.h;
    auto t = std::make_unique<VantoTest::TestApp>(o);
    t->platform().Resize(s.w, s.h, SafeOf(s));
    t->app().Start();
    Kordo::KDDirector::SP().LoadScene("Welcome");
    t->Step(2);
    EXPECT_EQ(Vanto::SceneManager::GetActiveScene().Name(), "Welcome");
    return t;
  }
  VantoTest::TempDir data_;
};

TEST_F(WelcomeLayout, EveryShapeKeepsThePlayAreaAndTheTitleInsideIt) {
  for (const Shape& s : kShapes) {
    auto t = OpenTitle(s);
    ExpectTitleLaidOutFor(s);
  }
}

TEST_F(WelcomeLayout, ResizingTheWindowAdaptsAgainInTheNextFrame) {
  auto t = OpenTitle(kShapes[0]);
  // Landscape, fullscreen, a notched portrait and back to the first window.
  for (const Shape* s : {&kShapes[3], &kShapes[4], &kShapes[1], &kShapes[0]}) {
    t->platform().Resize(s->w, s->h, SafeOf(*s));
    t->Step();
    ExpectTitleLaidOutFor(*s);
  }
}

TEST_F(WelcomeLayout, TheLevelTitleCanvasFollowsThePlayAreaToo) {
  auto t = OpenTitle(kShapes[3]);
  Kordo::KDDirector::SP().LoadScene("LevelName");
  t->Step(2);
  ASSERT_EQ(Vanto::SceneManager::GetActiveScene().Name(), "LevelName");
  Vanto::Stagebit* canvas = Vanto::Stagebit::Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  ExpectCanvasOnPlayArea(*canvas->GetComponent<Vanto::Canvas>(), kShapes[3].play);
  ExpectRect(Kordo::KDDirector::SP().MainCamera()->PixelRect(), kShapes[3].play);
}

}  // namespace
