/*
 * Loads font files as Font assets, and draws world-space text by turning its box and font size
 * into screen pixels through the camera.
 */
#include "engine/render/Font.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace Vanto {
namespace {

RegisterResourceLoader<Font> fontLoader({".ttf", ".otf"}, [](const ResourceFile& f) -> std::shared_ptr<Asset> {
  return std::make_shared<Font>(f.bytes);
});
RegisterComponent<TextRenderer> registerTextRenderer("TextRenderer");

}  // namespace

Bounds TextRenderer::GetBounds() const {
  Vector3 s = GetTransform()->LossyScale();
  // Absolute scale keeps the box's size positive on a mirrored object; rotation is not counted.
  return {GetTransform()->Position(), {m_Size.x * std::fabs(s.x), m_Size.y * std::fabs(s.y), 0}};
}

void TextRenderer::Draw(RenderSystem& rs, const Camera& cam, Color tint) {
  if (m_Text.empty()) return;
  Rect px = cam.PixelRect();
  // Pixels per world unit: a view 1080 pixels high at orthographic size 5 gives 108. A size of
  // zero or less gives 0, so nothing is drawn.
  float unit = cam.m_OrthographicSize > 0 ? px.height / (2 * cam.m_OrthographicSize) : 0;
  Bounds b = GetBounds();
  Vector3 c = cam.WorldToScreenPoint(b.center);
  float w = b.size.x * unit, h = b.size.y * unit;
  TextStyle style;
  style.font = m_Font.Shared();
  // Font size 32 at 108 pixels per unit and scale 1 is 34.56, rounded to 35.
  style.size = int(std::lround(float(m_FontSize) * unit / 100.0f * std::fabs(GetTransform()->LossyScale().y)));
  style.alignment = m_Alignment;
  style.wrap = m_Wrap;
  if (style.size <= 0 || w <= 0 || h <= 0) return;
  rs.DrawText(m_Text, style, {c.x - w / 2, c.y - h / 2, w, h}, m_Color * tint);
}

void TextRenderer::Fields(FieldVisitor& v) {
  v("m_Text", m_Text);
  v("m_Font", m_Font);
  v("m_FontSize", m_FontSize);
  v("m_Color", m_Color);
  v("m_Alignment", m_Alignment);
  v("m_Wrap", m_Wrap);
  v("m_Size", m_Size);
  Renderer::Fields(v);
}

}  // namespace Vanto
