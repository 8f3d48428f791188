// Fonts and world-space text. A font resource is a TrueType or OpenType file of the content
// ("Fonts/Title" -> Fonts/Title.ttf or .otf); without one, texts use the system fonts, with a
// fallback per character so that Latin, Chinese, Japanese and Korean mix in one text. The
// TextRenderer draws a text in the world, sorted with the sprites.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Resources.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteRenderer.h"

namespace Vanto {

class Font : public Asset {
public:
  explicit Font(std::vector<std::uint8_t> bytes) : id_(NextRenderResourceId()), bytes_(std::move(bytes)) {}
  std::uint64_t Id() const { return id_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
  std::uint64_t id_;
  std::vector<std::uint8_t> bytes_;
};

template <>
struct EnumNames<TextAnchor> {
  static inline const std::vector<std::pair<std::string, TextAnchor>> values{
      {"UpperLeft", TextAnchor::UpperLeft},   {"UpperCenter", TextAnchor::UpperCenter}, {"UpperRight", TextAnchor::UpperRight},
      {"MiddleLeft", TextAnchor::MiddleLeft}, {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
      {"LowerLeft", TextAnchor::LowerLeft},   {"LowerCenter", TextAnchor::LowerCenter}, {"LowerRight", TextAnchor::LowerRight}};
};

// A text in the world: a box of m_Size world units centred on the object, the font size in
// pixels at 100 pixels per unit (so it scales with the camera like a sprite).
class TextRenderer : public Renderer {
public:
  const std::string& text() const { return m_Text; }
  void text(std::string t) { m_Text = std::move(t); }

  Bounds GetBounds() const override;
  void Draw(RenderSystem& rs, const Camera& cam, Color tint) override;
  void Fields(FieldVisitor& v) override;

  std::string m_Text;
  AssetRef<Font> m_Font;
  int m_FontSize = 32;
  Color m_Color = Color::Black();
  TextAnchor m_Alignment = TextAnchor::MiddleCenter;
  bool m_Wrap = true;
  Vector2 m_Size{4, 1};
};

}  // namespace Vanto
