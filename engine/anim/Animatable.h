// What an animation can drive besides the transform and the active flag. Components that show
// something (sprite renderers, UI images, effects) implement the interfaces they support; an
// animation curve that addresses an object reaches every component of it that implements the
// matching interface. Values arrive once per animator evaluation, so implementations should
// make an unchanged value cheap.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace Vanto {

// Colour and alpha. Curves may drive single channels; the others are taken from
// AnimatedColor() so that, say, an alpha fade keeps the tint.
class IAnimatableColor {
public:
  virtual ~IAnimatableColor() = default;
  virtual Color AnimatedColor() const = 0;
  virtual void SetAnimatedColor(Color color) = 0;
};

// Sprite swaps: the sprite is named by its resource path (or atlas sprite name), as content
// names sprites; the component looks it up.
class IAnimatableSprite {
public:
  virtual ~IAnimatableSprite() = default;
  virtual void SetAnimatedSprite(const std::string& sprite) = 0;
};

// Named float properties of a component (effect strengths, a colour channel of a field).
// Returns false when the component has no property of that name.
class IAnimatableFloat {
public:
  virtual ~IAnimatableFloat() = default;
  virtual bool SetAnimatedFloat(std::string_view property, float value) = 0;
};

}  // namespace Vanto
