// The UI drawn through the renderer, read back from the SDL software renderer: order of
// siblings and canvases, materials, mesh modifiers, slicing, masks, text and the ambient colour.
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace Vanto;
using namespace VantoTest;

namespace {

// 200 x 200 screen; a canvas without scaler or camera, so one UI unit is one screen pixel
// and UI positions are screen positions (origin bottom-left). Pixel reads are from the top.
struct UIPixels : ::testing::Test {
  PixelApp p;
  void SetUp() override {
    p.t.content().Write("Sprites/Red.svg", SolidSvg("#ff0000"));
    p.t.content().Write("Sprites/Blue.svg", SolidSvg("#0000ff"));
    // Left half red, right half blue: shows which way a picture faces.
    p.t.content().Write("Sprites/Halves.svg",
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                        "<rect x=\"0\" y=\"0\" width=\"50\" height=\"100\" fill=\"#ff0000\"/>"
                        "<rect x=\"50\" y=\"0\" width=\"50\" height=\"100\" fill=\"#0000ff\"/></svg>");
    // A 30 x 30 frame: 10 px red border, blue middle.
    p.t.content().Write("Sprites/Frame.svg",
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"30\">"
                        "<rect x=\"0\" y=\"0\" width=\"30\" height=\"30\" fill=\"#ff0000\"/>"
                        "<rect x=\"10\" y=\"10\" width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>");
    p.AddCamera(1, Color::Black());
  }
  Canvas* AddCanvas(int order = 0, const char* layer = "Default") {
    RectTransform* rt = RectTransform::CreateUIObject("Canvas");
    auto* c = rt->GetStagebit()->AddComponent<Canvas>();
    c->SortingOrder(order);
    c->SortingLayerName(layer);
    return c;
  }
  // An image whose lower-left corner is at (x, y) in canvas units.
  Image* AddImage(Transform* parent, Rect r, const std::string& sprite = "", Color color = Color::White()) {
    RectTransform* rt = RectTransform::CreateUIObject("Image", parent);
    // Anchored at the parent's lower-left corner, pivot lower-left.
    rt->SetLayout({0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.width, r.height});
    auto* img = rt->GetStagebit()->AddComponent<Image>();
    if (!sprite.empty()) img->SetSprite(Resources::Load<Sprite>(sprite));
    img->SetColor(color);
    return img;
  }
};

TEST_F(UIPixels, LaterSiblingsAndChildrenDrawOnTop) {
  Canvas* c = AddCanvas();
  Image* red = AddImage(c->GetTransform(), {20, 50, 100, 100}, "Sprites/Red");
  Image* blue = AddImage(c->GetTransform(), {80, 50, 100, 100}, "Sprites/Blue");
  PixelImage img = p.Frame();
  // Overlap x 80..120 (screen y 50..150 from the bottom is rows 50..150 from the top).
  EXPECT_EQ(At(img, 100, 100), (Rgb{0, 0, 255})) << "the later sibling is on top";
  EXPECT_EQ(At(img, 50, 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(img, 10, 100), (Rgb{0, 0, 0}));

  blue->GetTransform()->SetAsFirstSibling();
  EXPECT_EQ(At(p.Frame(), 100, 100), (Rgb{255, 0, 0})) << "reordered siblings redraw in the new order";

  // A child draws over its parent even when the parent is the later sibling.
  AddImage(blue->GetTransform(), {0, 0, 10, 10}, "", {0, 1, 0, 1});
  red->GetTransform()->SetAsFirstSibling();
  img = p.Frame();
  EXPECT_EQ(At(img, 85, 145), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(img, 100, 100), (Rgb{0, 0, 255}));
}

TEST_F(UIPixels, CanvasesDrawBySortingLayerThenOrderAboveEveryCamera) {
  // A sprite on the UI sorting layer with a huge order still lies under the canvases.
  p.t.content().Write("Sprites/Green.svg", SolidSvg("#00ff00"));
  p.AddSprite("Sprites/Green", {0, 0, 0}, 30000)->sortingLayerName("KDUILayer");
  struct Row {
    const char* what;
    int orderA;
    const char* layerA;
    int orderB;
    const char* layerB;
    Rgb expected;  // A is red, B (created later) is blue
  };
  const Row rows[] = {
      {"higher order over lower, whatever the creation order", 5, "Default", 1, "Default", {255, 0, 0}},
      {"equal order: the later canvas on top", 0, "Default", 0, "Default", {0, 0, 255}},
      {"the UI layer over any order of the default layer", -100, "KDUILayer", 100, "Default", {255, 0, 0}},
      {"an unknown layer counts as Default", 3, "Nonesuch", 2, "Default", {255, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Canvas* a = AddCanvas(row.orderA, row.layerA);
    Canvas* b = AddCanvas(row.orderB, row.layerB);
    AddImage(a->GetTransform(), {70, 70, 60, 60}, "Sprites/Red");
    AddImage(b->GetTransform(), {70, 70, 60, 60}, "Sprites/Blue");
    PixelImage img = p.Frame();
    EXPECT_EQ(At(img, 100, 100), row.expected);
    EXPECT_EQ(At(img, 60, 100), (Rgb{0, 255, 0})) << "the camera's sprite (x 50..150) around the canvases";
    Object::DestroyImmediate(a->GetStagebit());
    Object::DestroyImmediate(b->GetStagebit());
  }
}

// Greys through a material modifier, as a greying component beside an image does.
struct GreyModifier : Component, MaterialModifier {
  bool grey = true;
  std::shared_ptr<Material> GetModifiedMaterial(std::shared_ptr<Material> m) override {
    if (m && grey) m->EnableKeyword("VANTO_KORDOUI_ISGRAY");
    if (m && !grey) m->DisableKeyword("VANTO_KORDOUI_ISGRAY");
    return m;
  }
};

TEST_F(UIPixels, GreyKeywordAndOutlineMaterialsDrawThroughAnImage) {
  Canvas* c = AddCanvas();
  Image* img = AddImage(c->GetTransform(), {50, 50, 100, 100}, "Sprites/Red");
  auto mat = std::make_shared<Material>(Shader::Find("KordoUI/Default"));
  img->SetMaterial(mat);
  EXPECT_EQ(At(p.Frame(), 100, 100), (Rgb{255, 0, 0}));

  // Toggling the keyword on the image's own material shows at the next frame, no rebuild.
  mat->EnableKeyword("VANTO_KORDOUI_ISGRAY");
  Rgb grey = At(p.Frame(), 100, 100);
  EXPECT_EQ(grey.r, grey.g);
  EXPECT_EQ(grey.g, grey.b);
  EXPECT_NEAR(grey.r, 76, 2) << grey;
  mat->DisableKeyword("VANTO_KORDOUI_ISGRAY");
  EXPECT_EQ(At(p.Frame(), 100, 100), (Rgb{255, 0, 0}));

  auto* mod = img->GetStagebit()->AddComponent<GreyModifier>();
  img->SetMaterialDirty();
  grey = At(p.Frame(), 100, 100);
  EXPECT_EQ(grey.r, grey.b) << "the modifier's material is the one drawn";

  // The outline shader draws a ring of its colour outside the picture.
  mod->Enabled(false);
  auto outline = std::make_shared<Material>(Shader::Find("KordoUI/KDUIOutLine"));
  outline->EnableKeyword("OUTLINE_ENABLE");
  outline->SetColor("_OutLineColor", Color{0, 1, 0, 1});
  outline->SetFloat("_OutLineSpread", 0.05f);
  img->SetMaterial(outline);
  PixelImage px = p.Frame();
  EXPECT_EQ(At(px, 100, 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(px, 47, 100), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(px, 40, 100), (Rgb{0, 0, 0}));
}

TEST_F(UIPixels, UiIsNotTintedByTheAmbientColour) {
  p.t.content().Write("Sprites/White.svg", SolidSvg("#ffffff"));
  p.AddSprite("Sprites/White", {-0.5f, 0, 0});  // screen x 50..150, behind the UI
  p.rs->Ambient({0.5f, 0.5f, 0.5f, 1});
  Canvas* c = AddCanvas();
  AddImage(c->GetTransform(), {100, 50, 60, 100}, "Sprites/White");
  AddImage(c->GetTransform(), {160, 50, 30, 100}, "", {1, 1, 1, 1});
  PixelImage img = p.Frame();
  EXPECT_NEAR(At(img, 20, 100).r, 128, 2) << "the scene's sprite is tinted";
  EXPECT_EQ(At(img, 130, 100), (Rgb{255, 255, 255})) << "a UI sprite is not";
  EXPECT_EQ(At(img, 175, 100), (Rgb{255, 255, 255})) << "nor a sprite-less image";
}

// Mirrors about the rectangle's centre, as a flipping modifier does; or moves every vertex.
struct MeshEdit : Component, MeshModifier {
  bool mirrorX = false;
  Vector2 move{};
  void ModifyMesh(std::vector<UIVertex>& tris) override {
    Rect r = static_cast<RectTransform*>(GetTransform())->GetRect();
    for (auto& v : tris) {
      if (mirrorX) v.position.x = 2 * r.center().x - v.position.x;
      v.position.x += move.x;
      v.position.y += move.y;
    }
  }
};

TEST_F(UIPixels, MeshModifiersShowInThePixels) {
  Canvas* c = AddCanvas();
  Image* img = AddImage(c->GetTransform(), {50, 50, 100, 100}, "Sprites/Halves");
  PixelImage px = p.Frame();
  EXPECT_EQ(At(px, 70, 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(px, 130, 100), (Rgb{0, 0, 255}));

  auto* edit = img->GetStagebit()->AddComponent<MeshEdit>();
  edit->mirrorX = true;
  img->SetVerticesDirty();
  px = p.Frame();
  EXPECT_EQ(At(px, 70, 100), (Rgb{0, 0, 255})) << "mirrored: blue on the left";
  EXPECT_EQ(At(px, 130, 100), (Rgb{255, 0, 0}));

  edit->mirrorX = false;
  edit->move = {40, 30};  // up 30: rows 20..120 from the top
  img->SetVerticesDirty();
  px = p.Frame();
  EXPECT_EQ(At(px, 60, 100), (Rgb{0, 0, 0})) << "the old place is empty";
  EXPECT_EQ(At(px, 100, 30), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(px, 180, 30), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(px, 100, 140), (Rgb{0, 0, 0}));
}

TEST_F(UIPixels, RotatedRectanglesTurnTheirPicture) {
  Canvas* c = AddCanvas();
  Image* img = AddImage(c->GetTransform(), {50, 50, 100, 100}, "Sprites/Halves");
  img->GetRectTransform()->Pivot({0.5f, 0.5f});  // the centre now at (50, 50): x, y 0..100
  img->GetTransform()->LocalEulerAngles({0, 0, 90});  // a quarter turn anticlockwise
  PixelImage px = p.Frame();
  EXPECT_EQ(At(px, 50, 175), (Rgb{255, 0, 0})) << "the picture's left half now at the bottom";
  EXPECT_EQ(At(px, 50, 125), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(px, 150, 125), (Rgb{0, 0, 0}));
}

TEST_F(UIPixels, SlicedImagesKeepTheirBorderAndSimpleOnesStretch) {
  Canvas* c = AddCanvas();
  Image* img = AddImage(c->GetTransform(), {20, 70, 150, 60}, "Sprites/Frame");
  // Simple: the 10 px border of the 30 px picture stretches to 50 px across.
  EXPECT_EQ(At(p.Frame(), 20 + 40, 100), (Rgb{255, 0, 0}));
  img->Type(ImageType::Sliced);
  img->Border({10, 10, 10, 10});
  PixelImage px = p.Frame();
  EXPECT_EQ(At(px, 20 + 4, 100), (Rgb{255, 0, 0})) << "left border";
  EXPECT_EQ(At(px, 20 + 40, 100), (Rgb{0, 0, 255})) << "stretched middle";
  EXPECT_EQ(At(px, 20 + 145, 100), (Rgb{255, 0, 0})) << "right border";
  EXPECT_EQ(At(px, 95, 200 - 125), (Rgb{255, 0, 0})) << "top border";
}

TEST_F(UIPixels, NativeSizeTakesTheSpritePixels) {
  p.t.content().Write("Sprites/Wide.svg", SolidSvg("#00ff00", 60, 40));
  Canvas* c = AddCanvas();
  Image* img = AddImage(c->GetTransform(), {10, 10, 100, 100}, "Sprites/Wide");
  img->SetNativeSize();
  Vector2 size = img->GetRectTransform()->Size();
  EXPECT_EQ(size.x, 60);
  EXPECT_EQ(size.y, 40);
  PixelImage px = p.Frame();
  EXPECT_EQ(At(px, 65, 200 - 45), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(px, 75, 200 - 45), (Rgb{0, 0, 0}));
}

TEST_F(UIPixels, MaskCutsItsContentAndItsHits) {
  Canvas* c = AddCanvas();
  Image* viewport = AddImage(c->GetTransform(), {50, 50, 100, 100}, "", {0, 0, 0, 1});
  viewport->GetStagebit()->AddComponent<RectMask2D>();
  // Content hangs out 30 px to the left and right; the halves picture shows the cut.
  Image* content = AddImage(viewport->GetTransform(), {-30, 20, 160, 60}, "Sprites/Halves");
  PixelImage px = p.Frame();
  EXPECT_EQ(At(px, 40, 100), (Rgb{0, 0, 0})) << "left of the mask";
  EXPECT_EQ(At(px, 55, 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(px, 145, 100), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(px, 160, 100), (Rgb{0, 0, 0})) << "right of the mask";

  UISystem* ui = UISystem::Current();
  EXPECT_EQ(ui->GraphicsAt({60, 100}).front(), content);
  auto outside = ui->GraphicsAt({30, 100});
  EXPECT_TRUE(outside.empty()) << "no hit on the part the mask cuts away";
}

// Ink: pixels clearly brighter than the black background.
struct Ink {
  int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Ink InkIn(const PixelImage& img, int x0, int y0, int x1, int y1) {
  Ink ink;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (At(img, x, y).r > 100) {
        ++ink.count;
        ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y), ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
      }
  return ink;
}

TEST_F(UIPixels, TextDrawsInkInsideItsRectangleInEveryScript) {
  struct Row {
    const char* what;
    const char* text;
    TextAnchor alignment;
    bool wrap;
  };
  const Row rows[] = {
      {"Latin and Chinese, upper left", "Hi 你好", TextAnchor::UpperLeft, true},
      {"Japanese and Korean, centred", "日本 한국", TextAnchor::MiddleCenter, true},
      {"a long text wraps inside the width", "Wrap 文字 wrap 文字 wrap 文字", TextAnchor::LowerRight, true},
  };
  // Box: x 40..160, screen y 60..140 (rows 60..140 from the top).
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Canvas* c = AddCanvas();
    RectTransform* rt = RectTransform::CreateUIObject("Text", c->GetTransform());
    rt->SetLayout({0, 0}, {0, 0}, {0, 0}, {40, 60}, {120, 80});
    auto* text = rt->GetStagebit()->AddComponent<Text>();
    text->SetText(row.text);
    text->FontSize(20);
    text->Alignment(row.alignment);
    text->HorizontalOverflow(row.wrap ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow);
    text->SetColor(Color::White());
    PixelImage img = p.Frame();
    Ink inside = InkIn(img, 40, 60, 160, 140);
    EXPECT_GT(inside.count, 40);
    EXPECT_EQ(InkIn(img, 0, 0, 200, 200).count, inside.count) << "no ink outside the rectangle";
    // Each script's part leaves ink: the right half of a one-line text is its CJK part.
    Ink right = InkIn(img, inside.x0 + (inside.x1 - inside.x0) / 2, 60, 160, 140);
    EXPECT_GT(right.count, 10);
    if (row.alignment == TextAnchor::UpperLeft) {
      EXPECT_LT(inside.y0, 70);
    }
    if (row.alignment == TextAnchor::LowerRight) {
      EXPECT_GT(inside.y1, 125);
      EXPECT_GT(inside.y1 - inside.y0, 30) << "more than one line";
    }
    if (row.alignment == TextAnchor::MiddleCenter) {
      EXPECT_NEAR((inside.x0 + inside.x1) / 2, 100, 6);
    }
    Object::DestroyImmediate(c->GetStagebit());
  }
}

}  // namespace
