/*
 * Moves the playheads of a controller's layers, writes the sampled poses into the scene and sends
 * the clip events that were passed. The layers are built on first need; Play and Build place a
 * playhead through Start, which gives it a new generation number. Update works in three passes: it
 * queues events and advances the playheads, applies the poses in layer order, then sends the
 * queued messages. Handlers run last because they may play other states, swap the controller or
 * destroy the object; the generation numbers and a Ref to the animator let the loop notice this.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animatable.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Vanto {
namespace {

static RegisterComponent<Animator> registerAnimator("Animator");

// A step longer than this many loops skips the oldest passes, so a tiny looping clip cannot
// stall a frame with millions of event calls.
constexpr double kMaxLoopsPerUpdate = 1000;

// Where in the clip a playhead is. A looping playhead exactly on a wrap shows the end of the
// loop it finishes, so normalised time 1 is the last pose in either mode.
float LocalTime(const AnimatorState& st, double time) {
  // A length of zero is answered first, since the fmod below would give NaN for it.
  const double length = st.Length();
  if (length <= 0) return 0;
  if (!st.loop) return float(std::min(time, length));
  double r = std::fmod(time, length);
  // With length 2, time 5 gives 1 and time 4 gives 2, not 0. Time 0 itself stays at 0, so a state
  // that has just started shows its first pose.
  if (r == 0 && time > 0) r = length;
  return float(r);
}

}  // namespace

Animator::Animator() = default;

std::string Animator::Describe() const {
  return "Animator on '" + (GetStagebit() ? GetStagebit()->Name() : std::string("?")) + "'";
}

void Animator::Controller(std::shared_ptr<AnimatorController> controller) {
  controller_ = std::move(controller);
  // The content reference is emptied so that it does not go on naming a controller that is no
  // longer in use.
  controllerRef_ = {};
  Build();
}

// Lets const queries work before Awake has run; the const_cast is there because building fills the
// layers.
void Animator::EnsureBuilt() const {
  if (!built_) const_cast<Animator*>(this)->Build();
}

void Animator::Build() {
  // Set before the early return, so an animator without a controller is not built again on each
  // call. generations_ is not reset here: events still queued from the old layers then cannot
  // match the new ones.
  built_ = true;
  layers_.clear();
  if (!controller_) return;
  layers_.resize(controller_->Layers().size());
  for (int i = 0; i < int(layers_.size()); ++i) {
    int def = controller_->Layers()[i].defaultState;
    // A layer without a default state keeps state -1, and Update passes over it until Play gives
    // it one.
    if (def >= 0) Start(i, def, 0);
  }
}

// The pointer leads into the controller, so it is good only while that controller is kept alive.
const AnimatorState* Animator::StateOf(const Layer& l, int layerIndex) const {
  if (l.state < 0 || !controller_) return nullptr;
  return &controller_->Layers()[layerIndex].states[l.state];
}

void Animator::Start(int layerIndex, int state, double time) {
  Layer& l = layers_[layerIndex];
  // The bound objects belong to the state's clip. Restarting the same state keeps them and saves
  // the lookups.
  if (l.state != state) l.bound = false;
  l.state = state;
  l.time = time;
  l.startPending = true;
  // Taken from one counter for the whole animator, so no two starts share a number, whatever their
  // layer.
  l.generation = ++generations_;
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
  // NaN counts as "no start time" as well. Other negative values go through and are raised to 0 by
  // the other form.
  if (std::isnan(normalizedTime) || normalizedTime == kNoStartTime) return Play(state, layer, std::nullopt);
  return Play(state, layer, std::optional<float>(normalizedTime));
}

bool Animator::Play(std::string_view state, int layer, std::optional<float> normalizedTime) {
  EnsureBuilt();
  auto fail = [&](const std::string& why) {
    Debug::LogError(Describe() + " cannot play '" + std::string(state) + "': " + why + ".");
    return false;
  };
  if (!controller_) return fail("it has no controller");
  const auto& layers = controller_->Layers();
  int li = layer, si = -1;
  // Any negative layer means a search, and the loop stops at the first layer that knows the name.
  if (layer < 0) {
    for (int i = 0; i < int(layers.size()) && si < 0; ++i)
      if ((si = layers[i].Find(state)) >= 0) li = i;
    if (si < 0) return fail("no layer has a state of that name");
  } else {
    if (layer >= int(layers.size())) return fail("there is no layer " + std::to_string(layer));
    si = layers[li].Find(state);
    if (si < 0) return fail("layer " + std::to_string(layer) + " has no state of that name");
  }
  if (normalizedTime && std::isnan(*normalizedTime)) normalizedTime.reset();
  if (!normalizedTime) {
    // A state that is already current is left alone and still counts as success, so calling Play
    // every frame does not hold it at its start.
    if (layers_[li].state != si) Start(li, si, 0);
    return true;
  }
  // Normalised time becomes state time here: 2.5 with a length of 2 places the playhead at 5 s. It
  // is not wrapped, so the loop count survives.
  Start(li, si, double(std::max(0.0f, *normalizedTime)) * layers[li].states[si].Length());
  return true;
}

Animator::StateInfo Animator::GetCurrentStateInfo(int layer) const {
  EnsureBuilt();
  if (layer < 0 || layer >= int(layers_.size()))
    throw IndexError(Describe() + " has no layer " + std::to_string(layer) + " (it has " +
                     std::to_string(layers_.size()) + ").");
  StateInfo info;
  const Layer& l = layers_[layer];
  if (const AnimatorState* st = StateOf(l, layer)) {
    info.name = st->name;
    if (st->clip) info.clip = st->clip->Name();
    info.length = st->Length();
    info.speed = st->speed;
    info.loop = st->loop;
    // Not wrapped either, so it grows past 1; a state without length reports 0.
    info.normalizedTime = info.length > 0 ? float(l.time / info.length) : 0.0f;
  }
  return info;
}

bool Animator::HasState(std::string_view state, int layer) const {
  if (!controller_) return false;
  const auto& layers = controller_->Layers();
  if (layer >= int(layers.size())) return false;
  if (layer >= 0) return layers[layer].Find(state) >= 0;
  for (const auto& l : layers)
    if (l.Find(state) >= 0) return true;
  return false;
}

void Animator::Rebind() {
  // Only drops the mark; the lookup itself happens in the next ApplyPose.
  for (Layer& l : layers_) l.bound = false;
}

void Animator::Bind(Layer& l, const AnimatorState& st) {
  l.bound = true;
  l.targets.clear();
  if (!st.clip) return;
  Transform* root = GetTransform();
  for (const AnimTarget& t : st.clip->Targets()) {
    Transform* found = !root ? nullptr : t.path.empty() ? root : root->Find(t.path);
    // An entry is added even when nothing was found, because ApplyPose pairs this list with the
    // clip's targets by index. The empty entry is skipped there, and the warning appears once per
    // binding, not every frame.
    l.targets.emplace_back(found ? found->GetStagebit() : nullptr);
    if (!found)
      Debug::LogWarning(Describe() + ": clip '" + st.clip->Name() + "' of state '" + st.name + "' addresses '" + t.path +
                        "', which is not below it.");
  }
}

void Animator::ApplyPose(Layer& l, const AnimatorState& st) {
  if (!st.clip) return;
  if (!l.bound) Bind(l, st);
  const AnimationClip& clip = *st.clip;
  const auto& curves = clip.Curves();
  const float t = LocalTime(st, l.time);
  const auto& targets = clip.Targets();
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Stagebit* s = l.targets[i].Get();
    if (!s) continue;
    const AnimTarget& g = targets[i];
    Transform* tr = s->GetTransform();
    // A channel without a curve gets its current value back, so a clip that drives only position.x
    // leaves y and z as they were.
    auto sample = [&](AnimChannel ch, float current) {
      int c = g.channels[int(ch)];
      return c < 0 ? current : curves[c].Sample(t);
    };
    if (g.hasPosition) {
      Vector3 p = tr->LocalPosition();
      tr->LocalPosition({sample(AnimChannel::PositionX, p.x), sample(AnimChannel::PositionY, p.y),
                         sample(AnimChannel::PositionZ, p.z)});
    }
    if (g.hasScale) {
      Vector3 sc = tr->LocalScale();
      tr->LocalScale({sample(AnimChannel::ScaleX, sc.x), sample(AnimChannel::ScaleY, sc.y), sample(AnimChannel::ScaleZ, sc.z)});
    }
    if (int c = g.channels[int(AnimChannel::RotationZ)]; c >= 0) {
      Vector3 e = tr->LocalEulerAngles();
      e.z = curves[c].Sample(t);
      tr->LocalEulerAngles(e);
    }
    if (g.hasColor || g.sprite >= 0 || !g.floats.empty()) {
      // By index: a component may add others while it takes a value.
      for (std::size_t k = 0; k < s->Components().size(); ++k) {
        Component* comp = s->Components()[k];
        if (g.hasColor)
          if (auto* ac = dynamic_cast<IAnimatableColor*>(comp)) {
            Color col = ac->AnimatedColor();
            ac->SetAnimatedColor({sample(AnimChannel::ColorR, col.r), sample(AnimChannel::ColorG, col.g),
                                  sample(AnimChannel::ColorB, col.b), sample(AnimChannel::ColorA, col.a)});
          }
        if (g.sprite >= 0)
          if (auto* as = dynamic_cast<IAnimatableSprite*>(comp)) as->SetAnimatedSprite(curves[g.sprite].SampleSprite(t));
        if (!g.floats.empty())
          if (auto* af = dynamic_cast<IAnimatableFloat*>(comp))
            for (int f : g.floats) {
              const AnimCurve& c = curves[f];
              // A curve that names a component class reaches only that class; without one it is
              // offered to each component that takes floats. The result of the call is not used,
              // so a component without the property is simply passed over.
              if (!c.component.empty() && comp->ClassName() != c.component) continue;
              af->SetAnimatedFloat(c.property, c.Sample(t));
            }
      }
    }
    // Written after the other properties, so the object already has its new pose when the flag
    // changes.
    if (g.active >= 0) s->SetActive(curves[g.active].Sample(t) >= 0.5f);
  }
}

// Queues the events between from and to. The start is left out unless inclusive is set, and the
// end is counted, so steps 0.9 to 1.1 and 1.1 to 1.3 fire an event at 1.1 once, in the first.
void Animator::CollectEvents(int layerIndex, const AnimatorState& st, double from, double to, bool inclusive,
                             std::vector<PendingEvent>& out) const {
  if (!st.clip || st.clip->Events().empty()) return;
  const auto& events = st.clip->Events();
  const std::uint64_t gen = layers_[layerIndex].generation;
  auto passed = [&](double at) { return (inclusive ? at >= from : at > from) && at <= to; };
  const double length = st.Length();
  // A looping state without length also takes this path, because the loop below divides by the
  // length.
  if (!st.loop || length <= 0) {
    if (from > length) return;
    for (const AnimEvent& e : events)
      if (passed(e.time)) out.push_back({layerIndex, gen, &e});
    return;
  }
  if (to - from > length * kMaxLoopsPerUpdate) {
    // With a length of 0.01 s, a step of 20 s spans 2000 loops and is cut to its last 10 s. The
    // start instant is then no longer in the range, so it must not count as passed.
    from = to - length * kMaxLoopsPerUpdate;
    inclusive = false;
  }
  // The instant on a wrap belongs to the loop it begins, and to the one it ends when an event
  // sits at the very end: both fire, end first.
  for (double k = std::floor(from / length), last = std::floor(to / length); k <= last; ++k)
    for (const AnimEvent& e : events) {
      // With length 1 and a step from 0.9 to 1.2, k runs over 0 and 1: an event at time 1 fires at
      // 0 + 1, then an event at time 0 fires at 1 + 0.
      double at = k * length + e.time;
      if (passed(at)) out.push_back({layerIndex, gen, &e});
    }
}

void Animator::Update(float deltaTime) {
  EnsureBuilt();
  if (!controller_) return;
  // The negated test also catches NaN. Such a step becomes 0, so the poses are still written but
  // no playhead moves.
  if (!(deltaTime > 0) || std::isinf(deltaTime)) deltaTime = 0;
  auto keep = controller_;  // events may swap the controller; its clips must outlive this call
  std::vector<PendingEvent> events;
  for (int i = 0; i < int(layers_.size()); ++i) {
    Layer& l = layers_[i];
    const AnimatorState* st = StateOf(l, i);
    if (!st) continue;
    const double step = double(deltaTime) * st->speed * speed_;
    // Playheads never run backwards: a zero or negative speed holds the pose. startPending also
    // stays set, so the start instant is still passed by the first positive step.
    if (!(step > 0)) continue;  // also a NaN speed
    // Must come before the playhead moves and startPending is cleared, since both describe the
    // start of the range.
    CollectEvents(i, *st, l.time, l.time + step, l.startPending, events);
    l.time += step;
    l.startPending = false;
  }
  // A separate pass in layer order, so later layers overwrite earlier ones and handlers find the
  // finished pose of the whole animator.
  for (int i = 0; i < int(layers_.size()); ++i)
    if (const AnimatorState* st = StateOf(layers_[i], i)) ApplyPose(layers_[i], *st);
  if (events.empty()) return;
  // A handler may destroy this animator, so the loop tests the Ref before it touches a member
  // again.
  Ref<Animator> self(this);
  // The queue runs layer by layer and by time only within a layer: an early event of layer 1 is
  // still called after the later ones of layer 0.
  for (const PendingEvent& p : events) {
    if (!self) return;
    // A handler that played another state, or moved the playhead, ends the old pass.
    if (p.layer >= int(layers_.size()) || layers_[p.layer].generation != p.generation) continue;
    // An object on its way out takes no more calls, even before the end of the frame.
    Stagebit* s = GetStagebit();
    if (!s || !s->ActiveInHierarchy() || IsDestroyRequested() || s->IsDestroyRequested()) return;
    s->SendMessage(p.event->function, p.event->arg);
  }
}

void Animator::Awake() { EnsureBuilt(); }

void Animator::Update() { Update(Time::DeltaTime()); }

void Animator::Fields(FieldVisitor& v) {
  v("controller", controllerRef_);
  v("speed", speed_);
  // Reading only swaps the controller and marks the layers as stale; they are built again at the
  // next Awake, Play or Update, or when the state info is asked for.
  if (v.Reading()) {
    controller_ = controllerRef_.Shared();
    built_ = false;
  }
}

}  // namespace Vanto
