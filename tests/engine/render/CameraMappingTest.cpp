/*
 * Checks that an orthographic camera maps world points to pixels and back for three screen sizes.
 * Each case starts its own app with that screen, then compares the top edge, round trips of a few
 * points and the pixels per unit.
 */
#include <gtest/gtest.h>

#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

TEST(CameraMapping, WorldAndScreenRoundTripForTheDeviceSizes) {
  struct Case {
    const char* device;
    float size;
    int w, h;
  } cases[] = {{"1080 x 2340", 6.9333f, 1080, 2340}, {"768 x 1024", 5.68f, 768, 1024}, {"1080 x 1920", 5.6889f, 1080, 1920}};
  for (const Case& c : cases) {
    VantoTest::TestAppOptions o;
    o.screenWidth = c.w;
    o.screenHeight = c.h;
    VantoTest::TestApp t(o);
    auto* s = Stagebit::Create("cam");
    // Off the origin, so a mapping that ignores the camera's position fails. The z of a screen
    // point is the distance in front of the camera: 10 from z = -10 lands on world z 0.
    s->GetTransform()->Position({3, -2, -10});
    auto* cam = s->AddComponent<Camera>();
    cam->OrthographicSize(c.size);
    // The top edge of the screen is `size` units above the camera.
    Vector3 top = cam->ScreenToWorldPoint({float(c.w) / 2, float(c.h), 10});
    EXPECT_NEAR(top.y, -2 + c.size, 1e-3) << c.device;
    EXPECT_NEAR(top.z, 0, 1e-4) << c.device;
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1.5f, 4.25f, 0}, Vector3{-2.75f, -6.5f, 0}}) {
      Vector3 screen = cam->WorldToScreenPoint(p);
      Vector3 back = cam->ScreenToWorldPoint(screen);
      EXPECT_NEAR(back.x, p.x, 1e-3) << c.device;
      EXPECT_NEAR(back.y, p.y, 1e-3) << c.device;
    }
    // One world unit is h / (2 size) pixels on both axes.
    Vector3 a = cam->WorldToScreenPoint({0, 0, 0}), b = cam->WorldToScreenPoint({1, 1, 0});
    // For 1080 x 1920 that is 1920 / (2 * 5.6889), about 168.75 pixels.
    EXPECT_NEAR(b.x - a.x, float(c.h) / (2 * c.size), 1e-2) << c.device;
    EXPECT_NEAR(b.y - a.y, float(c.h) / (2 * c.size), 1e-2) << c.device;
  }
}

}  // namespace
