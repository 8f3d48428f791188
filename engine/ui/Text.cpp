/*
 * Holds a string with its style and hands both to the renderer as one text draw. Setters mark the
 * graphic dirty so that its mesh is rebuilt. DrawGraphic takes only a screen box and a colour from
 * that mesh, while the style is worked out at draw time from the canvas scale.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Resources.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"

namespace Vanto {

static RegisterComponent<Text> registerText("Text");

void Text::SetText(std::string t) {
  // Setting the same string again, as per-frame code often does, costs no rebuild.
  if (t == m_Text) return;
  m_Text = std::move(t);
  SetVerticesDirty();
}
void Text::Font(std::string path) {
  m_Font = std::move(path);
  LoadFont();
  SetAllDirty();
}

void Text::LoadFont() {
  // A missing font is logged by the loader; the system fonts take its place.
  font_ = m_Font.empty() ? nullptr : Resources::Load<Vanto::Font>(m_Font);
}

TextStyle Text::StyleAt(float pixelsPerUnit) const {
  TextStyle s;
  s.font = font_;
  // Font size 14 at 1.5 pixels per unit gives 21; the floor of 1 keeps a tiny scale from rounding
  // to zero.
  s.size = std::max(1, int(std::lround(float(m_FontSize) * pixelsPerUnit)));
  s.alignment = m_Alignment;
  s.wrap = m_HorizontalOverflow == HorizontalWrapMode::Wrap;
  s.lineSpacing = m_LineSpacing;
  return s;
}

void Text::DrawGraphic(RenderSystem& rs, const UIDrawContext& ctx) {
  // Without triangles there would be no box to measure and no first vertex to take the colour
  // from.
  if (m_Text.empty() || Triangles().empty()) return;
  // Starts inside out, so the first vertex sets all four sides.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const UIVertex& v : Triangles()) {
    Vector2 p = ctx.map(v.position);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  Rect box{x0, y0, x1 - x0, y1 - y0};
  // Glyphs cannot be cut, so a text under a mask shows only while its box lies inside it
  // (half a pixel of slack for rounding).
  const Rect& k = ctx.clip;
  if (ctx.clipped && (box.x < k.x - 0.5f || box.xMax() > k.xMax() + 0.5f || box.y < k.y - 0.5f || box.yMax() > k.yMax() + 0.5f))
    return;
  // The whole text gets the first vertex's colour, so differing vertex colours do not show.
  rs.DrawText(m_Text, StyleAt(ctx.map.Scale()), box, Triangles().front().color);
}
void Text::FontSize(int size) {
  m_FontSize = size;
  SetVerticesDirty();
}
void Text::Alignment(TextAnchor a) {
  m_Alignment = a;
  SetVerticesDirty();
}
void Text::HorizontalOverflow(HorizontalWrapMode m) {
  m_HorizontalOverflow = m;
  SetVerticesDirty();
}
void Text::VerticalOverflow(VerticalWrapMode m) {
  m_VerticalOverflow = m;
  SetVerticesDirty();
}
void Text::LineSpacing(float s) {
  m_LineSpacing = s;
  SetVerticesDirty();
}

void Text::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("m_Text", m_Text);
  v("m_Font", m_Font);
  v("m_FontSize", m_FontSize);
  v("m_Alignment", m_Alignment);
  v("m_HorizontalOverflow", m_HorizontalOverflow);
  v("m_VerticalOverflow", m_VerticalOverflow);
  v("m_LineSpacing", m_LineSpacing);
  // font_ is not a field itself, so it is loaded from the path just read.
  if (v.Reading()) LoadFont();
}

}  // namespace Vanto
