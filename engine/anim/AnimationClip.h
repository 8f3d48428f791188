// Animation clips: a length, a loop flag, keyframed curves and timed events, read from content
// files "<path>.anim.json" (format in docs/animation.md). Curves address an object below the
// animator by relative path ("" is the animator's own object, "Body/Arm" a descendant) and
// drive one property of it: local position x/y/z, local scale x/y/z (or all three), local z
// rotation, colour channels and alpha, the sprite, the active flag, or a named float of a
// component. Events call a message on the animator's object with an optional argument.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Boxed.h"
#include "engine/core/Resources.h"

namespace Vanto {

enum class AnimChannel : std::uint8_t {
  PositionX,
  PositionY,
  PositionZ,
  ScaleX,
  ScaleY,
  ScaleZ,
  RotationZ,
  ColorR,
  ColorG,
  ColorB,
  ColorA,
  Count
};
inline constexpr int kAnimChannelCount = int(AnimChannel::Count);

struct AnimKey {
  float time = 0;
  float value = 0;
};

struct SpriteKey {
  float time = 0;
  std::string sprite;
};

// One keyframed curve. Float curves interpolate linearly unless stepped; sprite and active
// curves always step (the value of the last key at or before the time).
struct AnimCurve {
  enum class Kind : std::uint8_t { Channel, Sprite, Active, Float };
  Kind kind = Kind::Channel;
  AnimChannel channel = AnimChannel::PositionX;
  std::string path;
  std::string component;  // Float: the class that owns the property; empty for any
  std::string property;   // Float: the property name; Channel: "scale" when it drives all three scales
  bool step = false;
  std::vector<AnimKey> keys;          // Channel, Active (0 or 1), Float
  std::vector<SpriteKey> spriteKeys;  // Sprite

  float Sample(float time) const;
  const std::string& SampleSprite(float time) const;
};

struct AnimEvent {
  float time = 0;
  std::string function;  // the message called on the animator's object
  Boxed arg;             // none, a string, an int or a float
};

// The curves of one addressed object, gathered so a pose writes each property once.
struct AnimTarget {
  std::string path;
  std::array<int, kAnimChannelCount> channels;  // curve index per channel, -1 for none
  int sprite = -1;
  int active = -1;
  std::vector<int> floats;
  bool hasPosition = false, hasScale = false, hasColor = false;
  AnimTarget() { channels.fill(-1); }
};

class AnimationClip : public Asset {
public:
  float Length() const { return length_; }
  bool Loop() const { return loop_; }
  const std::vector<AnimCurve>& Curves() const { return curves_; }
  const std::vector<AnimTarget>& Targets() const { return targets_; }
  // In time order; events at the same time keep their file order.
  const std::vector<AnimEvent>& Events() const { return events_; }

  // Reads a clip; file names the source in messages. Throws ParseError for text that is not
  // JSON and FormatError for a clip of the wrong shape.
  static std::shared_ptr<AnimationClip> Parse(const nlohmann::json& j, const std::string& file);
  static std::shared_ptr<AnimationClip> FromText(std::string_view text, const std::string& file);

private:
  float length_ = 0;
  bool loop_ = false;
  std::vector<AnimCurve> curves_;
  std::vector<AnimTarget> targets_;
  std::vector<AnimEvent> events_;
};

}  // namespace Vanto
