// The rendering actions through small machines in a scene and the real frame loop, and the one
// warning of every object action whose object or component is missing.
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Graphic.h"
#include "statecraft/FsmVariables.h"
#include "tests/statecraft/actions/ActionTestSupport.h"

using ActionTest::LoadObjects;
using ActionTest::MachineObject;
using ActionTest::State;

namespace {

// A 4 by 4 square in a single colour, enough to give a sprite path a real file behind it.
std::string Svg(const char* fill) {
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill=")") +
         fill + R"("/></svg>)";
}

// "Pic" (id 2): a sprite renderer showing Sprites/Red, tinted (1, 0.5, 0.25, 0.8).
// "Panel" (id 3): a UI image, tinted (0, 1, 0, 0.6). "Bare" (id 4): nothing to draw.
const char* kTargets = R"({"id": 2, "name": "Pic", "components": [{"type": "SpriteRenderer",
      "fields": {"m_Sprite": "Sprites/Red", "m_Color": [1, 0.5, 0.25, 0.8], "m_SortingOrder": 3}}]},
    {"id": 3, "name": "Panel", "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "fields": {"m_Color": [0, 1, 0, 0.6]}}]},
    {"id": 4, "name": "Bare"})";

// `inputs` is a bare member list without its braces, and it may hold several members. State "S" is
// left solely through the `leaveOn` event, so reaching "Done" proves that this event was sent. An
// action with its own finish event passes that name here in place of FINISHED.
std::string OneAction(const std::string& type, const std::string& inputs, const char* leaveOn = "FINISHED") {
  return R"([{"name": "S", "actions": [{"type": ")" + type + R"(", "inputs": {)" + inputs + R"(}}], "transitions": {")" +
         leaveOn + R"(": "Done"}}, {"name": "Done"}])";
}

// The "object" type covers assets as well as scene objects: "pic" holds a sprite path. "none" has
// no value, which stands for an empty reference at run time.
const char* kVars = R"([{"name": "pic", "type": "object", "value": "Sprites/Blue"}, {"name": "none", "type": "object"},
    {"name": "tint", "type": "color", "value": [0.1, 0.2, 0.3, 0.4]}])";

// The picture files are written first because the scene names them: Pic shows Sprites/Red, and the
// variable "pic" refers to Sprites/Blue.
bool Load(VantoTest::TestApp& t, const std::string& states) {
  t.content().Write("Sprites/Red.svg", Svg("#ff0000"));
  t.content().Write("Sprites/Blue.svg", Svg("#0000ff"));
  return LoadObjects(t, "[" + MachineObject("Obj", states, kVars) + ", " + kTargets + "]");
}

// Both accessors follow the lookup without a null check, so they may be called only once a scene
// with kTargets has loaded.
Vanto::SpriteRenderer* Pic() { return Vanto::Stagebit::Find("Pic")->GetComponent<Vanto::SpriteRenderer>(); }
Vanto::Graphic* Panel() { return Vanto::Stagebit::Find("Panel")->GetComponent<Vanto::Graphic>(); }

void ExpectColor(Vanto::Color got, Vanto::Color want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
  EXPECT_NEAR(got.a, want.a, tolerance);
}

}  // namespace

TEST(RenderingActions, SetSpriteShowsThePictureOfAPathOrAVariable) {
  struct Case {
    const char* inputs;
    // An empty variable is a valid input that clears the picture, so that case ends without a
    // sprite and still finishes.
    const char* shown;  // the sprite's reference afterwards, "" for none
  } cases[] = {
      {R"("sprite": "Sprites/Blue")", "Sprites/Blue"},
      {R"("sprite": {"var": "pic"})", "Sprites/Blue"},
      {R"("sprite": {"var": "none"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    VantoTest::TestApp t;
    // No extra frame is stepped before the checks: the action has run and led on to "Done" within
    // the load.
    ASSERT_TRUE(Load(t, OneAction("SetSprite", std::string(R"("stagebit": {"ref": 2}, )") + c.inputs))) << ActionTest::Errors();
    EXPECT_EQ(State("Obj"), "Done");
    const auto& s = Pic()->sprite();
    // A renderer without a sprite gives a null handle, which is mapped to "" so that it can be
    // compared with the table.
    EXPECT_EQ(s ? s->Reference() : "", c.shown);
  }
}

TEST(RenderingActions, SetColorTintsASpriteRendererOrAUIGraphic) {
  struct Case {
    const char* inputs;
    // Selects which component is read back, and must agree with the "ref" in `inputs`: 2 is the
    // sprite renderer, 3 the UI image.
    bool sprite;  // else the panel
    // The hex form carries alpha in its last two digits, so 80 is 128 / 255, about 0.502. A list
    // of three numbers means alpha 1, which replaces the panel's former 0.6 and does not keep it.
    Vanto::Color want;
  } cases[] = {
      {R"("stagebit": {"ref": 2}, "color": "#FF000080")", true, {1, 0, 0, 128 / 255.0f}},
      {R"("stagebit": {"ref": 3}, "color": [0.5, 0.5, 1])", false, {0.5f, 0.5f, 1, 1}},
      {R"("stagebit": {"ref": 3}, "color": {"var": "tint"})", false, {0.1f, 0.2f, 0.3f, 0.4f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    VantoTest::TestApp t;
    ASSERT_TRUE(Load(t, OneAction("SetColor", c.inputs))) << ActionTest::Errors();
    EXPECT_EQ(State("Obj"), "Done");
    ExpectColor(c.sprite ? Pic()->color() : Panel()->GetColor(), c.want);
  }
}

TEST(RenderingActions, FadeAlphaEasesOnlyTheAlphaAndEndsExactly) {
  struct Case {
    int ref;
    const char* ease;
    Vanto::Ease e;
    // Must repeat the tint given in kTargets, because the expected colours at the middle and the
    // end are derived from it.
    Vanto::Color from;
    float to;
  } cases[] = {
      {2, "Linear", Vanto::Ease::Linear, {1, 0.5f, 0.25f, 0.8f}, 0.15f},
      {3, "OutQuad", Vanto::Ease::OutQuad, {0, 1, 0, 0.6f}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ease);
    VantoTest::TestApp t;
    // The target goes through std::to_string, which writes six decimals. 0.15 becomes "0.150000"
    // and reads back as the same float, which the exact comparison at the end depends on.
    ASSERT_TRUE(Load(t, OneAction("FadeAlpha",
                                  R"("stagebit": {"ref": )" + std::to_string(c.ref) + R"(}, "alpha": )" + std::to_string(c.to) +
                                      R"(, "time": 1, "ease": ")" + c.ease + R"(", "finishEvent": "Faded")",
                                  "Faded")))
        << ActionTest::Errors();
    // Reads the component afresh on each call, so one lambda serves the middle and the end of the
    // fade.
    auto color = [&] { return c.ref == 2 ? Pic()->color() : Panel()->GetColor(); };
    // The loading frame ran the first 1/60 s.
    t.Step(29);
    // With the loading frame, 30 of 60 frames have passed, so the ease is taken at 0.5. Linear
    // gives 0.8 + (0.15 - 0.8) * 0.5 = 0.475, and OutQuad gives 0.6 + 0.4 * 0.75 = 0.9. Red, green
    // and blue keep their starting values.
    Vanto::Color mid = c.from;
    mid.a = c.from.a + (c.to - c.from.a) * Vanto::Easing::Evaluate(c.e, 0.5f);
    ExpectColor(color(), mid, 1e-3f);
    EXPECT_EQ(State("Obj"), "S");
    // About 30 frames remain. The limit of 32 leaves slack for rounding in the summed frame times
    // and stops a fade that never ends from hanging the test.
    for (int i = 0; i < 32 && State("Obj") != "Done"; ++i) t.Step();
    EXPECT_EQ(State("Obj"), "Done");
    Vanto::Color end = c.from;
    end.a = c.to;
    // Compared without a tolerance: the last step has to write the target itself, since an
    // interpolated result could be off by a rounding error.
    EXPECT_EQ(color(), end);
  }
}

TEST(RenderingActions, SetSortingOrderSetsTheOrderAndAnOptionalLayer) {
  struct Case {
    const char* inputs;
    int order;
    // "Default" is expected both when no layer is given and when the name is unknown. In the
    // unknown case the order is still applied, so a bad layer doesn't cancel the rest of the
    // action.
    const char* layer;
  } cases[] = {
      {R"("order": 7)", 7, "Default"},
      {R"("order": -2, "layerName": "KDUILayer")", -2, "KDUILayer"},
      {R"("order": 1, "layerName": {"var": "layer"})", 1, "Default"},  // unknown at run time: warned, kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    VantoTest::TestApp t;
    // This test brings its own variable list and writes no picture files. Pic still names
    // Sprites/Red, yet the load has to succeed.
    ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", OneAction("SetSortingOrder", std::string(R"("stagebit": {"ref": 2}, )") + c.inputs),
                                                    R"([{"name": "layer", "type": "string", "value": "Sky"}])") +
                                   ", " + kTargets + "]"))
        << ActionTest::Errors();
    EXPECT_EQ(State("Obj"), "Done");
    EXPECT_EQ(Pic()->sortingOrder(), c.order);
    EXPECT_EQ(Pic()->sortingLayerName(), c.layer);
  }
}

// The table reaches beyond rendering to the position, parent, activation and search actions, which
// share the same rule for missing targets.
TEST(StandardActions, AMissingObjectOrComponentIsOneWarningAndTheActionFinishes) {
  struct Case {
    const char* type;
    const char* inputs;
    // A fragment of the message, checked once in the machine's warning list and once in the log.
    const char* warning;
  } cases[] = {
      {"SetSprite", R"("stagebit": {"ref": 4}, "sprite": "Sprites/Blue")", "object 'Bare' has no SpriteRenderer"},
      {"SetSprite", R"("stagebit": {"ref": 3}, "sprite": "Sprites/Blue")", "object 'Panel' has no SpriteRenderer"},
      {"SetSprite", R"("stagebit": {"ref": 2}, "sprite": {"var": "obj"})", "input 'sprite' holds a scene object"},
      {"SetColor", R"("stagebit": {"ref": 4}, "everyFrame": true)", "object 'Bare' has no SpriteRenderer or UI Graphic"},
      {"FadeAlpha", R"("stagebit": {"ref": 4})", "object 'Bare' has no SpriteRenderer or UI Graphic"},
      {"SetSortingOrder", R"("stagebit": {"ref": 3})", "object 'Panel' has no renderer"},
      {"SetPosition", R"("stagebit": {"var": "none"}, "x": 1, "everyFrame": true)", "input 'stagebit' names no object"},
      {"MoveTo", R"("stagebit": {"var": "none"}, "x": 1)", "input 'stagebit' names no object"},
      {"SetActive", R"("stagebit": {"var": "none"})", "input 'stagebit' names no object"},
      {"SetParent", R"("stagebit": {"var": "none"})", "input 'stagebit' names no object"},
      {"SetParent", R"("stagebit": {"ref": 4}, "parent": "Sprites/Blue")", "input 'parent' holds no scene object"},
      {"FindObject", R"("root": "Sprites/Blue", "name": "X", "storeResult": {"var": "obj"})", "input 'root' holds no scene object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.inputs);
    VantoTest::TestApp t;
    t.content().Write("Sprites/Blue.svg", Svg("#0000ff"));
    // "obj" holds the scene object Bare, while "none" is empty. Since assets and scene objects
    // share one variable type, a scene object bound to "sprite" passes the load and is turned down
    // when the action runs.
    ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", OneAction(c.type, c.inputs),
                                                    R"([{"name": "none", "type": "object"}, {"name": "obj", "type": "object", "value": {"ref": 4}}])") +
                                   ", " + kTargets + "]"))
        << ActionTest::Errors();
    // Gives the every-frame cases, SetColor and SetPosition, a chance to warn again if they had
    // not finished.
    t.Step(3);
    EXPECT_EQ(State("Obj"), "Done");
    ASSERT_EQ(Statecraft::FsmGlobals::Warnings().size(), 1u);
    EXPECT_NE(Statecraft::FsmGlobals::Warnings()[0].message.find(c.warning), std::string::npos)
        << Statecraft::FsmGlobals::Warnings()[0].message;
    // The log line adds the place, state and action, in front of the text.
    EXPECT_TRUE(Vanto::Debug::Contains("state 'S', action '" + std::string(c.type) + "': " + c.warning, Vanto::LogLevel::Warning));
  }
}
