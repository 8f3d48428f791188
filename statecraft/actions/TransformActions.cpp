// Standard actions on transforms: setting position, rotation and scale at once (or every frame)
// and moving, turning and scaling to a target over time.
#include <cmath>

#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "statecraft/actions/ActionSupport.h"
#include "statecraft/actions/ObjectSupport.h"

namespace Statecraft::Actions {

namespace {

// Reads and writes one transform property, picked at compile time by a Channel, for two families
// of actions. Both lay their inputs over the value read from the transform, so a component left
// none keeps what it had. SetTransform reads, overlays and writes within one Run; TransformTo
// reads once in Begin, keeps start, target and space, and writes the blend between them in Apply.
// Read and Write have to treat channel and space alike, because each value read is later written
// back through the other. The static objects at the end register each pairing of family and
// channel under its action name.
enum class Channel { Position, Rotation, Scale };

// The world z angle in the form nearest the chain's angles as set: a turn from -110 (folded to
// 250) to -90 is then 20 degrees, not 340.
float UnfoldedWorldZ(const Vanto::Transform& t, float folded) {
  // Sums the z angles up the parent chain without folding, then shifts `folded` by the whole turns
  // that bring it closest to that sum. A child set to 300 under a parent set to 100 sums to 400;
  // its folded angle is 40, (400 - 40) / 360 rounds to 1, and the result is 400. Only whole turns
  // are added, so the direction stays the same.
  float asSet = 0;
  for (const Vanto::Transform* p = &t; p; p = p->Parent()) asSet += p->LocalRotationZ();
  return folded + 360.0f * std::round((asSet - folded) / 360.0f);
}

// The space matters for position and rotation only; scale is read as local whichever space is
// asked for.
Vanto::Vector3 Read(const Vanto::Transform& t, Channel c, Space s) {
  switch (c) {
    case Channel::Position: return s == Space::World ? t.Position() : t.LocalPosition();
    case Channel::Rotation:
      if (s == Space::World) {
        Vanto::Vector3 e = t.EulerAngles();
        // Only z is unfolded; x and y stay as EulerAngles gives them.
        e.z = UnfoldedWorldZ(t, e.z);
        return e;
      }
      // The z angle as it was set, so a turn starts from where content left it.
      return {t.LocalEulerAngles().x, t.LocalEulerAngles().y, t.LocalRotationZ()};
    case Channel::Scale: return t.LocalScale();
  }
  // Reached only for a value outside the three enumerators, so that each path returns something.
  return {};
}

// Takes values in the form Read returns for the same channel and space. As there, `s` has no
// effect on scale.
void Write(Vanto::Transform& t, Channel c, Space s, Vanto::Vector3 v) {
  switch (c) {
    case Channel::Position: s == Space::World ? t.Position(v) : t.LocalPosition(v); return;
    case Channel::Rotation: s == Space::World ? t.EulerAngles(v) : t.LocalEulerAngles(v); return;
    case Channel::Scale: t.LocalScale(v); return;
  }
}

// A vector given whole (`vector`) and/or by single components that override it.
struct VectorInputs {
  FsmVector3 vector;
  FsmFloat x, y, z;
  // None, not zero: none leaves a component as it is, while zero is a real value that would be
  // written.
  void ResetVector() {
    vector.SetNone();
    x.SetNone();
    y.SetNone();
    z.SetNone();
  }
  void VectorFields(Vanto::FieldVisitor& v) {
    v("vector", vector);
    v("x", x);
    v("y", y);
    v("z", z);
  }
  // One given input is enough for an empty result, which means there is no problem to report.
  std::string NothingGiven() const {
    if (!vector.IsNone() || !x.IsNone() || !y.IsNone() || !z.IsNone()) return {};
    return "inputs 'vector', 'x', 'y' and 'z' are all none: nothing to set";
  }
  // The given parts laid over `current`.
  Vanto::Vector3 Over(Vanto::Vector3 current) const {
    // The order gives single components the last word: `vector` (1, 2, 3) with `y` 5 yields (1, 5,
    // 3). With `y` alone over a current (7, 8, 9), the result is (7, 5, 9).
    if (!vector.IsNone()) current = vector.Value();
    if (!x.IsNone()) current.x = x.Value();
    if (!y.IsNone()) current.y = y.Value();
    if (!z.IsNone()) current.z = z.Value();
    return current;
  }
};

template <Channel C>
class SetTransform : public EveryFrameAction, VectorInputs {
public:
  FsmOwnerDefault stagebit;
  FsmEnum<Space> space;
  void Reset() override {
    EveryFrameAction::Reset();
    stagebit = FsmOwnerDefault::Owner();
    ResetVector();
    space = Space::Self;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    VectorFields(v);
    // Not offered for scale, as Run ignores the input there and uses Self.
    if constexpr (C != Channel::Scale) v("space", space);
    v("everyFrame", everyFrame);
  }
  std::string InputProblem() const override { return NothingGiven(); }

protected:
  void Run() override {
    Vanto::Stagebit* s = ObjectOrWarn(*this, stagebit);
    if (!s) {
      Finish();
      return;
    }
    Vanto::Transform& t = *s->GetTransform();
    const Space sp = C == Channel::Scale ? Space::Self : space.Value();
    // The transform is read afresh on each Run, so components not given follow changes made
    // elsewhere instead of being held at an old value.
    Write(t, C, sp, Over(Read(t, C, sp)));
  }
};

template <Channel C>
class TransformTo : public TimedAction, VectorInputs {
public:
  FsmOwnerDefault stagebit;
  FsmEnum<Space> space;
  void Reset() override {
    TimedAction::Reset();
    stagebit = FsmOwnerDefault::Owner();
    ResetVector();
    space = Space::Self;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    VectorFields(v);
    if constexpr (C != Channel::Scale) v("space", space);
    TimedFields(v);
  }
  std::string InputProblem() const override { return NothingGiven(); }

protected:
  // Captures everything the blend needs, so later changes to the inputs do not bend a movement
  // under way. Returns false when there is no object to work on.
  bool Begin() override {
    Vanto::Stagebit* s = ObjectOrWarn(*this, stagebit);
    if (!s) return false;
    transform_ = s->GetTransform();
    // Kept for Apply, which has to write in the same space `from_` was read in.
    space_ = C == Channel::Scale ? Space::Self : space.Value();
    from_ = Read(*s->GetTransform(), C, space_);
    // Components not given get the same start and target: from (2, 3, 0) with only `x` 10 the
    // target is (10, 3, 0). Apply still writes them, so they are held at their entry value.
    to_ = Over(from_);
    return true;
  }
  void Apply(float eased) override {
    // Looked up on each call because the transform may go away while the action runs; there is
    // then nothing to write.
    Vanto::Transform* t = transform_.Get();
    if (!t) return;
    // The target exactly on the last frame, whatever the rounding of the blend.
    Write(*t, C, space_, eased == 1.0f ? to_ : from_ + (to_ - from_) * eased);
  }

private:
  Vanto::Ref<Vanto::Transform> transform_;
  Space space_ = Space::Self;
  // For rotation these are plain numbers, not folded angles: 0 to 360 passes 180 at half way,
  // where a shortest-way blend would not move.
  Vanto::Vector3 from_, to_;
};

// A constant expression, so it has its value before the registrations below run during static
// initialisation.
constexpr const char* G = "Transform";
RegisterAction<SetTransform<Channel::Position>> regSetPosition(
    "SetPosition", G,
    "Sets the position of `stagebit` to `vector`, with `x`, `y`, `z` (when set) overriding single components, in "
    "`space` World or Self (relative to the parent).");
RegisterAction<SetTransform<Channel::Rotation>> regSetRotation(
    "SetRotation", G,
    "Sets the Euler angles (degrees) of `stagebit` to `vector`, with `x`, `y`, `z` (when set) overriding single "
    "angles; `z` alone turns it in the plane. `space` World or Self.");
RegisterAction<SetTransform<Channel::Scale>> regSetScale(
    "SetScale", G,
    "Sets the local scale of `stagebit` to `vector`, with `x`, `y`, `z` (when set) overriding single components.");
RegisterAction<TransformTo<Channel::Position>> regMoveTo(
    "MoveTo", G,
    "Moves `stagebit` from its position on entry to `vector` (`x`, `y`, `z` override single components) over "
    "`time` seconds with `ease`, in `space` World or Self, then sends `finishEvent`.");
RegisterAction<TransformTo<Channel::Rotation>> regRotateTo(
    "RotateTo", G,
    "Turns `stagebit` from its Euler angles on entry to `vector` (`x`, `y`, `z` override single angles) over "
    "`time` seconds with `ease`, angle by angle as given (0 to 360 is a whole turn), then sends `finishEvent`.");
RegisterAction<TransformTo<Channel::Scale>> regScaleTo(
    "ScaleTo", G,
    "Scales `stagebit` from its local scale on entry to `vector` (`x`, `y`, `z` override single components) "
    "over `time` seconds with `ease`, then sends `finishEvent`.");

}  // namespace

}  // namespace Statecraft::Actions
