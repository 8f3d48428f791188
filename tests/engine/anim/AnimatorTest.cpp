/*
 * Plays small animation clips through an Animator and checks the poses, events and errors that
 * result. The fixture writes clips, a controller and a template into a temporary content root,
 * then instantiates a rig whose Puppet components take animated values and log events as text.
 * Tests drive the Animator either by hand, with Play followed by Update, or by enabling it and
 * stepping the application. The tests at the end use no rig: they load broken files and look for
 * the file name and the reason in the error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animatable.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

// Takes animated values and records the events that reach it, in order.
class Puppet : public Component, public IAnimatableColor, public IAnimatableSprite, public IAnimatableFloat {
public:
  // White, so a colour channel that no curve drives can be recognised by still being 1.
  Color color = Color::White();
  std::string sprite = "none";
  float glow = 0;
  // Null means events are dropped. The fixture sets it for the rig's root puppet and leaves the
  // arm's null, so the log shows what the Animator's own object receives.
  std::vector<std::string>* log = nullptr;
  // Runs inside the "end" handler, while the Animator is still in the middle of its Update; the
  // tests use it to switch state or destroy the object from there.
  Delegate<void()> onEnd;

  // The registered names are the "function" names in the clips' events. Each handler takes the
  // kind of argument its event carries: none for start, "int" for mid, "string" for end, "float"
  // for hit.
  Puppet() {
    RegisterMessage("start", &Puppet::OnStart);
    RegisterMessage("mid", &Puppet::OnMid);
    RegisterMessage("end", &Puppet::OnEnd);
    RegisterMessage("hit", &Puppet::OnHit);
  }
  Color AnimatedColor() const override { return color; }
  void SetAnimatedColor(Color c) override { color = c; }
  void SetAnimatedSprite(const std::string& s) override { sprite = s; }
  // Returning false tells the caller that this component has no float of that name; here only
  // "glow" is known.
  bool SetAnimatedFloat(std::string_view name, float v) override {
    if (name != "glow") return false;
    glow = v;
    return true;
  }

private:
  void Note(std::string what) {
    if (log) log->push_back(std::move(what));
  }
  void OnStart() { Note("start"); }
  void OnMid(int n) { Note("mid" + std::to_string(n)); }
  // The event is logged before onEnd runs, so the entry is there even when the callback destroys
  // the object.
  void OnEnd(std::string s) {
    Note("end:" + s);
    if (onEnd) onEnd();
  }
  // Logs hundredths as a whole number, so 0.5 becomes "hit50". Rounding rather than truncating
  // keeps a value just below the mark from losing one.
  void OnHit(float f) { Note("hit" + std::to_string(int(std::lround(f * 100)))); }
};
// Content refers to the component by this string, not by its class name: the rig template's "type"
// and the "component" of the glow curve in kWave must both match it.
static RegisterComponent<Puppet> registerPuppet("AnimTestPuppet");

// A clip that moves its object, turns, fades and re-colours a child, swaps its sprite, hides a
// grandchild at the end, and drives a named float.
constexpr const char* kWave = R"({
  "length": 1, "loop": false,
  "curves": [
    {"property": "position.x", "keys": [[0, 0], [1, 10]]},
    {"property": "position.y", "keys": [[0, 4], [1, 4]], "interpolation": "step"},
    {"path": "Body", "property": "scale", "keys": [[0, 1], [0.5, 2], [1, 3]]},
    {"path": "Body/Arm", "property": "rotation.z", "keys": [[0, 0], [1, -90]]},
    {"path": "Body/Arm", "property": "alpha", "keys": [[0, 1], [1, 0]]},
    {"path": "Body/Arm", "property": "color.r", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0.5}]},
    {"path": "Body/Arm", "property": "sprite", "keys": [[0, "Sprites/a"], [0.5, "Sprites/b"], [1, "Sprites/c"]]},
    {"path": "Body/Arm", "property": "float", "component": "AnimTestPuppet", "name": "glow", "keys": [[0, 0], [1, 2]]},
    {"path": "Body/Hat", "property": "active", "keys": [[0, true], [1, false]]}
  ],
  "events": [{"time": 0.5, "function": "hit", "float": 0.5}, {"time": 1, "function": "end", "string": "wave"}]
})";

// The events are deliberately not in time order; the tests expect them at 0, 0.25 and 0.5. An
// event at 0 and one at the full length meet at each wrap, which is where their order matters.
constexpr const char* kPulse = R"({
  "length": 0.5, "loop": true,
  "curves": [{"property": "position.x", "keys": [[0, 0], [0.5, 5]]}],
  "events": [
    {"time": 0.5, "function": "end", "string": "pulse"},
    {"time": 0, "function": "start"},
    {"time": 0.25, "function": "mid", "int": 7}
  ]
})";

// Each state is there for one rule: Idle has no clip, PulseOnce overrides the "loop" of its clip,
// and FastWave plays the same clip as Wave at double speed. Overlay names no default, so it has to
// fall back to its first state, Rest.
constexpr const char* kController = R"({
  "layers": [
    {"name": "Base", "default": "Idle", "states": [
      {"name": "Idle"},
      {"name": "Wave", "clip": "Anim/Test/Wave"},
      {"name": "Pulse", "clip": "Anim/Test/Pulse"},
      {"name": "PulseOnce", "clip": "Anim/Test/Pulse", "loop": false},
      {"name": "FastWave", "clip": "Anim/Test/Wave", "speed": 2}
    ]},
    {"name": "Overlay", "states": [{"name": "Rest"}, {"name": "Lift", "clip": "Anim/Test/Lift"}]}
  ]
})";

// Drives position.y, which kWave drives too, so playing both at once shows which layer wins. The
// values 100 to 200 cannot be confused with the 4 that kWave holds.
constexpr const char* kLift = R"({"length": 1, "curves": [{"property": "position.y", "keys": [[0, 100], [1, 200]]}]})";

class AnimatorTest : public ::testing::Test {
protected:
  // An eighth of a second is exact in binary, so summed steps land exactly on event times and loop
  // ends: four steps are 0.5 s.
  static constexpr float kDt = 0.125f;

  // The clips and the controller are written before the template is instantiated, because
  // instantiating it loads the controller, which in turn loads its clips.
  void SetUp() override {
    t.platform().FrameDelta(kDt);
    t.content().Write("Anim/Test/Wave.anim.json", kWave);
    t.content().Write("Anim/Test/Pulse.anim.json", kPulse);
    t.content().Write("Anim/Test/Lift.anim.json", kLift);
    t.content().Write("Anim/Test/Rig.controller.json", kController);
    // The Animator starts disabled, so stepping the application does not move the rig until a test
    // enables it. The root and Arm each get a puppet: the root's receives the events, the arm's
    // the animated colour, sprite and float.
    t.content().Write("Anim/Test/Rig.template.json", R"({"root": {"name": "Rig",
      "components": [{"type": "Animator", "enabled": false, "fields": {"controller": "Anim/Test/Rig"}},
                     {"type": "AnimTestPuppet"}],
      "children": [{"name": "Body", "children": [
        {"name": "Arm", "components": [{"type": "AnimTestPuppet"}]},
        {"name": "Hat"}]}]}})");
    root = Instantiate("Anim/Test/Rig");
    animator = root->GetComponent<Animator>();
    puppet = root->GetComponent<Puppet>();
    puppet->log = &log;
    arm = root->GetTransform()->Find("Body/Arm");
    armPuppet = arm->GetStagebit()->GetComponent<Puppet>();
    body = root->GetTransform()->Find("Body");
    hat = root->GetTransform()->Find("Body/Hat")->GetStagebit();
  }

  // Joins the entries with single spaces, so one string comparison checks the events, their number
  // and their order.
  std::string Log() const {
    std::string out;
    for (auto& l : log) out += (out.empty() ? "" : " ") + l;
    return out;
  }

  VantoTest::TestApp t;
  Stagebit* root = nullptr;
  Animator* animator = nullptr;
  Puppet* puppet = nullptr;
  Puppet* armPuppet = nullptr;
  Transform* arm = nullptr;
  Transform* body = nullptr;
  Stagebit* hat = nullptr;
  std::vector<std::string> log;
};

// Uses the sequence Play with a start time, Update(0), disable to show one chosen moment of a clip
// and keep it there.
TEST_F(AnimatorTest, FrozenAtNormalisedZeroAndOneShowsTheFirstAndTheLastPose) {
  struct Case {
    const char* what;
    const char* state;
    float at;
    float x, scale, rotation, alpha, red, glow;
    const char* sprite;
    bool hatActive;
  };
  // Rotations are read back in the range from 0 to 360: the curve ends at -90, which reads as 270,
  // and its middle, -45, reads as 315. At 0.5 the scale and the sprite sit exactly on their middle
  // keys, giving 2 and "Sprites/b", while the hat stays active until the key at 1.
  const Case cases[] = {
      {"first pose", "Wave", 0, 0, 1, 0, 1, 1, 0, "Sprites/a", true},
      {"last pose", "Wave", 1, 10, 3, 270, 0, 0.5f, 2, "Sprites/c", false},
      {"middle", "Wave", 0.5f, 5, 2, 315, 0.5f, 0.75f, 1, "Sprites/b", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The "last pose" case hides the hat, so each case starts from a visible one.
    hat->SetActive(true);
    ASSERT_TRUE(animator->Play(c.state, 0, c.at));
    animator->Update(0);
    animator->Enabled(false);
    t.Step(3);  // frozen: frames change nothing
    EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().x, c.x);
    // The y curve is stepped and has 4 at both keys, so it reads 4 in all three cases.
    EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().y, 4);
    EXPECT_EQ(body->LocalScale(), (Vector3{c.scale, c.scale, c.scale}));
    EXPECT_NEAR(arm->LocalEulerAngles().z, c.rotation, 1e-3f);
    EXPECT_FLOAT_EQ(armPuppet->color.a, c.alpha);
    EXPECT_FLOAT_EQ(armPuppet->color.r, c.red);
    EXPECT_FLOAT_EQ(armPuppet->color.g, 1) << "channels without a curve keep their value";
    EXPECT_FLOAT_EQ(armPuppet->glow, c.glow);
    EXPECT_EQ(armPuppet->sprite, c.sprite);
    EXPECT_EQ(hat->ActiveSelf(), c.hatActive);
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).normalizedTime, c.at);
  }
  EXPECT_EQ(Log(), "") << "a zero step fires no event";

  // A looping state at normalised time 1 shows its end too, not its start.
  animator->Play("Pulse", 0, 1.0f);
  // Normalised time 1 of a looping clip could just as well wrap to 0, which would give x = 0
  // instead of 5.
  animator->Update(0);
  EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().x, 5);
}

// Play only chooses the state and the time; the pose follows with the next Update. The event at
// the start time waits for the first step longer than zero.
TEST_F(AnimatorTest, UpdateByZeroAppliesThePoseAtOnceAndTheStartInstantFiresWithTheFirstStep) {
  animator->Play("Wave", -1, 0.5f);
  EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().x, 0) << "Play alone does not pose";
  animator->Update(0);
  EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().x, 5);
  EXPECT_EQ(Log(), "");
  // Moves from 0.5 to 0.75 of a clip one second long, so x becomes 7.5. The hit event lies exactly
  // at 0.5, where this step begins, and still counts.
  animator->Update(0.25f);
  EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().x, 7.5f);
  EXPECT_EQ(Log(), "hit50") << "the event at the start time counts as passed";
  animator->Update(0.25f);
  // The step before ended at 1 and fired "end:wave"; this one runs past the end of a clip that
  // does not loop and must add nothing.
  animator->Update(1);
  EXPECT_EQ(Log(), "hit50 end:wave");
}

TEST_F(AnimatorTest, EventsFireOncePerPassAlsoAcrossLoopWrapArounds) {
  animator->Enabled(true);
  animator->Play("Pulse");
  // 16 steps of 0.125 s end exactly on the fourth wrap, so the log already closes with the "start"
  // of the fifth loop.
  t.Step(16);  // 2 s: four loops of 0.5 s
  EXPECT_EQ(Log(),
            "start mid7 end:pulse start mid7 end:pulse start mid7 end:pulse start mid7 end:pulse start")
      << "at a wrap the end of one loop fires before the start of the next";
  EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 4);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).loop);

  // One long step passes every loop it covers.
  log.clear();
  // Goes from 2 s to 3 s. The "start" at 2 s has already fired and must not come again, so the
  // list begins with "mid7" and holds two full loops.
  animator->Update(1.0f);
  EXPECT_EQ(Log(), "mid7 end:pulse start mid7 end:pulse start");
}

TEST_F(AnimatorTest, EventCountsStayExactWithAFrameTimeThatIsNotAFractionOfTheLoop) {
  // 1/60 is not exact in binary, so the playhead gathers rounding errors. The twentieth "end"
  // falls at 10 s, right at the last frame, where a small drift could lose it or fire it twice.
  t.platform().FrameDelta(1.0f / 60.0f);
  animator->Enabled(true);
  animator->Play("Pulse");
  t.Step(600);  // ten seconds
  int starts = 0, mids = 0, ends = 0;
  // Whatever is neither "start" nor "mid7" counts as an end, so a stray entry would also break the
  // expected 20.
  for (auto& l : log) (l == "start" ? starts : l == "mid7" ? mids : ends)++;
  EXPECT_EQ(mids, 20);
  EXPECT_EQ(ends, 20);
  EXPECT_EQ(starts, 21);  // the first, then one per wrap
}

TEST_F(AnimatorTest, AClipThatDoesNotLoopFiresItsEventsOnceAndHoldsItsLastPose) {
  animator->Enabled(true);
  // The clip itself loops, and the state's "loop": false has to win. Twelve steps are 1.5 s, three
  // times the clip's length.
  animator->Play("PulseOnce");
  t.Step(12);
  EXPECT_EQ(Log(), "start mid7 end:pulse");
  EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().x, 5);
  EXPECT_FALSE(animator->GetCurrentStateInfo(0).loop);
  EXPECT_GT(animator->GetCurrentStateInfo(0).normalizedTime, 1) << "the playhead runs on past the end";
}

TEST_F(AnimatorTest, PlayWithoutAStartTimeKeepsTheCurrentStateAndWithOneJumps) {
  animator->Enabled(true);
  EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "Idle") << "the layer starts in its default state";
  animator->Play("Wave");
  t.Step(2);
  // A restart here would leave the playhead at 0.25 after the next two steps; 0.5 shows that the
  // state went on.
  animator->Play("Wave");  // as a state action that plays every frame does
  t.Step(2);
  EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f);
  animator->Play("Wave", 0, Animator::kNoStartTime);
  EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f);
  animator->Play("Wave", 0, 0.25f);
  EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 0.25f);
  animator->Play("FastWave");
  // Two steps are 0.25 s; at state speed 2 the playhead moves 0.5. With the animator speed at 0.5
  // as well, the next two steps move it 0.25, to 0.75.
  t.Step(2);
  EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f) << "state speed 2";
  animator->Speed(0.5f);
  t.Step(2);
  EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 0.75f) << "animator speed halves it";
}

TEST_F(AnimatorTest, LayerMinusOneFindsTheLayerAndLaterLayersWin) {
  EXPECT_EQ(animator->LayerCount(), 2);
  EXPECT_EQ(animator->GetCurrentStateInfo(1).name, "Rest") << "a layer without a default starts in its first state";
  // Layer -1 searches the layers by state name and finds Lift in layer 1. Its y runs from 100 to
  // 200, so the middle is 150.
  ASSERT_TRUE(animator->Play("Lift", -1, 0.5f));
  animator->Play("FastWave", 0, 1.0f);
  animator->Update(0);
  EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().x, 10) << "from the base layer";
  EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().y, 150) << "the overlay wins over the base's y";
  EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "FastWave");
  // The clip is reported by the last part of its path, "Wave" rather than "Anim/Test/Wave".
  EXPECT_EQ(animator->GetCurrentStateInfo(0).clip, "Wave");
  EXPECT_THROW(animator->GetCurrentStateInfo(2), IndexError);
}

TEST_F(AnimatorTest, UnknownStatesAndLayersAreLoggedAndChangeNothing) {
  animator->Play("Wave", 0, 0.5f);
  EXPECT_FALSE(animator->Play("Nope"));
  EXPECT_TRUE(Debug::Contains("Animator on 'Rig' cannot play 'Nope': no layer has a state of that name.", LogLevel::Error));
  // Wave exists, but in layer 0: naming a layer limits the search to that layer. The next call
  // names a layer beyond the two that exist.
  EXPECT_FALSE(animator->Play("Wave", 1));
  EXPECT_FALSE(animator->Play("Wave", 5, 0.0f));
  EXPECT_TRUE(Debug::Contains("there is no layer 5", LogLevel::Error));
  EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "Wave");
  EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f);
}

// While disabled, frames do not move the playhead, and the time spent disabled is not made up for
// later. Two enabled steps, a pause of five frames and two more steps give 0.5 s in total, so x is
// 5.
TEST_F(AnimatorTest, ADisabledAnimatorKeepsItsPoseAndEnablingResumesWhereItWas) {
  animator->Play("Wave");
  t.Step(4);
  EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().x, 0) << "disabled in the template";
  animator->Enabled(true);
  t.Step(2);
  EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().x, 2.5f);
  animator->Enabled(false);
  t.Step(5);
  EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().x, 2.5f);
  animator->Enabled(true);
  t.Step(2);
  EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().x, 5);
  // The second stretch ends exactly at 0.5, so an event at the end of a step fires in that step.
  EXPECT_EQ(Log(), "hit50");
}

TEST_F(AnimatorTest, AHandlerThatPlaysAnotherStateEndsThePassAndMayDestroyTheObject) {
  // Both events of Wave lie in one step; the first switches state, so the second never fires.
  t.content().Write("Anim/Test/Two.anim.json", R"({"length": 1, "events": [
      {"time": 0.25, "function": "end", "string": "first"}, {"time": 0.5, "function": "end", "string": "second"}]})");
  t.content().Write("Anim/Test/Two.controller.json", R"({"states": [{"name": "Two", "clip": "Anim/Test/Two"}, {"name": "Other"}]})");
  auto* s = Stagebit::Create("two");
  auto* a = s->AddComponent<Animator>();
  auto* p = s->AddComponent<Puppet>();
  p->log = &log;
  a->Controller(Resources::Load<AnimatorController>("Anim/Test/Two"));
  p->onEnd = Delegate<void()>::Lambda([&] { a->Play("Other"); });
  // One step of a whole second covers the events at 0.25 and 0.5. Without the switch to Other both
  // would be logged.
  a->Update(1);
  EXPECT_EQ(Log(), "end:first");

  log.clear();
  // The first half left the Animator in Other, so Two is played again from 0 to put both events
  // ahead of the playhead once more.
  a->Play("Two", 0, 0.0f);
  p->onEnd = Delegate<void()>::Lambda([&] { Object::Destroy(s); });
  a->Update(1);
  EXPECT_EQ(Log(), "end:first") << "a destruction requested by a handler ends the pass";
}

// A clip with a path that leads nowhere still plays its other curves: x reaches 9 from the second
// curve. Nothing calls Play here, since Haunt, the only state, is where the new controller starts.
TEST_F(AnimatorTest, ACurveWhosePathFindsNoObjectIsSkippedWithAWarning) {
  t.content().Write("Anim/Test/Ghost.anim.json", R"({"length": 1, "curves": [
      {"path": "Body/Ghost", "property": "position.x", "keys": [[0, 3]]},
      {"property": "position.x", "keys": [[0, 9]]}]})");
  t.content().Write("Anim/Test/Ghost.controller.json", R"({"states": [{"name": "Haunt", "clip": "Anim/Test/Ghost"}]})");
  animator->Controller(Resources::Load<AnimatorController>("Anim/Test/Ghost"));
  animator->Update(0);
  EXPECT_FLOAT_EQ(root->GetTransform()->LocalPosition().x, 9);
  EXPECT_TRUE(Debug::Contains("Animator on 'Rig': clip 'Ghost' of state 'Haunt' addresses 'Body/Ghost', which is not below it.",
                              LogLevel::Warning));
}

// One broken file and the reason its error has to give. The ending of `file` decides whether it is
// loaded as a clip or as a controller.
struct BadFile {
  const char* what;
  const char* file;
  const char* text;
  const char* mentions;  // besides the file name
};

TEST(AnimationContent, BrokenClipsAndControllersAreErrorsNamingTheFile) {
  VantoTest::TestApp t;
  // The "unknown default" case needs a clip that loads, so its error comes from the default state
  // and not from the clip.
  t.content().Write("Anim/Ok.anim.json", R"({"length": 1})");
  const BadFile cases[] = {
      {"clip that is not JSON", "Anim/Bad.anim.json", "{\"length\": ", "not valid JSON"},
      {"keys out of order", "Anim/Bad.anim.json",
       R"({"curves": [{"property": "position.x", "keys": [[0.5, 1], [0.2, 0]]}]})", "curve 0 key 1: keys must be in time order"},
      {"unknown property", "Anim/Bad.anim.json", R"({"curves": [{"property": "wobble", "keys": [[0, 1]]}]})",
       "unknown property \"wobble\""},
      {"key past the length", "Anim/Bad.anim.json", R"({"length": 1, "curves": [{"property": "alpha", "keys": [[2, 1]]}]})",
       "past the length"},
      {"two curves for one property", "Anim/Bad.anim.json",
       R"({"curves": [{"property": "scale", "keys": [[0, 1]]}, {"property": "scale.y", "keys": [[0, 1]]}]})",
       "already has a curve for scale.y"},
      {"event with two arguments", "Anim/Bad.anim.json", R"({"events": [{"time": 0, "function": "f", "int": 1, "string": "x"}]})",
       "at most one of"},
      {"sprite key that is a number", "Anim/Bad.anim.json", R"({"curves": [{"property": "sprite", "keys": [[0, 3]]}]})",
       "a sprite is a path or null"},
      {"controller that is not JSON", "Anim/Bad.controller.json", "[", "not valid JSON"},
      {"missing clip", "Anim/Bad.controller.json", R"({"states": [{"name": "A", "clip": "Anim/Gone"}]})",
       "state 'A': no animation clip \"Anim/Gone\""},
      {"clip path leaving the content", "Anim/Bad.controller.json", R"({"states": [{"name": "A", "clip": "../x"}]})",
       "refused"},
      {"unknown default", "Anim/Bad.controller.json", R"({"default": "B", "states": [{"name": "A", "clip": "Anim/Ok"}]})",
       "the default state 'B'"},
      {"negative speed", "Anim/Bad.controller.json", R"({"states": [{"name": "A", "speed": -1}]})", "speed must be"},
      {"duplicate state", "Anim/Bad.controller.json", R"({"states": [{"name": "A"}, {"name": "A"}]})", "two states are named 'A'"},
  };
  int n = 0;
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh name per case: loaded resources are cached.
    std::string base = std::string(c.file).substr(0, std::string(c.file).find('.')) + std::to_string(n++);
    // Splitting at the first dot puts the number before the whole ending: "Anim/Bad.anim.json"
    // becomes "Anim/Bad0" and ".anim.json". Load takes the path without the ending.
    std::string ending = std::string(c.file).substr(std::string(c.file).find('.'));
    t.content().Write(base + ending, c.text);
    try {
      if (ending == ".anim.json") Resources::Load<AnimationClip>(base);
      else Resources::Load<AnimatorController>(base);
      // Reached only when the load does not throw. An exception of another type is not caught
      // below and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(base + ending), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
  // A controller whose clip is broken names both files.
  t.content().Write("Anim/Broken.anim.json", "{oops");
  t.content().Write("Anim/UsesBroken.controller.json", R"({"states": [{"name": "A", "clip": "Anim/Broken"}]})");
  try {
    Resources::Load<AnimatorController>("Anim/UsesBroken");
    ADD_FAILURE() << "no error";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("Anim/UsesBroken.controller.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Anim/Broken.anim.json"), std::string::npos) << e.what();
  }
}

// The error passes through two levels, controller inside template, and has to keep both file names
// so that an author finds the broken file and the one that uses it.
TEST(AnimationContent, ATemplateWithABrokenControllerFailsNamingBothFiles) {
  VantoTest::TestApp t;
  t.content().Write("Anim/Bad.controller.json", R"({"states": 3})");
  t.content().Write("Thing.template.json",
                    R"({"root": {"name": "Thing", "components": [{"type": "Animator", "fields": {"controller": "Anim/Bad"}}]}})");
  try {
    Instantiate("Thing");
    ADD_FAILURE() << "no error";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("Thing.template.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Anim/Bad.controller.json"), std::string::npos) << e.what();
  }
}

}  // namespace
