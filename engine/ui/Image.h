// A UI image: a sprite (or an override sprite that takes its place while set) drawn over the
// rectangle in a colour. Content names it "Image"; the C++ name Image keeps clear of the
// renderer's pixel Image. Until it is wired to the renderer's sprites an image keeps the
// sprite by path.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace Vanto {

class Sprite;

class Image : public Graphic {
public:
  const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s);
  const std::shared_ptr<Sprite>& OverrideSprite() const { return overrideSprite_; }
  // Null lets the image's own sprite show again.
  void OverrideSprite(std::shared_ptr<Sprite> s);
  // The sprite drawn: the override while set, else the sprite.
  const std::shared_ptr<Sprite>& ActiveSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }
  const std::string& SpritePath() const { return m_Sprite; }

  // Sizes the rectangle to the active sprite's pixels (one UI unit per pixel).
  void SetNativeSize();

  void Fields(FieldVisitor& v) override;

  std::string m_Sprite;  // content path of the sprite

private:
  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<Sprite> overrideSprite_;
};

}  // namespace Vanto
