/*
 * Exercises the touch button, toggle, pointer listener, grey effect and animation control against
 * a simulated app. The button tests write their templates, start the app, put a button under the
 * canvas and send touches through the platform, stepping a frame so that the component sees them;
 * other checks call the pointer handlers directly. Callbacks land in counters or in ordered lists
 * of strings, so both how often and in what order they fire is checked. The toggle, listener and
 * grey tests build their objects in code, while the animation test loads its clips, controller and
 * rig from text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Content.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "framework/ui/KDAnimatorCtrl.h"
#include "framework/core/KDSchedule.h"
#include "framework/ui/KDButtonScale.h"
#include "framework/ui/KDButtonToggle.h"
#include "framework/ui/KDEventTriggerListener.h"
#include "framework/ui/KDImageGray.h"
#include "tests/framework/ui/UITestApp.h"

using namespace Kordo;
using UITest::Pointer;
using UITest::UIApp;

namespace {

// Half of a 640 x 1136 screen, so a touch here falls inside the button, which spans x 220 to 420
// and y 518 to 618.
const Vanto::Vector2 kCentre{320, 568};

// A 200 x 100 button in the middle of the screen, on the persistent canvas.
const char* kButton = R"({"root": {"name": "Button", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
  "components": [{"type": "Image"}, {"type": "KDButtonScale"}]}})";
const char* kLongButton = R"({"root": {"name": "Long", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
  "components": [{"type": "Image"}, {"type": "KDButtonScale", "fields": {"m_isLongPress": true}}]}})";

struct ButtonApp : UIApp {
  ButtonApp() {
    // Both templates are written before the app starts; Make later finds them by path without the
    // .template.json ending.
    Write("UI/Button.template.json", kButton);
    Write("UI/Long.template.json", kLongButton);
    Start();
  }
  KDButtonScale* Make(const char* path) {
    Vanto::Stagebit* go = Vanto::Instantiate(path, Canvas().GetStagebit()->GetTransform());
    // Gives the new button one frame in the running app before a test reads its material or
    // touches it.
    t.Step();
    return go->GetComponent<KDButtonScale>();
  }
};

struct Counts {
  int clicks = 0, longPresses = 0;
  void click() { ++clicks; }
  void longPress() { ++longPresses; }
  void Watch(KDButtonScale* b) {
    // The delegates are bound through this pointer, so the counts land in this very object; a copy
    // made afterwards would not receive them.
    b->onClick += Vanto::Delegate<void()>::From<&Counts::click>(this);
    b->onLongPress += Vanto::Delegate<void()>::From<&Counts::longPress>(this);
  }
};

float scaleOf(Vanto::Component* c) { return c->GetStagebit()->GetTransform()->LocalScale().x; }
// Reads the image's own material. The one it is finally drawn with comes from MaterialForRendering
// and has a check of its own.
bool gray(KDButtonScale* b) { return b->image()->GetMaterial()->IsKeywordEnabled(KDButtonScale::GrayKeyword); }

}  // namespace

TEST(KDButtonScale, TouchScalesWhileHeldAndClicksOnceOnRelease) {
  ButtonApp a;
  KDButtonScale* b = a.Make("UI/Button");
  Counts n;
  n.Watch(b);
  a.t.platform().TouchDown(0, kCentre);
  // One frame is enough to reach the full 1.1, and one frame after release the scale is 1 again.
  a.t.Step();
  EXPECT_FLOAT_EQ(scaleOf(b), 1.1f);
  EXPECT_TRUE(b->isDown());
  a.t.platform().TouchUp(0);
  a.t.Step();
  EXPECT_FLOAT_EQ(scaleOf(b), 1.0f);
  EXPECT_EQ(n.clicks, 1);
  EXPECT_EQ(n.longPresses, 0);

  // A secondary mouse button does nothing at all.
  auto right = Pointer(Vanto::InputButton::Right, kCentre);
  b->OnPointerDown(right);
  EXPECT_FLOAT_EQ(scaleOf(b), 1.0f);
  b->OnPointerClick(right);
  EXPECT_EQ(n.clicks, 1);
}

TEST(KDButtonScale, NotInteractableIgnoresThePointerAndDrawsGrey) {
  ButtonApp a;
  KDButtonScale* b = a.Make("UI/Button");
  KDButtonScale* other = a.Make("UI/Button");
  Counts n;
  n.Watch(b);
  // Each button has a material of its own. If they shared one, greying this button would also grey
  // the other.
  EXPECT_NE(b->image()->GetMaterial(), other->image()->GetMaterial());
  EXPECT_EQ(b->image()->GetMaterial()->GetShader()->Name(), "KordoUI/Default");
  EXPECT_FALSE(gray(b));

  b->interactable(false);
  EXPECT_TRUE(gray(b));
  EXPECT_FALSE(gray(other));
  a.t.platform().TouchDown(0, kCentre);
  a.t.Step();
  EXPECT_FLOAT_EQ(scaleOf(b), 1.0f);
  a.t.platform().TouchUp(0);
  a.t.Step();
  EXPECT_EQ(n.clicks, 0);
  // The drawn material carries the keyword once the UI has rebuilt the image.
  EXPECT_TRUE(b->image()->MaterialForRendering()->IsKeywordEnabled(KDButtonScale::GrayKeyword));

  // Writing the current value leaves the material alone.
  b->image()->GetMaterial()->DisableKeyword(KDButtonScale::GrayKeyword);
  b->interactable(false);
  EXPECT_FALSE(gray(b));

  // Puts the keyword back so that the change to true has something to clear; otherwise the next
  // check would pass even if the setter did nothing.
  b->image()->GetMaterial()->EnableKeyword(KDButtonScale::GrayKeyword);
  b->interactable(true);
  EXPECT_FALSE(gray(b));
  auto tap = Pointer(Vanto::InputButton::Left, kCentre);
  // A click handed straight to the handler counts without a press before it.
  b->OnPointerClick(tap);
  EXPECT_EQ(n.clicks, 1);
}

TEST(KDButtonScale, LongPressRepeatsEveryFrameWhileHeld) {
  ButtonApp a;
  KDButtonScale* b = a.Make("UI/Long");
  Counts n;
  n.Watch(b);
  a.t.platform().TouchDown(0, kCentre);
  // The frame that first sees the touch already counts, hence ten calls for ten frames and not
  // nine.
  a.t.Step(10);
  EXPECT_EQ(n.longPresses, 10);
  a.t.platform().TouchUp(0);
  a.t.Step(3);
  EXPECT_EQ(n.longPresses, 10);
  // Long presses do not use up the click: letting go after ten repeats still gives one.
  EXPECT_EQ(n.clicks, 1);

  // Disabling drops the held state and the per-frame entry.
  a.t.platform().TouchDown(0, kCentre);
  a.t.Step();
  // Taken while the button is enabled and held, so its own entry is included: disabling must give
  // one less, enabling the same number again.
  const std::size_t entries = KDSchedule::SP().Count();
  b->Enabled(false);
  a.t.Step(5);
  EXPECT_EQ(KDSchedule::SP().Count(), entries - 1) << "the per-frame entry goes with the button";
  // Ten from the first hold plus one from the single frame before disabling. The five frames after
  // it add none, although the finger is still down.
  EXPECT_EQ(n.longPresses, 11);
  EXPECT_FALSE(b->isDown());
  b->Enabled(true);
  a.t.Step();
  EXPECT_EQ(KDSchedule::SP().Count(), entries);
}

TEST(KDButtonToggle, StateChangesSwapThePictureAndRaiseTheRightEvents) {
  UIApp a;
  a.Start();
  Vanto::Stagebit* go = Vanto::Stagebit::Create("Sound");
  auto* image = go->AddComponent<Vanto::Image>();
  auto* toggle = go->AddComponent<KDButtonToggle>();
  toggle->m_disableSp = Vanto::Sprite::Create(nullptr, {0, 0, 10, 10});
  std::vector<std::string> events;
  toggle->onClick += Vanto::Delegate<void(bool)>::Lambda([&](bool v) { events.push_back(std::string("click ") + (v ? "1" : "0")); });
  toggle->onValueChange +=
      Vanto::Delegate<void(bool)>::Lambda([&](bool v) { events.push_back(std::string("value ") + (v ? "1" : "0")); });

  // Setting the state from code swaps the picture and raises only onValueChange; onClick is kept
  // for taps.
  toggle->isDisable(true);
  EXPECT_EQ(image->OverrideSprite(), toggle->m_disableSp);
  EXPECT_EQ(events, std::vector<std::string>{"value 1"});
  toggle->isDisable(true);
  EXPECT_EQ(events.size(), 1u);

  auto tap = Pointer();
  // The tap flips the state before it reports, so both events carry the new value 0, with
  // onValueChange ahead of onClick.
  toggle->OnPointerClick(tap);
  EXPECT_FALSE(toggle->isDisable());
  EXPECT_EQ(image->OverrideSprite(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"value 1", "value 0", "click 0"}));

  auto right = Pointer(Vanto::InputButton::Right);
  toggle->OnPointerClick(right);
  // From here the left button is refused too, so neither this tap nor the right one before it adds
  // to the three events.
  toggle->Interactable(false);
  toggle->OnPointerClick(tap);
  EXPECT_FALSE(toggle->isDisable());
  EXPECT_EQ(events.size(), 3u);
}

TEST(KDEventTriggerListener, GetIsIdempotentAndForwardsEveryCallbackWithAnyButton) {
  UIApp a;
  a.Start();
  Vanto::Stagebit* go = Vanto::Stagebit::Create("Door");
  // The first call adds the component and the second returns the same one, so repeated calls never
  // stack listeners.
  KDEventTriggerListener* l = KDEventTriggerListener::Get(go);
  EXPECT_EQ(KDEventTriggerListener::Get(go), l);
  EXPECT_EQ(go->GetComponents<KDEventTriggerListener>().size(), 1u);

  std::vector<std::string> calls;
  auto rec = [&](const char* what) {
    // The label is captured by value because the parameter ends when rec returns; the text it
    // points to is a literal and lives on.
    return VoidDelegate1::Handler::Lambda([&calls, what, go](Vanto::Stagebit* s, Vanto::PointerEventData*) {
      EXPECT_EQ(s, go);
      calls.push_back(what);
    });
  };
  l->OnClick += rec("click");
  l->OnClick += rec("click2");
  l->OnDown += rec("down");
  l->OnUp += rec("up");
  l->OnEnter += rec("enter");
  l->OnExit += rec("exit");
  // A right-button event is used throughout because the listener, unlike KDButtonScale and
  // KDButtonToggle, passes on other buttons as well.
  auto e = Pointer(Vanto::InputButton::Right);
  l->OnPointerEnter(e);
  l->OnPointerDown(e);
  l->OnPointerUp(e);
  l->OnPointerClick(e);
  l->OnPointerExit(e);
  EXPECT_EQ(calls, (std::vector<std::string>{"enter", "down", "up", "click", "click2", "exit"}));

  IKDRaycastFilter* filter = l;
  EXPECT_TRUE(filter->IsRaycastValid());
  l->RaycasetValid = false;
  EXPECT_FALSE(filter->IsRaycastValid());
}

TEST(KDImageGray, GreyFollowsTheImageOntoTheMaterialItIsDrawnWith) {
  UIApp a;
  a.Start();
  Vanto::Stagebit* go = Vanto::Stagebit::Create("Answer");
  auto* image = go->AddComponent<Vanto::Image>();
  auto* grayer = go->AddComponent<KDImageGray>();
  ASSERT_NE(image->GetMaterial(), nullptr);
  EXPECT_FALSE(image->GetMaterial()->IsKeywordEnabled(KDButtonScale::GrayKeyword));
  grayer->IsGray(true);
  EXPECT_TRUE(image->GetMaterial()->IsKeywordEnabled(KDButtonScale::GrayKeyword));
  auto fresh = std::make_shared<Vanto::Material>(Vanto::Shader::Find("KordoUI/Default"));
  // The material handed in comes back as the same object, now with the keyword set. The component
  // also keeps hold of it, which is why the later IsGray(false) clears the keyword on it.
  EXPECT_EQ(grayer->GetModifiedMaterial(fresh), fresh);
  EXPECT_TRUE(fresh->IsKeywordEnabled(KDButtonScale::GrayKeyword));
  grayer->IsGray(false);
  EXPECT_FALSE(fresh->IsKeywordEnabled(KDButtonScale::GrayKeyword));
}

TEST(KDAnimatorCtrl, StopEndFreezesOnTheLastFrameAndClipEndsAreReported) {
  UIApp a;
  // Slide moves x from 0 to 10 in one second, with an event halfway and one at its end. Spin loops
  // every half second and marks only its end.
  a.Write("Anim/Slide.anim.json", R"({"length": 1, "curves": [{"property": "position.x", "keys": [[0, 0], [1, 10]]}],
    "events": [{"time": 0.5, "function": "onKDEvent", "string": "half"}, {"time": 1, "function": "onKDAnimateComplete"}]})");
  a.Write("Anim/Spin.anim.json", R"({"length": 0.5, "loop": true, "curves": [{"property": "position.y", "keys": [[0, 0], [0.5, 1]]}],
    "events": [{"time": 0.5, "function": "onKDAnimateComplete"}]})");
  a.Write("Anim/Rig.controller.json", R"({"default": "Idle", "states": [{"name": "Idle"},
    {"name": "Slide", "clip": "Anim/Slide"}, {"name": "Spin", "clip": "Anim/Spin"}]})");
  a.Write("Props/Rig.template.json", R"({"root": {"name": "Rig", "components": [
    {"type": "Animator", "fields": {"controller": "Anim/Rig"}}, {"type": "KDAnimatorCtrl"}]}})");
  a.Start();
  Vanto::Stagebit* go = Vanto::Instantiate("Props/Rig");
  a.t.Step();
  auto* ctrl = go->GetComponent<KDAnimatorCtrl>();
  EXPECT_FALSE(ctrl->animator()->Enabled());

  ctrl->StopEnd("Slide");
  EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().x, 10);
  EXPECT_FALSE(ctrl->animator()->Enabled());
  // With the animator disabled nothing advances the clip, so x stays at 10, the value of its last
  // key.
  a.t.Step(30);
  EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().x, 10);
  ctrl->StopBegain("Slide");
  EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().x, 0);

  std::vector<std::string> seen;
  ctrl->onComplete = Vanto::Delegate<void(const std::string&)>::Lambda([&](const std::string& c) { seen.push_back("done " + c); });
  ctrl->onLoopComplete = Vanto::Delegate<void(const std::string&)>::Lambda([&](const std::string& c) { seen.push_back("loop " + c); });
  ctrl->onEvent = Vanto::Delegate<void(const std::string&, const std::string&)>::Lambda(
      [&](const std::string& c, const std::string& e) { seen.push_back(c + " " + e); });
  ctrl->Play("Slide");
  // 70 frames outlast the one-second clip. Its end event goes to onComplete rather than onEvent,
  // and the animator is switched off.
  a.t.Step(70);
  EXPECT_EQ(seen, (std::vector<std::string>{"Slide half", "done Slide"}));
  EXPECT_FALSE(ctrl->animator()->Enabled());

  seen.clear();
  ctrl->Play("Spin");
  a.t.Step(62);  // a little over two loops
  // The end of a looping clip goes to onLoopComplete instead, once per loop, and the animator
  // keeps running.
  EXPECT_EQ(seen, (std::vector<std::string>{"loop Spin", "loop Spin"}));
  EXPECT_TRUE(ctrl->animator()->Enabled());
}
