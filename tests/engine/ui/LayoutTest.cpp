// UI rectangles on three phone screens, the canvas scaler's factors, the mapping of the canvas
// to the screen through a camera, and the layout groups.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/TestApp.h"

using namespace Vanto;
using VantoTest::InCanvas;
using VantoTest::MakeCanvas;
using VantoTest::MakeRect;

namespace {

void ExpectCorners(Vector4 got, Vector4 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what << " left";
  EXPECT_NEAR(got.y, want.y, 0.01f) << what << " bottom";
  EXPECT_NEAR(got.z, want.z, 0.01f) << what << " right";
  EXPECT_NEAR(got.w, want.w, 0.01f) << what << " top";
}

}  // namespace

// Expected edges are computed from the canvas size instead of being listed per screen, so the same
// anchoring rules are checked at three aspect ratios.
TEST(UILayout, StretchedAndAnchoredRectanglesFollowTheScreen) {
  struct Row {
    const char* description;
    int width, height;
    float match;
    float scale;  // expected scale factor
  };
  const Row rows[] = {
      {"reference phone", 640, 1136, 0, 1.0f},
      {"tall phone, width matched", 1080, 2340, 0, 1080.0f / 640.0f},
      {"tablet, height matched", 768, 1024, 1, 1024.0f / 1136.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    VantoTest::TestAppOptions o;
    o.screenWidth = row.width;
    o.screenHeight = row.height;
    VantoTest::TestApp t(o);
    Canvas* canvas = MakeCanvas(row.match);
    EXPECT_NEAR(canvas->ScaleFactor(), row.scale, 1e-4f);
    // The canvas is the screen measured in UI units. The tall phone gives 1080 / 1.6875 = 640 by
    // 2340 / 1.6875, about 1386.7; the tablet gives about 852 by 1136.
    const float W = float(row.width) / row.scale, H = float(row.height) / row.scale;
    auto* root = static_cast<RectTransform*>(canvas->GetTransform());
    EXPECT_NEAR(root->Size().x, W, 0.01f);
    EXPECT_NEAR(root->Size().y, H, 0.01f);

    // A panel stretched over the canvas with insets; a bar stretched across the panel's middle;
    // a badge pinned to the panel's top-right corner; a box centred on the canvas.
    RectTransform* panel = MakeRect(root, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    // Offsets are measured from the anchors, here the parent's corners, and replace the empty
    // position and size given above. A positive minimum and a negative maximum both move the edge
    // inwards.
    panel->OffsetMin({20, 30});
    panel->OffsetMax({-20, -40});
    RectTransform* bar = MakeRect(panel, "Bar", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {-10, 60});
    RectTransform* badge = MakeRect(panel, "Badge", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50});
    RectTransform* box = MakeRect(root, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 100}, {200, 80});

    // Canvas coordinates have their origin at the centre. On the reference phone this is {-300,
    // -538, 300, 528}.
    const Vector4 p{-W / 2 + 20, -H / 2 + 30, W / 2 - 20, H / 2 - 40};
    ExpectCorners(InCanvas(panel, canvas), p, "panel");
    float midY = (p.y + p.w) / 2 + 10;
    // On a stretched axis the size is added to the anchored span, so -10 takes 5 from either side;
    // on the unstretched axis 60 is the height itself. On the reference phone midY is 5 and the
    // bar is {-295, -25, 295, 35}.
    ExpectCorners(InCanvas(bar, canvas), {p.x + 5, midY - 30, p.z - 5, midY + 30}, "bar");
    // Anchor and pivot are both the top-right corner, so the position (-10, -10) moves that corner
    // inwards and the 100 by 50 size extends left and down from it.
    ExpectCorners(InCanvas(badge, canvas), {p.z - 110, p.w - 60, p.z - 10, p.w - 10}, "badge");
    // The pivot is at the bottom middle, so y = 100 is the lower edge rather than the centre.
    ExpectCorners(InCanvas(box, canvas), {-100, 100, 100, 180}, "box");
    EXPECT_EQ(panel->OffsetMin(), Vector2(20, 30));
    EXPECT_EQ(panel->OffsetMax(), Vector2(-20, -40));
  }
}

// No step runs in this test: sizes and positions must be right as soon as the frame changes, two
// levels down.
TEST(UILayout, ParentResizeReplacesNestedChildrenAtOnce) {
  VantoTest::TestApp t;
  Canvas* canvas = MakeCanvas();
  RectTransform* frame = MakeRect(canvas->GetTransform(), "Frame", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 200});
  RectTransform* inner = MakeRect(frame, "Inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-20, -20});
  RectTransform* corner = MakeRect(inner, "Corner", {1, 0}, {1, 0}, {1, 0}, {}, {10, 10});
  frame->SizeDelta({400, 100});
  // 400 - 20 by 100 - 20. The inner rectangle then spans x -190 to 190 and y -40 to 40, and the
  // corner box sits against its lower right.
  EXPECT_EQ(inner->Size(), Vector2(380, 80));
  ExpectCorners(InCanvas(corner, canvas), {180, -40, 190, -30}, "corner after resize");
  // Moving through the plain transform keeps the anchors and re-derives the anchored position.
  corner->LocalPosition({100, 5, 0});
  // The anchor lies at (190, -40) in the parent's space, so a local position of (100, 5) becomes
  // (100 - 190, 5 + 40).
  EXPECT_EQ(corner->AnchoredPosition(), Vector2(-90, 45));
}

TEST(UILayout, ScalerFactorForMatchWidthOrHeight) {
  struct Row {
    int width, height;
    float match, want;
  };
  // The last row tells apart two ways of blending. Width asks for 2 and height for 0.5; an average
  // in logarithms gives 1, while a plain average would give 1.25.
  const Row rows[] = {
      {640, 1136, 0, 1}, {640, 1136, 1, 1}, {1080, 2340, 0, 1.6875f}, {1080, 2340, 1, 2340.0f / 1136.0f},
      {768, 1024, 0, 1.2f}, {768, 1024, 1, 1024.0f / 1136.0f}, {1280, 568, 0.5f, 1.0f},  // 2x wide, half high
  };
  VantoTest::TestApp t;
  CanvasScaler& s = *Stagebit::Create("Scaler")->AddComponent<CanvasScaler>();
  s.UiScaleMode(ScaleMode::ScaleWithScreenSize);
  s.ReferenceResolution({640, 1136});
  for (const Row& r : rows) {
    s.MatchWidthOrHeight(r.match);
    // The screen size is passed as an argument, so one app serves every row whatever its own
    // screen is.
    EXPECT_NEAR(s.ScaleFactorFor(float(r.width), float(r.height)), r.want, 1e-4f) << r.width << "x" << r.height << " match " << r.match;
  }
  s.UiScaleMode(ScaleMode::ConstantPixelSize);
  s.ConstantScaleFactor(2);
  // In constant mode neither the screen nor the reference resolution set above has a say.
  EXPECT_EQ(s.ScaleFactorFor(1080, 2340), 2);
}

// The camera stands away from the origin, so a mapping that ignored its position would put the
// button in the wrong place.
TEST(UILayout, CameraCanvasMapsItsRectangleOntoTheScreen) {
  VantoTest::TestAppOptions o;
  o.screenWidth = 1080;
  o.screenHeight = 2340;
  VantoTest::TestApp t(o);
  Stagebit* camObj = Stagebit::Create("Main Camera");
  camObj->GetTransform()->Position({3, -2, -10});
  auto* cam = camObj->AddComponent<Camera>();
  cam->OrthographicSize(11.7f);
  Canvas* canvas = MakeCanvas(0, cam);
  auto* root = static_cast<RectTransform*>(canvas->GetTransform());
  RectTransform* button = MakeRect(root, "Button", {0, 1}, {0, 1}, {0, 1}, {40, -60}, {200, 100});

  const float s = 1080.0f / 640.0f;
  Vector3 c[4];
  button->GetWorldCorners(c);
  // c[1] is the top-left corner. Screen y counts up from the bottom, so 60 units below the top is
  // 2340 - 101.25 = 2238.75, and x is 40 * 1.6875 = 67.5.
  Vector2 topLeft = button->WorldToScreen(c[1]);
  EXPECT_NEAR(topLeft.x, 40 * s, 0.05f);
  EXPECT_NEAR(topLeft.y, 2340 - 60 * s, 0.05f);
  // The first point is the button's centre. The second lies 10 units beyond its right edge, at x
  // 421.875 against an edge at 405.
  EXPECT_TRUE(button->ContainsScreenPoint({(40 + 100) * s, 2340 - (60 + 50) * s}));
  EXPECT_FALSE(button->ContainsScreenPoint({(40 + 210) * s, 2340 - (60 + 50) * s}));
  // The world position is in front of the camera, so world-space tools (drag layers) agree.
  EXPECT_NEAR(root->Position().x, 3, 1e-4f);
  EXPECT_NEAR(root->Position().y, -2, 1e-4f);
}

// The limits are those of a signed 16-bit number, and values outside are pinned to the nearest
// limit rather than wrapped.
TEST(UILayout, SortingOrderIsClampedToTheRenderersRange) {
  VantoTest::TestApp t;
  Canvas* c = MakeCanvas();
  c->SortingOrder(2147483647);
  EXPECT_EQ(c->SortingOrder(), 32767);
  c->SortingOrder(-100000);
  EXPECT_EQ(c->SortingOrder(), -32768);
}

TEST(UILayoutGroups, HorizontalGroupPlacesActiveChildrenWithPaddingSpacingAndAlignment) {
  VantoTest::TestApp t;
  Canvas* canvas = MakeCanvas();
  RectTransform* row = MakeRect(canvas->GetTransform(), "Row", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {500, 100});
  auto* g = row->GetStagebit()->AddComponent<HorizontalLayoutGroup>();
  // Left and right come first, 10 and 20, which are unequal so that swapping them would shift the
  // row.
  g->SetPadding({10, 20, 5, 5});
  g->Spacing(15);
  g->ChildAlignment(TextAnchor::MiddleCenter);
  RectTransform* a = MakeRect(row, "A", {}, {}, {0.5f, 0.5f}, {}, {100, 40});
  RectTransform* hidden = MakeRect(row, "Hidden", {}, {}, {0.5f, 0.5f}, {}, {999, 40});
  // Its width of 999 would push the others far out if an inactive child still took up space.
  hidden->GetStagebit()->SetActive(false);
  // The pivot differs from that of A, so the group has to place edges, not pivots, for both boxes
  // to line up.
  RectTransform* b = MakeRect(row, "B", {}, {}, {0, 0}, {}, {50, 80});
  t.Step();
  // Content width 100 + 15 + 50 = 165 in an inner width of 470 starting at -250 + 10.
  float x0 = -240 + (470 - 165) / 2.0f;
  ExpectCorners(InCanvas(a, canvas), {x0, -20, x0 + 100, 20}, "A");
  ExpectCorners(InCanvas(b, canvas), {x0 + 115, -40, x0 + 165, 40}, "B");
  // The height is the tallest active child plus vertical padding, 80 + 5 + 5 = 90. The width is
  // the padding plus the content width.
  EXPECT_EQ(g->PreferredSize(), Vector2(10 + 20 + 165, 90));

  // Reordering the children lays them out again in the next frame.
  b->SetAsFirstSibling();
  t.Step();
  ExpectCorners(InCanvas(b, canvas), {x0, -40, x0 + 50, 40}, "B first");
  ExpectCorners(InCanvas(a, canvas), {x0 + 65, -20, x0 + 165, 20}, "A second");
}

TEST(UILayoutGroups, GridFillsRowsFromItsStartCorner) {
  VantoTest::TestApp t;
  Canvas* canvas = MakeCanvas();
  // With the pivot at its top-left corner and position zero, that corner lies on the canvas
  // origin: x grows to the right from 0 and y runs negative downwards.
  RectTransform* box = MakeRect(canvas->GetTransform(), "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {340, 400});
  auto* g = box->GetStagebit()->AddComponent<GridLayoutGroup>();
  g->CellSize({100, 50});
  g->Spacing({10, 20});
  g->SetPadding({5, 5, 10, 10});
  std::vector<RectTransform*> cells;
  // The 1 by 1 size is a placeholder that the grid must replace with its cell size.
  for (int i = 0; i < 5; ++i) cells.push_back(MakeRect(box, "Cell", {}, {}, {0.5f, 0.5f}, {}, {1, 1}));
  t.Step();
  int cols = 0, rows = 0;
  g->GridShape(5, cols, rows);
  // The last column needs no spacing after it, so one spacing is added to the inner width before
  // dividing: 340 / 110 gives 3 whole columns. Five cells then need two rows.
  EXPECT_EQ(cols, 3);  // (330 + 10) / 110
  EXPECT_EQ(rows, 2);
  // Edges of a cell by column and row, in steps of 100 + 10 across and 50 + 20 down. cell(1, 1) is
  // {115, -130, 215, -80}.
  auto cell = [&](int cx, int cy) {
    float x = 5 + cx * 110.0f, y = -10 - cy * 70.0f;
    return Vector4{x, y - 50, x + 100, y};
  };
  ExpectCorners(InCanvas(cells[0], canvas), cell(0, 0), "cell 0");
  ExpectCorners(InCanvas(cells[2], canvas), cell(2, 0), "cell 2");
  ExpectCorners(InCanvas(cells[4], canvas), cell(1, 1), "cell 4");

  g->m_StartCorner = GridCorner::UpperRight;
  // The corner is assigned straight to a field, so the group has to be told that its layout is out
  // of date.
  g->SetDirty();
  t.Step();
  ExpectCorners(InCanvas(cells[0], canvas), cell(2, 0), "from the right: cell 0");
  // Cell 4 is second in its row, and in three columns the second place is the middle from either
  // side, so it stays put while cell 0 moves to the right end.
  ExpectCorners(InCanvas(cells[4], canvas), cell(1, 1), "from the right: cell 4");

  // A child added later is placed by the next layout.
  RectTransform* extra = MakeRect(box, "Extra", {}, {}, {0.5f, 0.5f}, {}, {1, 1});
  g->m_StartCorner = GridCorner::UpperLeft;
  g->SetDirty();
  t.Step();
  // Index 5 is the third place of the second row, which the five earlier cells left empty.
  ExpectCorners(InCanvas(extra, canvas), cell(2, 1), "added cell");
}
