// The animator component: plays the states of a controller on the scene object it sits on and
// its descendants. Each layer has one current state and a playhead; an update moves the
// playheads on by the time step, writes the pose of every layer (later layers win), then calls
// the clip events the playheads passed, each once per pass, also across loop wrap-arounds.
// The component advances itself every frame by the scaled delta time while enabled; a
// disabled animator keeps its last pose until it is enabled or updated explicitly.
//
// Playheads run in state time; the normalised time is state time / clip length and keeps
// growing past 1 (2.5 is the middle of the third loop; a clip that does not loop holds its
// last pose). A playhead that was just placed counts its starting instant as passed by its
// first positive step, so an event at the start time fires; an update by 0 writes the pose and
// fires nothing.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace Vanto {

class Animator : public Component {
public:
  struct StateInfo {
    std::string name;  // empty when the layer has no state
    std::string clip;  // the clip's name ("Title" for "Anim/Title"); empty for an empty state
    float normalizedTime = 0;
    float length = 0;  // seconds of the clip
    float speed = 1;   // the state's speed
    bool loop = false;
  };

  // The value that means "no explicit start time" in the float form of Play.
  static constexpr float kNoStartTime = -std::numeric_limits<float>::infinity();

  Animator();

  const std::shared_ptr<AnimatorController>& Controller() const { return controller_; }
  // Replaces the controller; every layer starts over in its default state.
  void Controller(std::shared_ptr<AnimatorController> controller);
  // A multiplier of every state's speed.
  float Speed() const { return speed_; }
  void Speed(float speed) { speed_ = speed; }

  // Plays the named state. Layer -1 is the first layer that has a state of that name. With a
  // start time the playhead goes there (normalised); without one a state that is already
  // current keeps playing and another one starts at 0. The pose shows at the next update.
  // Returns false, with a logged error, for an unknown state or layer.
  bool Play(std::string_view state, int layer = -1, std::optional<float> normalizedTime = std::nullopt);
  // The same, with kNoStartTime (negative infinity) for "no explicit start".
  bool Play(std::string_view state, int layer, float normalizedTime);

  // Moves the playheads on by deltaTime seconds (times the speeds), writes the pose and calls
  // the passed events. Works whether or not the component is enabled.
  void Update(float deltaTime);

  int LayerCount() const { return int(layers_.size()); }
  // Throws IndexError for a layer that does not exist.
  StateInfo GetCurrentStateInfo(int layer) const;
  bool HasState(std::string_view state, int layer = -1) const;

  // Looks the addressed objects up again (after the hierarchy below the animator changed).
  void Rebind();

  void Awake() override;
  void Update() override;
  void Fields(FieldVisitor& v) override;

private:
  struct Layer {
    int state = -1;  // index into the controller layer's states
    double time = 0;       // state time, seconds
    bool startPending = false;  // the first positive step also passes the start instant
    std::uint64_t generation = 0;  // grows with every change of state or playhead jump
    std::vector<Ref<Stagebit>> targets;  // per AnimTarget of the state's clip
    bool bound = false;
  };
  struct PendingEvent {
    int layer;
    std::uint64_t generation;
    const AnimEvent* event;
  };

  const AnimatorState* StateOf(const Layer& l, int layerIndex) const;
  void Build();
  void Start(int layerIndex, int state, double time);
  void Bind(Layer& l, const AnimatorState& st);
  void ApplyPose(Layer& l, const AnimatorState& st);
  void CollectEvents(int layerIndex, const AnimatorState& st, double from, double to, bool inclusive,
                     std::vector<PendingEvent>& out) const;
  void EnsureBuilt() const;
  std::string Describe() const;

  std::shared_ptr<AnimatorController> controller_;
  AssetRef<AnimatorController> controllerRef_;  // the content field; empty when set in code
  float speed_ = 1;
  std::vector<Layer> layers_;
  bool built_ = false;
  std::uint64_t generations_ = 0;
};

}  // namespace Vanto
