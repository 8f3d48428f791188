#include "engine/ui/Text.h"

#include "engine/core/ComponentRegistry.h"

namespace Vanto {

static RegisterComponent<Text> registerText("Text");

void Text::SetText(std::string t) {
  if (t == m_Text) return;
  m_Text = std::move(t);
  SetVerticesDirty();
}
void Text::Font(std::string path) {
  m_Font = std::move(path);
  SetAllDirty();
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
}

}  // namespace Vanto
