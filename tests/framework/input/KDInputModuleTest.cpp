/*
 * Drives the input module with scripted touches, mouse moves and keys, and compares the events
 * that reach the boxes with an expected log. Most tests use Playground, whose short frame codes
 * are turned into platform input, one Step for each code. The module's pointer records are checked
 * as well as its events, because they outlive a lift and are held during a ban. Times matter in
 * the repeat tests, which rely on the exact 1/64 second frames set up by InputWorld.
 */
#include "framework/input/KDInputModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/events/EventSystem.h"
#include "framework/core/KDDirector.h"
#include "tests/framework/input/InputTestSupport.h"

using namespace KordoInputTest;
using Vanto::Vector2;
using Vanto::Vector3;

namespace {

// The boxes are 100 pixels wide and at least 300 pixels apart in y, so an offset such as "+40"
// from a box's centre is still on that box.
const Vector3 kButton{-1.5f, 3, 0}, kSource{0, 0, 0}, kTarget{0, -3, 0}, kNothing{2.5f, -4.5f, 0};

// A button that clicks, a drag source and a drop target.
struct Playground : InputWorld {
  Playground() {
    Box("Button", kButton)->AddComponent<PressLog>();
    Box("Source", kSource)->AddComponent<DragLog>();
    Box("Target", kTarget)->AddComponent<DragLog>();
  }
  // The first letter picks the place, and a letter other than B, S or T means the empty spot. The
  // rest goes to stof with its sign: "S+9.9" is the source's centre with 9.9 added to y.
  Vector2 Place(const std::string& p) const {
    Vector3 w = p[0] == 'B' ? kButton : p[0] == 'S' ? kSource : p[0] == 'T' ? kTarget : kNothing;
    Vector2 s = Screen(w);
    if (p.size() > 1) s.y += std::stof(p.substr(1));
    return s;
  }
  // One frame per step: "dX" finger 0 down at a place, "iX" an indirect finger down, "mX" move,
  // "u" lift, "w" wait. Places: B(utton), S(ource), T(arget), N(othing); "+n" adds n pixels to y.
  void Play(const std::vector<std::string>& frames) {
    // A code such as "w" matches no branch and just lets a frame pass.
    for (const std::string& f : frames) {
      if (f[0] == 'd') P().TouchDown(0, Place(f.substr(1)));
      if (f[0] == 'i') P().TouchDown(0, Place(f.substr(1)), Vanto::TouchType::Indirect);
      if (f[0] == 'm') P().TouchMove(0, Place(f.substr(1)));
      if (f[0] == 'u') P().TouchUp(0);
      Step();
    }
  }
};

}  // namespace

TEST(KDInputModule, DirectorCarriesTheModuleAndEveryMainCameraALimitedRaycaster) {
  InputWorld w;
  ASSERT_NE(w.module, nullptr);
  EXPECT_EQ(w.module->GetStagebit(), Kordo::KDDirector::SP().Root()->GetStagebit());
  ASSERT_NE(w.raycaster, nullptr);
  EXPECT_EQ(w.raycaster->MaxRayIntersections(), 32);

  // A camera that already carries one keeps its own limit.
  w.t.content().Write("Scenes/Preset.scene.json", R"({"objects": [
    {"id": 1, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {}},
     {"type": "KD2DRaycaster", "fields": {"m_MaxRayIntersections": 5}}]}]})");
  Kordo::KDDirector::SP().LoadScene("Preset");
  w.Step();
  auto raycasters = Kordo::KDDirector::SP().MainCamera()->GetStagebit()->GetComponents<Kordo::KD2DRaycaster>();
  // One raycaster, not two: the one the scene brings is kept and no second is added beside it.
  ASSERT_EQ(raycasters.size(), 1u);
  EXPECT_EQ(raycasters[0]->MaxRayIntersections(), 5);
}

// A drag needs 10 pixels from the press: 9.9 gives only "potential", while 10 gives "begin" and
// the first "drag" in the same frame. At the release "drop" comes before "end". In the tap the
// exit follows the click, as a lifted finger is over nothing, whereas moving to the target brings
// the exit before the release.
TEST(KDInputModule, TouchGesturesSendTheUsualPressClickDragAndDropEvents) {
  struct Case {
    const char* what;
    std::vector<std::string> frames;
    std::string expected;
  } cases[] = {
      {"a tap clicks", {"dB", "u"}, "Button:enter, Button:down, Button:up, Button:click1, Button:exit"},
      {"a release over another object does not click",
       {"dB", "mT", "u"},
       "Button:enter, Button:down, Button:exit, Button:up"},
      {"under 10 pixels no drag begins", {"dS", "mS+9", "mS+9.9", "u"}, "Source:potential"},
      {"a drag released over another object drops there, then ends",
       {"dS", "mS+10", "mT", "u"},
       "Source:potential, Source:begin, Source:drag, Source:drag, Target:drop, Source:end"},
      {"a drag released over nothing only ends",
       {"dS", "mS+30", "mN", "u"},
       "Source:potential, Source:begin, Source:drag, Source:drag, Source:end"},
      {"indirect touches are ignored", {"iB", "w", "u"}, ""},
      {"indirect drags are ignored", {"iS", "mS+40", "mT", "u"}, ""},
  };
  for (const Case& c : cases) {
    Playground p;
    p.Play(c.frames);
    p.Step(2);
    EXPECT_EQ(p.Joined(), c.expected) << c.what;
  }
}

// The limit is strict: a gap of 0.29 s counts as a second click, while one of exactly 0.3 s starts
// again at one.
TEST(KDInputModule, RepeatClicksCountOnlyWithinThreeTenthsOfASecond) {
  // Times stay in [0.5, 1), where float seconds are exact to 2^-24, so 0.3 s is 0.3 s. Between
  // the taps comes a frame without a finger, which empties the module's records.
  for (float gap : {0.29f, 0.3f}) {
    Playground p;
    while (Vanto::Time::UnscaledTime() + 1.0 / 64 < 0.5) p.Step();
    // The loop above stops one frame early, so this first press falls at 0.5 s or just after it.
    p.Play({"dB", "u", "w"});
    // With the record gone, the count for the second tap must come from something that outlives
    // it.
    ASSERT_EQ(p.module->GetCurPointerData(0), nullptr);
    // From press to press there are the two frames "u" and "w", 2/64 s in all, and then this one
    // long frame, which together make exactly the gap.
    p.P().FrameDelta(gap - 2.0f / 64);
    p.Play({"dB"});
    p.P().FrameDelta(1.0f / 64);
    p.Play({"u", "w"});
    ASSERT_LT(Vanto::Time::UnscaledTime(), 1.0);
    std::vector<std::string> clicks;
    for (auto& l : p.log)
      if (l.find("click") != std::string::npos) clicks.push_back(l);
    ASSERT_EQ(clicks.size(), 2u) << p.Joined();
    EXPECT_EQ(clicks[1], gap < 0.3f ? "Button:click2" : "Button:click1") << "taps " << gap << " s apart";
  }
}

// A ban stops events but does not tidy up: a press or drag under way gets no closing event,
// neither during the ban nor after it. Its record stays until the first frame after the ban, when
// no finger is down and it is dropped silently.
TEST(KDInputModule, BanSilencesEverythingAndHoldsTheRecordsUntilLifted) {
  struct Case {
    const char* what;
    std::vector<std::string> before, during;  // frames before the ban and while it holds
    std::string expected;
  } cases[] = {
      {"a tap while banned", {}, {"dB", "u"}, ""},
      {"a press under way gets no release", {"dB"}, {"u"}, "Button:enter, Button:down"},
      {"a drag under way gets no drop or end",
       {"dS", "mS+20"},
       {"mT", "u"},
       "Source:potential, Source:begin, Source:drag"},
  };
  for (const Case& c : cases) {
    Playground p;
    p.Play(c.before);
    p.module->Ban(true);
    p.Play(c.during);
    p.Step(3);
    EXPECT_EQ(p.Joined(), c.expected) << c.what;
    // Only a touch from before the ban has a record. In the first case the finger goes down during
    // the ban, and no record is made for it.
    bool hadRecord = !c.before.empty();
    EXPECT_EQ(p.module->GetCurPointerData(0) != nullptr, hadRecord) << c.what << ": nothing is dropped while banned";
    p.module->Ban(false);
    p.Step();
    EXPECT_EQ(p.module->GetCurPointerData(0), nullptr) << c.what << ": dropped in the first frame after the ban";
    EXPECT_EQ(p.Joined(), c.expected) << c.what;
  }

  // Navigation is silenced as well.
  struct Submit : Vanto::Component, Vanto::ISubmitHandler {
    int n = 0;
    void OnSubmit(Vanto::BaseEventData&) override { ++n; }
  };
  Playground p;
  Submit* s = p.Box("Selected", {0, 4, 0})->AddComponent<Submit>();
  Vanto::EventSystem::Current()->SetSelectedStagebit(s->GetStagebit());
  p.module->Ban(true);
  // This press is lost and not saved up: the count is still 1 after the second press, which comes
  // once the ban is lifted.
  p.P().TapKey(Vanto::KeyCode::Return);
  p.Step(2);
  EXPECT_EQ(s->n, 0);
  p.module->Ban(false);
  p.P().TapKey(Vanto::KeyCode::Return);
  p.Step(2);
  EXPECT_EQ(s->n, 1);
}

// Records are cleared together, not finger by finger. While finger 0 is down, the record of the
// lifted finger 1 can still be read, and both go in the first frame that begins with no finger
// left.
TEST(KDInputModule, LiftedFingersKeepTheirRecordsUntilEveryFingerIsUp) {
  Playground p;
  p.P().TouchDown(0, p.Place("S"));
  p.P().TouchDown(1, p.Place("B"));
  p.Step();
  // Moved off the button before the lift, so the kept raycast can be told from the one at the
  // press: it must name Target, not Button.
  p.P().TouchMove(1, p.Place("T"));
  p.Step();
  p.P().TouchUp(1);
  p.Step();
  p.Step(3);  // finger 1 is gone, finger 0 still down
  Vanto::PointerEventData* lifted = p.module->GetCurPointerData(1);
  ASSERT_NE(lifted, nullptr);
  ASSERT_NE(lifted->pointerCurrentRaycast.GetStagebit(), nullptr);
  EXPECT_EQ(lifted->pointerCurrentRaycast.GetStagebit()->Name(), "Target") << "the raycast of its last frame";
  EXPECT_EQ(p.module->GetCurPointerData(7), nullptr) << "asking never creates a record";

  p.P().TouchUp(0);
  p.Step();
  EXPECT_NE(p.module->GetCurPointerData(0), nullptr) << "kept through the frame it lifts in";
  p.Step();
  EXPECT_EQ(p.module->GetCurPointerData(0), nullptr);
  EXPECT_EQ(p.module->GetCurPointerData(1), nullptr);
}

// The same mouse click is played on both kinds of device. Unlike a tap it ends without an exit,
// because the cursor stays over the button after the release.
TEST(KDInputModule, TouchDevicesIgnoreTheMouse) {
  for (bool touchDevice : {true, false}) {
    Playground p;
    // InputWorld started the app with touch support on, so the mouse-only case also shows that the
    // module heeds a change made while running.
    p.P().MutableDevice().touchSupported = touchDevice;
    p.P().MouseMirrorsTouch(false);
    p.P().MouseMove(p.Place("B"));
    p.Step();
    p.P().MouseDown(0);
    p.Step();
    p.P().MouseUp(0);
    p.Step();
    EXPECT_EQ(p.Joined(), touchDevice ? "" : "Button:enter, Button:down, Button:up, Button:click1")
        << (touchDevice ? "touch device" : "mouse-only device");
    if (!touchDevice) {
      EXPECT_EQ(p.module->GetCurrentFocusedStagebit(), Vanto::Stagebit::Find("Button"));
    }
  }
}

// Filters on one object are joined by "or": a single yes keeps the hit, in whatever order they
// were added, and an object without filters is kept too. Only when all its filters say no does the
// hit go, and the box beneath then comes first.
TEST(KDInputModule, RaycastFiltersVetoHitsAndLetTheOneBeneathThrough) {
  struct Case {
    const char* what;
    std::vector<bool> filters;  // on the top box
    std::string hits;           // best first
    std::string tap;            // who hears a tap there
  } cases[] = {
      {"no filter", {}, "Top Bottom", "Top"},
      {"only filter says no", {false}, "Bottom", "Bottom"},
      {"one of two says yes", {false, true}, "Top Bottom", "Top"},
      {"one of two says yes, in the other order", {true, false}, "Top Bottom", "Top"},
      {"both say no", {false, false}, "Bottom", "Bottom"},
  };
  for (const Case& c : cases) {
    InputWorld w;
    Vanto::Stagebit* top = w.Box("Top", {0, 0, -1});  // nearer the camera
    Vanto::Stagebit* bottom = w.Box("Bottom", {0, 0, 0});
    top->AddComponent<PressLog>();
    bottom->AddComponent<PressLog>();
    for (bool valid : c.filters) top->AddComponent<Filter>()->valid = valid;

    Vanto::PointerEventData e(Vanto::EventSystem::Current());
    e.position = w.Screen({0, 0, 0});
    std::vector<Vanto::RaycastResult> hits;
    // The raycaster is asked directly first, to see the whole sorted list; the tap further down
    // checks that the module acts on the same choice.
    w.raycaster->Raycast(e, hits);
    std::string got;
    for (auto& h : hits) got += (got.empty() ? "" : " ") + h.GetStagebit()->Name();
    EXPECT_EQ(got, c.hits) << c.what;
    // The raycaster's working lists must be empty again after the call, so that nothing from one
    // raycast reaches the next.
    EXPECT_TRUE(w.raycaster->m_RaycastResults.empty() && w.raycaster->m_KDRaycastFilters.empty()) << c.what;

    w.P().TouchDown(0, e.position);
    w.Step();
    w.P().TouchUp(0);
    w.Step();
    // The first line is enough, since the box that gets the tap hears "enter" before anything
    // else.
    EXPECT_EQ(w.log.empty() ? "" : w.log.front(), std::string(c.tap) + ":enter") << c.what;
  }
}

// A held arrow moves the selection once at the press, again after the repeat delay, then at the
// module's actions per second; a new direction starts over at once.
TEST(KDInputModule, AHeldArrowRepeatsAfterTheDelayThenAtTheActionRate) {
  struct Mover : Vanto::Component, Vanto::IMoveHandler {
    std::vector<double> times;
    std::vector<Vanto::MoveDirection> dirs;
    void OnMove(Vanto::AxisEventData& e) override {
      times.push_back(Vanto::Time::UnscaledTime());
      dirs.push_back(e.moveDir);
    }
  };
  Playground p;
  Mover* m = p.Box("Selected", {0, 4, 0})->AddComponent<Mover>();
  Vanto::EventSystem::Current()->SetSelectedStagebit(m->GetStagebit());
  p.module->repeatDelay(0.5f);
  p.module->inputActionsPerSecond(10);
  p.Step();
  const float frame = Vanto::Time::UnscaledDeltaTime();
  p.P().KeyDown(Vanto::KeyCode::RightArrow);
  // The key is seen in the next frame, so the press is timed one frame from now.
  const double pressed = Vanto::Time::UnscaledTime() + frame;
  while (Vanto::Time::UnscaledTime() < pressed + 1.0) p.Step();
  // A repeat needs more than its wait. The delay of 0.5 s is exactly 32 frames, so the second move
  // comes at frame 33; 0.1 s is 6.4 frames, so the others follow every 7 frames, at 40, 47, 54 and
  // 61. The next would be frame 68, past the 64 frames of the loop.
  ASSERT_EQ(m->times.size(), 6u) << "press, delay, then every tenth of a second to the end of the second";
  EXPECT_DOUBLE_EQ(m->times[0], pressed) << "at the press";
  // Each repeat in the first frame past its wait.
  EXPECT_GT(m->times[1] - m->times[0], 0.5);
  EXPECT_LE(m->times[1] - m->times[0], 0.5 + frame);
  for (std::size_t i = 2; i < m->times.size(); ++i) {
    EXPECT_GT(m->times[i] - m->times[i - 1], 0.1);
    EXPECT_LE(m->times[i] - m->times[i - 1], 0.1 + frame);
  }
  for (auto d : m->dirs) EXPECT_EQ(d, Vanto::MoveDirection::Right);

  p.P().KeyUp(Vanto::KeyCode::RightArrow);
  p.Step();
  // Drops the moves to the right, so the single entry expected below belongs to the new press,
  // which does not wait for the repeat delay.
  m->times.clear();
  p.P().KeyDown(Vanto::KeyCode::LeftArrow);
  p.Step();
  EXPECT_EQ(m->times.size(), 1u) << "another press moves at once";
  p.P().KeyUp(Vanto::KeyCode::LeftArrow);
  p.Step();
}
