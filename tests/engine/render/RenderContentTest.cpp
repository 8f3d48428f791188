/*
 * Checks how content becomes draws: atlas entries become sprites, broken files become logged
 * errors, sprites become sorted or skipped draw calls, and camera components form a chain of image
 * steps. Tests about colours use PixelApp and sample a rendered frame; tests about which draws
 * happen step a TestApp once and read the calls its null device recorded. The captured log gathers
 * messages across steps, so the bad-input test clears it before each group of checks.
 */
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/render/Font.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace Vanto;
using namespace VantoTest;

namespace {

TEST(SpriteAtlas, NamesFilesAndSheetRectangles) {
  TestAppOptions o;
  o.useGameContent = true;
  TestApp t(o);
  auto atlas = Resources::Load<SpriteAtlas>("Sprites/Sample");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->AtlasName(), "Sample");
  auto star = atlas->GetSprite("Star");
  ASSERT_TRUE(star);
  EXPECT_EQ(star->TextureRect(), (Rect{0, 0, 64, 64}));
  EXPECT_EQ(star->Name(), "Star");
  // The same "path#name" form that a scene writes in m_Sprite.
  EXPECT_EQ(star->Reference(), "Sprites/Sample#Star");
  auto tree = atlas->GetSprite("Tree");
  ASSERT_TRUE(tree);
  // Bounds are in world units and relative to the pivot, so a height of 2 above a bottom pivot
  // puts the centre at y = 1.
  EXPECT_EQ(tree->GetBounds().size, (Vector3{1.2f, 2, 0}));
  EXPECT_NEAR(tree->GetBounds().center.y, 1, 1e-5);  // pivot at the bottom
  EXPECT_EQ(atlas->GetSprite("Nope"), nullptr);
}

// Broken pictures, atlases and references: a logged error naming the file, nothing drawn, no crash.
TEST(RenderContent, BadInputIsALoggedErrorAndDrawsNothing) {
  PixelApp p(100, 100);
  auto& c = p.t.content();
  c.Write("Sprites/Garbage.png", "this is not a png");
  c.Write("Sprites/Empty.svg", "");
  c.Write("Sprites/Ok.svg", SolidSvg("#ffffff", 10, 10));
  c.Write("Atlases/NotJson.atlas.json", "{oops");
  // Only the first entry is sound. The others lack their picture, reach to 55 in a picture 10
  // pixels wide, have no name, or repeat a name. The nameless one is reported as sprite 3 because
  // entries count from 0.
  c.Write("Atlases/Partial.atlas.json", R"({"sprites": [
    {"name": "ok", "file": "Sprites/Ok"},
    {"name": "gone", "file": "Sprites/Missing"},
    {"name": "outside", "sheet": "Sprites/Ok", "rect": [5, 5, 50, 50]},
    {"file": "Sprites/Ok"},
    {"name": "ok", "file": "Sprites/Ok"}]})");
  c.Write("Scenes/Bad.scene.json", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "fields": {"m_OrthographicSize": 1, "m_BackgroundColor": "#000000"}}]},
    {"name": "A", "components": [{"type": "SpriteRenderer", "fields": {"m_Sprite": "Sprites/Garbage"}}]},
    {"name": "B", "components": [{"type": "SpriteRenderer", "fields": {"m_Sprite": "Atlases/NotJson#x"}}]},
    {"name": "C", "components": [{"type": "SpriteRenderer", "fields": {"m_Sprite": "Sprites/Missing",
                                                                     "m_Material": "No/Such/Shader"}}]},
    {"name": "D", "components": [{"type": "TextRenderer", "fields": {"m_Text": "", "m_Font": "Fonts/Missing"}}]}
  ]})");
  // The resource type is a template argument of Load, so each case wraps its own call in a
  // function that returns true when the result is null.
  struct Case {
    const char* what;
    std::function<bool()> loadsNothing;
    const char* logged;
  } cases[] = {
      {"undecodable PNG", [] { return !Resources::Load<Texture>("Sprites/Garbage"); }, "Sprites/Garbage.png"},
      {"empty SVG", [] { return !Resources::Load<Sprite>("Sprites/Empty"); }, "Sprites/Empty.svg"},
      {"atlas that is not JSON", [] { return !Resources::Load<SpriteAtlas>("Atlases/NotJson"); }, "not JSON"},
  };
  for (auto& k : cases) {
    Debug::ClearCaptured();
    EXPECT_TRUE(k.loadsNothing()) << k.what;
    EXPECT_TRUE(Debug::Contains(k.logged, LogLevel::Error)) << k.what;
  }

  Debug::ClearCaptured();
  auto partial = Resources::Load<SpriteAtlas>("Atlases/Partial");
  ASSERT_TRUE(partial);
  // One bad entry does not cost the whole atlas: it loads with what is usable, and the repeated
  // name appears once.
  EXPECT_EQ(partial->SpriteNames(), std::vector<std::string>{"ok"});
  for (const char* m : {"\"gone\": missing picture", "\"outside\": rect lies outside", "sprite 3 needs a \"name\"", "used twice"})
    EXPECT_TRUE(Debug::Contains(m, LogLevel::Error)) << m;

  // Some of these files already failed to load above. The scene must still report each broken
  // reference itself, so the earlier errors are cleared away.
  Debug::ClearCaptured();
  SceneManager::LoadScene("Bad");
  PixelImage img = p.Frame();
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Bad");
  // Black is the camera's background, so none of the broken objects touched the centre pixel.
  EXPECT_EQ(At(img, 50, 50), (Rgb{0, 0, 0}));
  // Faults are reported independently: the unknown shader although that object's sprite is missing
  // too, and the missing font although its text is empty.
  for (const char* m : {"missing sprite \"Sprites/Garbage\"", "missing sprite \"Atlases/NotJson#x\"", "unknown shader", "Fonts/Missing"})
    EXPECT_TRUE(Debug::Contains(m, LogLevel::Error)) << m;
}

TEST(RenderSystem, ImageStepsRunInOrderFromTheCameraImageToTheScreen) {
  PixelApp p(100, 100);
  p.t.content().Write("Sprites/Red.svg", SolidSvg("#ff0000"));
  auto* cam = p.AddCamera(1, Color::Black());
  p.AddSprite("Sprites/Red", {0, 0, 0});
  struct Step : Component {
    std::vector<std::string>* log;
    std::string name;
    bool HasImageStep() const override { return true; }
    // A null target or source stands for the screen. The step has to copy src to dst itself, or
    // the next step and the screen would not get the picture.
    void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
      log->push_back(name + (src ? ":tex" : ":screen") + (dst ? "->tex" : "->screen"));
      Graphics::Blit(src, dst);
    }
  };
  std::vector<std::string> log;
  auto* a = cam->GetStagebit()->AddComponent<Step>();
  // AddComponent creates the step without arguments, so log and name are set afterwards; log must
  // point somewhere before the first frame calls OnRenderImage.
  a->log = &log;
  a->name = "a";
  auto* b = cam->GetStagebit()->AddComponent<Step>();
  b->log = &log;
  b->name = "b";
  PixelImage img = p.Frame();
  // Steps run in the order they were added. Only the last one draws to the screen; a gets a
  // texture that b then reads.
  EXPECT_EQ(log, (std::vector<std::string>{"a:tex->tex", "b:tex->screen"}));
  EXPECT_EQ(At(img, 50, 50), (Rgb{255, 0, 0}));
  // A disabled step is left out; a step that throws is logged and its image passed on.
  b->Enabled(false);
  struct Throws : Component {
    bool HasImageStep() const override { return true; }
    void OnRenderImage(RenderTexture*, RenderTexture*) override { throw std::runtime_error("step failed"); }
  };
  cam->GetStagebit()->AddComponent<Throws>();
  log.clear();
  img = p.Frame();
  // With b disabled, a still writes to a texture, because the throwing step now comes last and
  // holds the screen. The red pixel below shows that its input reached the screen although it drew
  // nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"a:tex->tex"}));
  EXPECT_EQ(At(img, 50, 50), (Rgb{255, 0, 0}));
  EXPECT_TRUE(Debug::Contains("step failed", LogLevel::Error));
}

TEST(RenderSystem, NullDeviceRecordsDrawsInSortedOrderWithMaterialState) {
  TestApp t;
  t.content().Write("Sprites/A.svg", SolidSvg("#ff0000"));
  auto* cs = Stagebit::Create("cam");
  cs->Tag("MainCamera");
  cs->GetTransform()->Position({0, 0, -10});
  cs->AddComponent<Camera>();
  auto add = [&](const char* name, int order) {
    auto* s = Stagebit::Create(name);
    auto* r = s->AddComponent<SpriteRenderer>();
    r->sprite(Resources::Load<Sprite>("Sprites/A"));
    r->sortingOrder(order);
    return r;
  };
  // Created first but sorted last, so drawing in order of creation would fail the checks below.
  add("late", 5);
  auto* grey = add("early", -5);
  auto* behind = add("behind", 0);
  behind->GetTransform()->Position({0, 0, 50});
  // An inactive object draws nothing, which leaves two quads of the three sprites.
  behind->GetStagebit()->SetActive(false);
  grey->material()->SetShader(Shader::Find("KordoUI/Default"));
  // Set on this renderer's own material. If material() returned a shared one, "late" would turn
  // grey as well and quads[1] would show it.
  grey->material()->EnableKeyword("VANTO_KORDOUI_ISGRAY");
  t.Step();
  auto* rec = t.app().GetSystem<RenderSystem>()->Recorder();
  ASSERT_TRUE(rec);
  std::vector<NullRenderDevice::Call> quads;
  // The recorder also holds calls of other kinds, so only the quads are kept, in the order they
  // were drawn.
  for (auto& c : rec->calls)
    if (c.kind == NullRenderDevice::Call::Quad) quads.push_back(c);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_TRUE(quads[0].grey);
  EXPECT_FALSE(quads[1].grey);
  // The material instance is the renderer's own: the shared default is untouched.
  EXPECT_EQ(behind->sharedMaterial(), nullptr);
}

TEST(RenderSystem, SpritesFadedOutOrWhollyOffTheTargetAreNotDrawn) {
  TestApp t;  // 640 x 1136: the camera of size 5 sees 2.82 units to each side of the centre
  t.content().Write("Sprites/A.svg", SolidSvg("#ff0000"));  // 100 x 100 px: one unit square
  auto* cs = Stagebit::Create("cam");
  cs->Tag("MainCamera");
  cs->GetTransform()->Position({0, 0, -10});
  cs->AddComponent<Camera>();
  // The half-width is 5 * 640 / 1136, about 2.82, and an upright sprite reaches 0.5 from its
  // centre. At x = 3.0 its left edge is at 2.5, inside; at 3.4 it is at 2.9, outside, but turned
  // by 45 degrees the corner reaches 0.707 and comes in to 2.69. At y = -6.5 the top edge is at
  // -6, below the lower limit of -5.
  struct Case {
    const char* name;
    Vector3 position;
    float angle;
    float alpha;
    bool drawn;
  } cases[] = {
      {"centre", {0, 0, 0}, 0, 1, true},
      {"faded out", {0, 0, 0}, 0, 0, false},
      {"nearly faded", {0, 0, 0}, 0, 0.01f, true},
      {"one stage to the right", {8.55f, 0, 0}, 0, 1, false},
      {"straddling the right edge", {3.0f, 0, 0}, 0, 1, true},
      {"upright it would miss; turned, a corner reaches in", {3.4f, 0, 0}, 45, 1, true},
      {"below the screen", {0, -6.5f, 0}, 0, 1, false},
  };
  for (const Case& c : cases) {
    auto* s = Stagebit::Create(c.name);
    s->GetTransform()->Position(c.position);
    s->GetTransform()->LocalEulerAngles({0, 0, c.angle});
    auto* r = s->AddComponent<SpriteRenderer>();
    r->sprite(Resources::Load<Sprite>("Sprites/A"));
    r->color({1, 1, 1, c.alpha});
  }
  t.Step();
  auto* rec = t.app().GetSystem<RenderSystem>()->Recorder();
  ASSERT_TRUE(rec);
  int quads = 0, want = 0;
  for (auto& call : rec->calls) quads += call.kind == NullRenderDevice::Call::Quad;
  // A bool adds 0 or 1, so want comes to four of the seven cases.
  for (const Case& c : cases) want += c.drawn;
  EXPECT_EQ(quads, want);
}

TEST(RenderSettings, ASceneSetsItsAmbientColourAndOtherScenesAreWhite) {
  TestApp t;
  t.content().Write("Scenes/Dusk.scene.json",
                    R"({"objects": [{"name": "Settings", "components": [{"type": "RenderSettings", "fields": {"m_AmbientLight": [0.5, 0.25, 1, 1]}}]}]})");
  t.content().Write("Scenes/Plain.scene.json", R"({"objects": []})");
  SceneManager::LoadScene("Dusk");
  t.Step();
  EXPECT_EQ(RenderSettings::AmbientLight(), (Color{0.5f, 0.25f, 1, 1}));
  RenderSettings::AmbientLight(Color(0.1f, 0.2f, 0.3f, 1));  // a script animating the sky
  // The script's colour must survive a frame: the scene's component may not write its own value
  // back on every step.
  t.Step();
  EXPECT_EQ(RenderSettings::AmbientLight(), (Color{0.1f, 0.2f, 0.3f, 1}));
  // This scene has no RenderSettings, so the colour must return to white from the script's value
  // instead of carrying over.
  SceneManager::LoadScene("Plain");
  t.Step();
  EXPECT_EQ(RenderSettings::AmbientLight(), Color::White());
}

}  // namespace
