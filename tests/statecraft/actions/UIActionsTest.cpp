// The UI actions through machines on UI objects in a scene.
#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "statecraft/FsmVariables.h"
#include "tests/statecraft/actions/ActionTestSupport.h"

using ActionTest::LoadObjects;
using ActionTest::State;

namespace {

// "Widget" with a Text, an Image showing Sprites/Red and a Button, and a machine running the
// given actions in state "A" (then "Done"); "Bare" is a UI object without any of them.
std::string Widgets(const std::string& actions) {
  // Returns the whole object list, brackets included, so it goes to LoadObjects as it is. The
  // machine sits on Widget, and an action without a "stagebit" input acts on that same object.
  // `actions` is pasted into the action list, so several would need commas between them.
  return R"([{"name": "Widget", "transform": {"type": "RectTransform"}, "components": [
      {"type": "Text", "fields": {"m_Text": "old"}},
      {"type": "Image", "fields": {"m_Sprite": "Sprites/Red"}},
      {"type": "Button"},
      {"type": "Fsm", "fields": {"name": "M", "variables": [{"name": "label", "type": "string", "value": "bound"},
                                                           {"name": "nobody", "type": "object"}],
        "states": [{"name": "A", "actions": [)" +
         actions + R"(], "transitions": {"FINISHED": "Done"}}, {"name": "Done"}]}}]},
    {"name": "Bare", "id": 9, "transform": {"type": "RectTransform"}}])";
}

// Call this before loading: Widget's image names Sprites/Red, and some actions name Sprites/Blue.
// The fill is chosen by the first letter, R for red and otherwise blue.
void WriteSprites(VantoTest::TestApp& t) {
  for (const char* name : {"Red", "Blue"})
    t.content().Write(std::string("Sprites/") + name + ".svg",
                      R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#)" +
                          std::string(name[0] == 'R' ? "ff0000" : "0000ff") + R"("/></svg>)");
}

template <class T>
T* On(const char* name) {
  // Null for an unknown object as well as for a missing component. The tests use the result
  // directly where Widget is known to have the part.
  Vanto::Stagebit* s = Vanto::Stagebit::Find(name);
  return s ? s->GetComponent<T>() : nullptr;
}

std::string SpriteName() {
  auto* image = On<Vanto::Image>("Widget");
  // The sprite is tested before its path is read, so "(none)" means that the image shows nothing
  // or that there is no image.
  return image && image->GetSprite() ? image->SpritePath() : "(none)";
}

}  // namespace

// The three parts are checked in each case, so an action that also disturbed another part would be
// caught: after SetText the image must still show Sprites/Red and the button must still react.
TEST(UIActions, TextSpriteAndButtonAreSet) {
  const struct Case {
    const char* actions;
    const char* text;
    const char* sprite;
    bool interactable;
  } cases[] = {
      {R"({"type": "SetText", "inputs": {"text": "Score: 3"}})", "Score: 3", "Sprites/Red", true},
      {R"({"type": "SetText", "inputs": {"text": {"var": "label"}}})", "bound", "Sprites/Red", true},
      {R"({"type": "SetImageSprite", "inputs": {"sprite": "Sprites/Blue"}})", "old", "Sprites/Blue", true},
      {R"({"type": "SetImageSprite", "inputs": {"sprite": null}})", "old", "(none)", true},
      {R"({"type": "SetImageSprite"})", "old", "(none)", true},
      {R"({"type": "SetButtonEnabled", "inputs": {"enabled": false}})", "old", "Sprites/Red", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions);
    VantoTest::TestApp t;
    WriteSprites(t);
    ASSERT_TRUE(LoadObjects(t, Widgets(c.actions))) << ActionTest::Errors();
    // The state is checked without stepping, as these actions complete within the load.
    EXPECT_EQ(State("Widget"), "Done");
    EXPECT_EQ(On<Vanto::Text>("Widget")->GetText(), c.text);
    EXPECT_EQ(SpriteName(), c.sprite);
    EXPECT_EQ(On<Vanto::Button>("Widget")->Interactable(), c.interactable);
    // Clearing the image with null, or by leaving the input out, is a valid request and must not
    // be reported as a missing sprite.
    EXPECT_TRUE(Statecraft::FsmGlobals::Warnings().empty());
  }
}

TEST(UIActions, SetTextEveryFrameFollowsItsVariable) {
  VantoTest::TestApp t;
  ASSERT_TRUE(LoadObjects(t, Widgets(R"({"type": "SetText", "inputs": {"text": {"var": "label"}, "everyFrame": true}})")));
  EXPECT_EQ(State("Widget"), "A") << "an every-frame action does not finish";
  // Writes through a reference to the stored string, so the machine's own variable changes. The
  // action then has to pick it up on the next frame without the state being entered again.
  ActionTest::MachineOn("Widget")->Variables().Find("label")->Value<std::string>() = "later";
  t.Step();
  EXPECT_EQ(On<Vanto::Text>("Widget")->GetText(), "later");
}

TEST(UIActions, AMissingComponentOrSpriteIsOneWarningAndTheActionFinishes) {
  const struct Case {
    const char* action;
    // The full text is compared. A sprite path without a file and a scene object given as a sprite
    // both pass the load and are reported when the action runs.
    const char* warning;
  } cases[] = {
      {R"({"type": "SetText", "inputs": {"stagebit": {"ref": 9}, "text": "x", "everyFrame": true}})", "object 'Bare' has no Text"},
      {R"({"type": "SetImageSprite", "inputs": {"stagebit": {"ref": 9}}})", "object 'Bare' has no Image"},
      {R"({"type": "SetButtonEnabled", "inputs": {"stagebit": {"var": "nobody"}}})", "input 'stagebit' names no object (none or destroyed), so no Button"},
      {R"({"type": "SetImageSprite", "inputs": {"sprite": "Sprites/Missing"}})", "no sprite at 'Sprites/Missing'"},
      {R"({"type": "SetImageSprite", "inputs": {"sprite": {"ref": 9}}})", "sprite is a scene object, not a sprite asset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    VantoTest::TestApp t;
    WriteSprites(t);
    ASSERT_TRUE(LoadObjects(t, Widgets(c.action))) << ActionTest::Errors();
    // Five more frames would expose a repeated warning from the every-frame SetText.
    t.Step(5);
    EXPECT_EQ(State("Widget"), "Done");
    // Stops the case here if the list is empty, since the following line reads its first entry.
    ASSERT_EQ(Statecraft::FsmGlobals::Warnings().size(), 1u);
    EXPECT_EQ(Statecraft::FsmGlobals::Warnings()[0].message, c.warning);
    EXPECT_EQ(SpriteName(), "Sprites/Red") << "a failed change leaves the image as it was";
  }
}

TEST(UIActions, BadInputsAreContentErrorsNamingTheAction) {
  const std::string prefix = "Scenes/A.scene.json: object 'Widget', component 'Fsm', machine 'M', state 'A', action #1 ";
  const struct Case {
    const char* action;
    // The last case shows that a variable's type is checked while loading: "label" is a string and
    // can't be bound to an object input. An object variable with no value would get past this
    // check and fail later as a warning.
    std::string error;
  } cases[] = {
      {R"({"type": "SetText", "inputs": {"txt": "x"}})", prefix + "'SetText': unknown input 'txt'"},
      {R"({"type": "SetButtonEnabled", "inputs": {"enabled": "yes"}})", prefix + "'SetButtonEnabled': field 'enabled':"},
      {R"({"type": "SetImageSprite", "inputs": {"sprite": {"var": "label"}}})",
       prefix + "'SetImageSprite': field 'sprite': variable \"label\" is string, not object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    VantoTest::TestApp t;
    // The load must be refused, so no frames are stepped and the outcome is read from the error
    // log alone.
    EXPECT_FALSE(LoadObjects(t, Widgets(c.action)));
    EXPECT_TRUE(Vanto::Debug::Contains(c.error, Vanto::LogLevel::Error)) << "expected: " << c.error << "\nlogged:\n"
                                                                         << ActionTest::Errors();
  }
}
