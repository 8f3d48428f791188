// Standard actions of 2D physics: velocity, forces and gravity of a rigid body, colliders on and
// off, and collisions and triggers of the machine's object as machine events.
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "statecraft/actions/ActionSupport.h"
#include "statecraft/actions/ObjectSupport.h"

namespace Statecraft::Actions {
// Drives the 2D physics of an object from a state and turns contacts into machine events. The body
// actions share one path: Run looks up the Rigidbody2D and hands it to the Apply of the derived
// class, or finishes after a warning when there is none. Colliders are switched once, on entry.
// CollisionEvent works the other way round: its four physics callbacks meet in one filter, which
// stores the other object and then sends the event.
enum class ContactKind { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };
}  // namespace Statecraft::Actions

template <>
struct Vanto::EnumNames<Statecraft::Actions::ContactKind> {
  static inline const std::vector<std::pair<std::string, Statecraft::Actions::ContactKind>> values{
      {"CollisionEnter", Statecraft::Actions::ContactKind::CollisionEnter},
      {"CollisionExit", Statecraft::Actions::ContactKind::CollisionExit},
      {"TriggerEnter", Statecraft::Actions::ContactKind::TriggerEnter},
      {"TriggerExit", Statecraft::Actions::ContactKind::TriggerExit}};
};

namespace Statecraft::Actions {

namespace {

// A job on the Rigidbody2D of stagebit, on entry or every frame; without one it warns once
// and finishes.
class BodyAction : public EveryFrameAction {
public:
  FsmOwnerDefault stagebit;
  void Reset() override {
    // Each Reset in this family calls the one of its base first; left out, `everyFrame` and
    // `stagebit` would keep their earlier values.
    EveryFrameAction::Reset();
    stagebit = FsmOwnerDefault::Owner();
  }

protected:
  virtual void Apply(Vanto::Rigidbody2D& body) = 0;
  // The body is looked up again on each run instead of being kept, so one removed while the state
  // is active leads to the warning and not to a stale pointer.
  void Run() override {
    if (auto* rb = ComponentOrWarn<Vanto::Rigidbody2D>(*this, stagebit, "Rigidbody2D")) Apply(*rb);
    else Finish();
  }
};

class SetVelocity : public BodyAction {
public:
  FsmVector3 vector;
  FsmFloat x;
  FsmFloat y;
  void Reset() override {
    BodyAction::Reset();
    // None and not zero, because zero is a velocity that can be asked for; none means that the
    // input has no say.
    vector.SetNone();
    x.SetNone();
    y.SetNone();
  }
  // BodyAction lists no fields itself, so each derived action has to name `stagebit` and
  // `everyFrame` along with its own inputs.
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("vector", vector);
    v("x", x);
    v("y", y);
    v("everyFrame", everyFrame);
  }

protected:
  void Apply(Vanto::Rigidbody2D& body) override {
    // Starts from the current velocity when `vector` is none. A body moving at (3, -2) with just
    // `x` set to 5 gets (5, -2); with `vector` (1, 1) and `y` 4 it gets (1, 4).
    Vanto::Vector2 v = vector.IsNone() ? body.Velocity() : vector.Value().XY();
    if (!x.IsNone()) v.x = x.Value();
    if (!y.IsNone()) v.y = y.Value();
    body.Velocity(v);
  }
};

class AddForce : public BodyAction {
public:
  FsmVector3 force;
  FsmEnum<Vanto::ForceMode2D> mode;
  void Reset() override {
    BodyAction::Reset();
    force = Vanto::Vector3{};
    mode = Vanto::ForceMode2D::Force;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("force", force);
    v("mode", mode);
    v("everyFrame", everyFrame);
  }

protected:
  void Apply(Vanto::Rigidbody2D& body) override {
    // The z part is dropped. With a force of 10 held every frame, frames of 0.01 s and a fixed
    // step of 0.02 s, each frame adds 10 * 0.01 / 0.02 = 5, so the two frames of one step add up
    // to 10. An impulse or a single push is not scaled, and the test of the fixed step keeps zero
    // out of the division.
    Vanto::Vector2 f = force.Value().XY();
    // A force held every frame pushes by game time, not by frames: a frame that falls between
    // fixed steps would otherwise add its push to the next step's.
    if (everyFrame.Value() && mode.Value() == Vanto::ForceMode2D::Force && Vanto::Time::FixedDeltaTime() > 0)
      f = f * (Vanto::Time::DeltaTime() / Vanto::Time::FixedDeltaTime());
    body.AddForce(f, mode.Value());
  }
};

class SetGravityScale : public BodyAction {
public:
  FsmFloat gravityScale;
  void Reset() override {
    BodyAction::Reset();
    gravityScale = 1.0f;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("gravityScale", gravityScale);
    v("everyFrame", everyFrame);
  }

protected:
  // The old scale is not noted or put back on exit; it lasts until something sets it again.
  void Apply(Vanto::Rigidbody2D& body) override { body.GravityScale(gravityScale.Value()); }
};

class SetColliderEnabled : public FsmAction {
public:
  FsmOwnerDefault stagebit;
  FsmBool enabled;
  FsmBool allColliders;
  void Reset() override {
    stagebit = FsmOwnerDefault::Owner();
    enabled = true;
    allColliders = true;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("enabled", enabled);
    v("allColliders", allColliders);
  }
  void OnEnter() override {
    // Looked up even when all colliders are meant: it gives the warning when there is none and
    // leads to the object whose colliders are gathered.
    if (auto* first = ComponentOrWarn<Vanto::Collider2D>(*this, stagebit, "2D collider")) {
      if (allColliders.Value()) {
        // Gathered first: switching one may run code that changes the object.
        std::vector<Vanto::Ref<Vanto::Collider2D>> all;
        for (Vanto::Collider2D* c : first->GetStagebit()->GetComponents<Vanto::Collider2D>()) all.emplace_back(c);
        // A collider destroyed by the switching of an earlier one has an empty reference by now
        // and is passed over.
        for (auto& c : all)
          if (c) c->Enabled(enabled.Value());
      } else {
        first->Enabled(enabled.Value());
      }
    }
    Finish();
  }
};

// Listens while its state is active; it never finishes, so its state is left by an event.
class CollisionEvent : public FsmAction {
public:
  FsmEnum<ContactKind> kind;
  // Empty lets every object through.
  FsmString collideTag;
  FsmEvent sendEvent;
  FsmObject storeCollider;
  void Reset() override {
    kind = ContactKind::CollisionEnter;
    collideTag = std::string();
    sendEvent = {};
    storeCollider.SetNone();
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("kind", kind);
    v("collideTag", collideTag);
    v("sendEvent", sendEvent);
    v("storeCollider", storeCollider);
  }
  std::string InputProblem() const override {
    // A problem with the event is reported ahead of one with `storeCollider`, which may stay unset
    // but must be a variable once it is set.
    return FirstProblem({NeedsEvent(sendEvent, "sendEvent"),
                         storeCollider.IsNone() ? std::string() : NeedsVariable(storeCollider, "storeCollider")});
  }
  // Asked for whatever `kind` is, so a listener for collisions makes the request too.
  void Awake() override { RequestTriggerCallbacks(); }
  void OnCollisionEnter2D(Vanto::Collider2D* other) override { Hit(ContactKind::CollisionEnter, other); }
  void OnCollisionExit2D(Vanto::Collider2D* other) override { Hit(ContactKind::CollisionExit, other); }
  void OnTriggerEnter2D(Vanto::Collider2D* other) override { Hit(ContactKind::TriggerEnter, other); }
  void OnTriggerExit2D(Vanto::Collider2D* other) override { Hit(ContactKind::TriggerExit, other); }

private:
  // Contacts of another kind, without a collider or with the wrong tag are dropped without a
  // warning, as they are normal while listening. Since the action does not finish, a further match
  // in the same state sends the event again.
  void Hit(ContactKind k, Vanto::Collider2D* other) {
    if (kind.Value() != k || !other) return;
    Vanto::Stagebit* o = other->GetStagebit();
    const std::string& tag = collideTag.Value();
    if (!tag.empty() && !o->CompareTag(tag)) return;
    // Holds the object of the collider, not the collider, and is stored before the event goes out
    // so that the next state can read it.
    ObjectValue stored;
    stored.object = o;
    storeCollider.Value(stored);  // an unset input takes nothing
    SendEvent(sendEvent);
  }
};

RegisterAction<SetVelocity> regSetVelocity(
    "SetVelocity", "Physics",
    "Sets the velocity of the Rigidbody2D of `stagebit` to `vector`; `x` or `y` override one axis (alone, they "
    "keep the other).");
RegisterAction<AddForce> regAddForce(
    "AddForce", "Physics",
    "Pushes the Rigidbody2D of `stagebit` by `force`: over the next fixed step (`mode` Force; with `everyFrame` a "
    "steady push whatever the frame rate) or at once (Impulse, a change of velocity of force / mass).");
RegisterAction<SetGravityScale> regSetGravityScale("SetGravityScale", "Physics",
                                                   "Sets how much gravity moves the Rigidbody2D of `stagebit` "
                                                   "(`gravityScale` 0: none, 1: all).");
RegisterAction<SetColliderEnabled> regSetColliderEnabled(
    "SetColliderEnabled", "Physics",
    "Turns the 2D colliders of `stagebit` on or off (`enabled`): all of them, or with `allColliders` false the first.");
RegisterAction<CollisionEvent> regCollisionEvent(
    "CollisionEvent", "Physics",
    "While its state is active, sends `sendEvent` when the machine's object starts or stops touching a solid "
    "collider or a trigger (`kind`), optionally only one whose object has the tag `collideTag`, storing that object "
    "in `storeCollider`.");

}  // namespace

}  // namespace Statecraft::Actions
