// Animator controllers: layers of named states, each playing a clip at a speed with a loop
// flag, read from content files "<path>.controller.json" (format in docs/animation.md). Each
// layer starts in its default state. The controller is shared content: animators keep their
// own playheads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Resources.h"

namespace Vanto {

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;  // null: an empty state (no pose, length 0)
  float speed = 1;
  bool loop = false;  // the clip's flag unless the state sets its own

  float Length() const { return clip ? clip->Length() : 0.0f; }
};

struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorState> states;
  int defaultState = -1;  // index into states; -1 when the layer has none

  // Index of the state of that name, or -1.
  int Find(std::string_view stateName) const;
};

class AnimatorController : public Asset {
public:
  using ClipLoader = std::function<std::shared_ptr<AnimationClip>(const std::string& path)>;

  const std::vector<AnimatorLayer>& Layers() const { return layers_; }

  // Reads a controller; clips are fetched through loadClip (Resources by default). A missing
  // or broken clip is a FormatError naming this file and the state.
  static std::shared_ptr<AnimatorController> Parse(const nlohmann::json& j, const std::string& file,
                                                   const ClipLoader& loadClip);
  static std::shared_ptr<AnimatorController> FromText(std::string_view text, const std::string& file,
                                                      const ClipLoader& loadClip);

private:
  std::vector<AnimatorLayer> layers_;
};

}  // namespace Vanto
