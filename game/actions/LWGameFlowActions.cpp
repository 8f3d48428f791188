// The game flow actions: winning and losing, banning touches, reacting to a tap, removing
// objects, hiding the HUD's stage buttons, measuring a distance, switching a body's type.
#include <cmath>
#include <string>

#include "engine/core/Debug.h"

#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "framework/core/KDDirector.h"
#include "framework/input/DragManager.h"
#include "framework/input/KD2DRaycaster.h"
#include "framework/input/KDInputModule.h"
#include "framework/ui/KDUIEvent.h"
#include "game/actions/LWFsmAction.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWHelpUtils.h"
#include "game/launch/UIConfig.h"
#include "statecraft/Fsm.h"
#include "statecraft/actions/ObjectSupport.h"

namespace Game {

namespace {

// The 2D raycaster of the director's main camera, or null.
Kordo::KD2DRaycaster* SceneRaycaster() {
  // The camera is asked for at each call and not kept, so after a change of main camera the
  // raycaster found is the new camera's.
  Vanto::Camera* camera = Kordo::KDDirector::SP().MainCamera();
  return camera ? camera->GetComponent<Kordo::KD2DRaycaster>() : nullptr;
}

// A state left waiting because the action's target is missing is a content mistake that no
// player action can mend: one error per entry, naming where, so it is not a silent hang.
void LogStuck(const Statecraft::FsmAction& a, const std::string& why) {
  Vanto::Debug::LogError(a.Machine().Describe() + ", state '" + a.State().Name() + "', action '" + a.ClassName() +
                         "': " + why + "; the state stays unfinished");
}

// Ends the level: no drag, no touches on the scene, the panel with the level's picture, and the
// scene cleared a frame later.
void EndLevel(int panel, bool win, const Statecraft::FsmObject& sprite) {
  // The drag ends before the events below go out, so their listeners don't run with a piece still
  // held.
  Kordo::DragManager::SP().ForceDestroy();
  // The raycaster stays disabled when the action ends; nothing here turns it on again. LWTouchBan
  // with `Ban` false does, if the same camera is still the main one.
  if (Kordo::KD2DRaycaster* r = SceneRaycaster()) r->Enabled(false);
  auto& bus = Kordo::KDEventManager::SP();
  // The argument says whether touches are allowed, so false is the ban. LWTouchBan follows the
  // same convention by sending the opposite of `Ban`.
  bus.ExecuteEvent(LWEvent::GameTouchBan, Kordo::KDEventArgs{false});
  if (win) bus.ExecuteEvent(LWEvent::LevelWin);
  // Two things can be empty: the variable itself may be unset, or it may be set and hold no
  // picture. In both cases no user data is sent and the panel is shown without a picture from the
  // level.
  if (!sprite.IsNone() && !sprite.Value().IsNone()) {
    // A picture known by its asset path travels as that string, one without a path as the object
    // itself. A receiver of the user data has to handle both kinds.
    Vanto::Boxed picture = sprite.Value().assetPath.empty() ? Vanto::Boxed(sprite.Value().object.Get())
                                                            : Vanto::Boxed(sprite.Value().assetPath);
    // The picture goes out before UIShow, so the panel's data has been sent by the time the panel
    // is asked to appear. The panel number comes first in the arguments to tell whose data it is.
    bus.ExecuteEvent(Kordo::KDUIEvent::UIUserData, Kordo::KDEventArgs{panel, picture});
  }
  bus.ExecuteEvent(Kordo::KDUIEvent::UIShow, Kordo::KDEventArgs{panel});
  bus.ExecuteEvent(LWEvent::GameOver);
}

// Sends the whole series of closing events inside OnEnter and finishes after the last one, so the
// machine is not told that the action is done while the level is half closed.
class LWGameWin : public LWFsmAction {
public:
  Statecraft::FsmObject sprite;
  void Reset() override { sprite.SetNone(); }
  void Fields(Vanto::FieldVisitor& v) override { v("sprite", sprite); }
  void OnEnter() override {
    EndLevel(LWUIConfig::GameWinPanel, true, sprite);
    Finish();
  }
};

// Differs from LWGameWin in the panel and in passing false for `win`, which keeps LevelWin from
// being sent; the ban, the picture and GameOver go the same way.
class LWGameLose : public LWFsmAction {
public:
  Statecraft::FsmObject sprite;
  void Reset() override { sprite.SetNone(); }
  void Fields(Vanto::FieldVisitor& v) override { v("sprite", sprite); }
  void OnEnter() override {
    EndLevel(LWUIConfig::GameLosePanel, false, sprite);
    Finish();
  }
};

// The two scopes are separate switches: a ban set with `IsGlobal` is not lifted by an allow
// without it. There is no OnExit, so a ban outlasts the state and needs a second action with `Ban`
// false to end it.
class LWTouchBan : public LWFsmAction {
public:
  Statecraft::FsmBool IsGlobal;
  Statecraft::FsmBool Ban;
  void Fields(Vanto::FieldVisitor& v) override {
    v("IsGlobal", IsGlobal);
    v("Ban", Ban);
  }
  void OnEnter() override {
    if (IsGlobal.Value()) {
      // With no current input module the ban is skipped, and the action still finishes.
      if (Kordo::KDInputModule* m = Kordo::KDInputModule::Current()) m->Ban(Ban.Value());
    } else {
      // Both calls take "allowed", the opposite of `Ban`: true disables the raycaster and sends
      // false, false enables it and sends true. The event goes out even when no raycaster is
      // found.
      if (Kordo::KD2DRaycaster* r = SceneRaycaster()) r->Enabled(!Ban.Value());
      SendGameEvent(LWEvent::GameTouchBan, Kordo::KDEventArgs{!Ban.Value()});
    }
    Finish();
  }
};

// Finishes on entry but goes on listening until the state exits, so the tap is not what completes
// the action.
class LWClickEvent : public LWFsmAction {
public:
  Statecraft::FsmEventTarget EventTarget;
  Statecraft::FsmEvent Event;
  void Fields(Vanto::FieldVisitor& v) override {
    v("EventTarget", EventTarget);
    v("Event", Event);
  }
  void OnEnter() override {
    // Handler() builds a new delegate at each call. OnExit can still remove this subscription
    // because both delegates are made from the same method and the same action.
    Listen(m_EventListener, Owner(), Handler());
    Finish();
  }
  void OnExit() override { StopListening(m_EventListener, Handler()); }

private:
  ClickHandler Handler() { return ClickHandler::From<&LWClickEvent::onClick>(this); }
  // Target and event are read at the moment of the tap, and where the tap landed plays no part.
  void onClick(Vanto::Stagebit*, Vanto::PointerEventData*) { SendEvent(EventTarget, Event); }
  Vanto::Ref<Kordo::KDEventTriggerListener> m_EventListener;
};

// The object may be the one that carries the machine, which decides the order of steps in OnEnter.
class LWDestroySelf : public LWFsmAction {
public:
  Statecraft::FsmOwnerDefault stagebit;
  Statecraft::FsmFloat delay;
  void Reset() override { delay = 0.0f; }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("delay", delay);
  }
  void OnEnter() override {
    // Finishing comes first so that nothing is left to do on the action once its own object may be
    // marked for destruction. It also means that a missing object doesn't hold up the state.
    Finish();
    Vanto::Stagebit* s = stagebit.Get(Machine());
    if (!s) return;
    // Zero and negative delays both take the call without a time: -1 destroys like 0, while 2.5
    // passes 2.5 on.
    if (delay.Value() <= 0) Vanto::Object::Destroy(s);
    else Vanto::Object::Destroy(s, delay.Value());
  }
};

// The request carries the camera mask, while the stage transitions send theirs with the switch
// mask. The receiver can therefore tell the two reasons for showing or hiding apart; sending the
// other mask here would mix them up.
class LWCameraVisbleStageBox : public LWFsmAction {
public:
  Statecraft::FsmBool Visble;
  void Fields(Vanto::FieldVisitor& v) override { v("Visble", Visble); }
  void OnEnter() override {
    SendGameEvent(LWEvent::LWUI_GameUI_VisbleStageBtnBox,
                  Kordo::KDEventArgs{Visble.Value(), LWHelpUtils::StageVisbleBox_Camera_Mask});
    Finish();
  }
};

// Works on x and y although the inputs are 3D: (0, 0, 5) and (3, 4, -5) give 5, and the difference
// in z changes nothing.
class LWVector2Distance : public LWFsmAction {
public:
  Statecraft::FsmVector3 oneVariable;
  Statecraft::FsmVector3 towVariable;
  Statecraft::FsmFloat storeDistance;
  bool everyFrame = false;
  void Reset() override {
    oneVariable.SetNone();
    towVariable.SetNone();
    storeDistance.SetNone();
    everyFrame = false;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("oneVariable", oneVariable);
    v("towVariable", towVariable);
    v("storeDistance", storeDistance);
    v("everyFrame", everyFrame);
  }
  void OnEnter() override {
    // The first measurement is taken on entry, so `storeDistance` holds a value before the first
    // update.
    measure();
    // With `everyFrame` the action never finishes and measures until the state is left by an
    // event.
    if (!everyFrame) Finish();
  }
  void OnUpdate() override { measure(); }

private:
  void measure() {
    const Vanto::Vector3 a = oneVariable.Value(), b = towVariable.Value();
    // A hypot of the two differences is never negative, so the order of the two inputs doesn't
    // matter.
    storeDistance.Value(std::hypot(a.x - b.x, a.y - b.y));
  }
};

// Reads where an object is, so that distances (LWVector2Distance) can follow moving objects.
class LWGetPosition : public LWFsmAction {
public:
  Statecraft::FsmOwnerDefault stagebit;
  Statecraft::FsmEnum<Statecraft::Actions::Space> space;
  Statecraft::FsmVector3 storeVector;
  bool everyFrame = false;
  // A freshly reset action reads the world position of the machine's own object once.
  void Reset() override {
    stagebit = Statecraft::FsmOwnerDefault::Owner();
    space = Statecraft::Actions::Space::World;
    storeVector.SetNone();
    everyFrame = false;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("space", space);
    v("storeVector", storeVector);
    v("everyFrame", everyFrame);
  }
  void OnEnter() override {
    // A missing object leaves the variable as it was: the last place seen stays usable.
    if (!read() || !everyFrame) Finish();
  }
  // An object that disappears while it is followed ends the action, which would otherwise run on
  // with nothing to read.
  void OnUpdate() override {
    if (!read()) Finish();
  }

private:
  bool read() {
    // The object is resolved at every reading, which is how OnUpdate notices that it has gone or
    // that the field now points to another one.
    Vanto::Stagebit* s = stagebit.Get(Machine());
    if (!s) return false;
    const Vanto::Transform& t = *s->GetTransform();
    // World is the one value tested for; any other space gives the position relative to the
    // parent.
    storeVector.Value(space.Value() == Statecraft::Actions::Space::World ? t.Position() : t.LocalPosition());
    return true;
  }
};

// Finishes when the type has been set, so a state that waits for this action goes on with the body
// already changed.
class SetBodyType : public LWFsmAction {
public:
  Statecraft::FsmOwnerDefault stagebit;
  Statecraft::FsmEnum<Vanto::BodyType2D> BodyType;
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("BodyType", BodyType);
  }
  void OnEnter() override {
    // Without a body the state waits for another event: the action does not finish.
    Vanto::Stagebit* target = stagebit.Get(Machine());
    // The body found is kept in m_Body for later entries. A missing object and an object without a
    // body both end up in the error branch below.
    if (auto* body = Cached(m_Body, target)) {
      body->BodyType(BodyType.Value());
      Finish();
      return;
    }
    // The text separates the two causes, since one is mended on the object and the other in the
    // machine's reference to it.
    LogStuck(*this, target ? "\"" + target->Name() + "\" has no Rigidbody2D" : std::string("its object is gone"));
  }

private:
  Vanto::Ref<Vanto::Rigidbody2D> m_Body;
};

// These are static objects, so their constructors register the actions at program start without a
// call from elsewhere. The string is the registered name, and renaming the class alone does not
// change it.
RegisterGameAction<LWGameWin> regWin("LWGameWin",
                                     "Wins the level: ends any drag, bans touches on the scene, records the win, shows the win "
                                     "panel with `sprite` (or its default picture) and clears the scene a frame later.");
RegisterGameAction<LWGameLose> regLose("LWGameLose",
                                       "Loses the level: as LWGameWin without the win, with the lose panel.");
RegisterGameAction<LWTouchBan> regTouchBan(
    "LWTouchBan",
    "With `IsGlobal`, bans (`Ban`) or allows every pointer event, UI included; without, only touches on the scene "
    "and the HUD's stage buttons.");
RegisterGameAction<LWClickEvent> regClick("LWClickEvent",
                                          "While its state is active, a tap on the machine's object sends `Event` to `EventTarget`.");
RegisterGameAction<LWDestroySelf> regDestroy("LWDestroySelf", "Destroys `stagebit` now, or `delay` seconds later.");
RegisterGameAction<LWCameraVisbleStageBox> regStageBox(
    "LWCameraVisbleStageBox", "Shows or hides (`Visble`) the HUD's stage buttons for the level's own reasons.");
RegisterGameAction<LWVector2Distance> regDistance(
    "LWVector2Distance", "Stores into `storeDistance` the distance in x and y between `oneVariable` and `towVariable`.");
RegisterGameAction<LWGetPosition> regGetPosition(
    "LWGetPosition", "Stores the position of `stagebit` (`space` World, or Self: relative to its parent) in `storeVector`; with `everyFrame` again every frame.");
RegisterGameAction<SetBodyType> regBodyType(
    "SetBodyType", "Sets the 2D body type of `stagebit`; without a body the action logs an error and waits unfinished.");

}  // namespace

}  // namespace Game
