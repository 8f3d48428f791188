// A UI image: a sprite (or an override sprite that takes its place while set) drawn over the
// rectangle in a colour, through its material. Content names it "Image"; the C++ name keeps
// clear of the renderer's pixel image. Without a sprite the rectangle is filled with the
// colour. A sliced image keeps its border (in sprite pixels, one UI unit each) unstretched
// and stretches the middle.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace Vanto {

class Sprite;

enum class ImageType { Simple, Sliced };
template <>
struct EnumNames<ImageType> {
  static inline const std::vector<std::pair<std::string, ImageType>> values{{"Simple", ImageType::Simple},
                                                                             {"Sliced", ImageType::Sliced}};
};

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

  ImageType Type() const { return m_Type; }
  void Type(ImageType t);
  // Left, bottom, right, top in sprite pixels.
  Vector4 Border() const { return m_Border; }
  void Border(Vector4 b);

  // Sizes the rectangle to the active sprite's pixels (one UI unit per pixel).
  void SetNativeSize();

  void Fields(FieldVisitor& v) override;

  std::string m_Sprite;  // content reference of the sprite ("Sprites/X" or "<atlas>#<name>")
  ImageType m_Type = ImageType::Simple;
  Vector4 m_Border{};

protected:
  void PopulateMesh(std::vector<UIVertex>& out) override;
  const Sprite* MainSprite() const override { return ActiveSprite().get(); }

private:
  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<Sprite> overrideSprite_;
};

}  // namespace Vanto
