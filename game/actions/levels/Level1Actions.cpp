// The level 1 actions: the apple's body set up for its fall, and an area that reports what stays
// in it long enough.
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/actions/LWFsmAction.h"

namespace Game {

namespace {

class Level1Apple : public LWFsmAction {
public:
  Statecraft::FsmOwnerDefault stagebit;
  Statecraft::FsmEnum<Vanto::BodyType2D> BodyType;
  Statecraft::FsmBool FreezeX;
  Statecraft::FsmFloat LineDrag;
  Statecraft::FsmFloat AngularDrag;
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("BodyType", BodyType);
    v("FreezeX", FreezeX);
    v("LineDrag", LineDrag);
    v("AngularDrag", AngularDrag);
  }
  void OnEnter() override {
    // Without a body the state waits for another event: the action does not finish.
    Vanto::Rigidbody2D* body = Cached(m_Body, stagebit.Get(Machine()));
    if (!body) return;
    body->BodyType(BodyType.Value());
    body->Constraints(FreezeX.Value() ? Vanto::BodyConstraints2D::FreezePositionX : Vanto::BodyConstraints2D::None);
    body->Drag(LineDrag.Value());
    body->AngularDrag(AngularDrag.Value());
    Finish();
  }

private:
  Vanto::Ref<Vanto::Rigidbody2D> m_Body;
};

class Level1Area : public LWFsmAction {
public:
  Statecraft::FsmFloat StayTime;
  Statecraft::FsmEvent Event;
  float m_CurTime = 0;  // carried over between entries of the state
  void Fields(Vanto::FieldVisitor& v) override {
    v("StayTime", StayTime);
    v("Event", Event);
  }
  void Awake() override { RequestTriggerCallbacks(); }
  // Stay notifications come once per fixed step, so the fixed step is the time that passed.
  void OnTriggerStay2D(Vanto::Collider2D*) override {
    m_CurTime += Vanto::Time::FixedDeltaTime();
    if (m_CurTime >= StayTime.Value()) {
      m_CurTime = 0;
      SendEvent(Event);
    }
  }
  void OnTriggerExit2D(Vanto::Collider2D*) override { m_CurTime = 0; }
};

RegisterGameAction<Level1Apple> regApple(
    "Level1Apple",
    "Sets up the 2D body of `stagebit`: `BodyType`, the x position frozen or not (`FreezeX`, every other freeze "
    "cleared), `LineDrag` and `AngularDrag`; without a body it waits and does not finish.");
RegisterGameAction<Level1Area> regArea(
    "Level1Area",
    "While a collider stays in the trigger of the machine's object, sends `Event` every `StayTime` seconds; "
    "leaving starts the count again. Never finishes; the count carries over between entries of the state.");

}  // namespace

}  // namespace Game
