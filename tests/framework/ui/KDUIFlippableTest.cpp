// The mirror of a UI graphic about its rectangle's centre, along either axis or both.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Stagebit.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/KDUIFlippable.h"
#include "tests/framework/ui/UITestApp.h"

TEST(KDUIFlippable, MirrorsTheMeshAboutTheRectanglesCentre) {
  UITest::UIApp a;
  a.Start();
  // A 100 x 50 rectangle whose pivot is its lower-left corner: the centre is (50, 25).
  auto* rect = Vanto::RectTransform::CreateUIObject("Flag", a.Canvas().GetStagebit()->GetTransform());
  rect->Pivot({0, 0});
  rect->SizeDelta({100, 50});
  rect->GetStagebit()->AddComponent<Vanto::Image>();
  auto* flip = rect->GetStagebit()->AddComponent<Kordo::KDUIFlippable>();
  struct Case {
    bool horizontal, vertical;
    Vanto::Vector2 to;
  } cases[] = {
      {false, false, {10, 5}},
      {true, false, {90, 5}},
      {false, true, {10, 45}},
      {true, true, {90, 45}},
  };
  for (const Case& c : cases) {
    flip->horizontal(c.horizontal);
    flip->vertical(c.vertical);
    std::vector<Vanto::UIVertex> mesh(1);
    mesh[0].position = {10, 5, 0};
    flip->ModifyMesh(mesh);
    EXPECT_FLOAT_EQ(mesh[0].position.x, c.to.x) << c.horizontal << c.vertical;
    EXPECT_FLOAT_EQ(mesh[0].position.y, c.to.y) << c.horizontal << c.vertical;
  }
}
