// A UI text: a string drawn in a font at a size and colour, aligned in the rectangle and
// wrapped at its width. Glyphs the font lacks (Chinese, Japanese, Korean) are drawn from the
// fallback font, so one text may mix scripts.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace Vanto {

class Font;

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
template <>
struct EnumNames<HorizontalWrapMode> {
  static inline const std::vector<std::pair<std::string, HorizontalWrapMode>> values{{"Wrap", HorizontalWrapMode::Wrap},
                                                                                      {"Overflow", HorizontalWrapMode::Overflow}};
};
template <>
struct EnumNames<VerticalWrapMode> {
  static inline const std::vector<std::pair<std::string, VerticalWrapMode>> values{{"Truncate", VerticalWrapMode::Truncate},
                                                                                    {"Overflow", VerticalWrapMode::Overflow}};
};

class Text : public Graphic {
public:
  const std::string& GetText() const { return m_Text; }
  void SetText(std::string t);
  const std::string& Font() const { return m_Font; }
  void Font(std::string path);
  int FontSize() const { return m_FontSize; }
  void FontSize(int size);
  TextAnchor Alignment() const { return m_Alignment; }
  void Alignment(TextAnchor a);
  HorizontalWrapMode HorizontalOverflow() const { return m_HorizontalOverflow; }
  void HorizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode VerticalOverflow() const { return m_VerticalOverflow; }
  void VerticalOverflow(VerticalWrapMode m);
  float LineSpacing() const { return m_LineSpacing; }
  void LineSpacing(float s);

  // The style the text is drawn in at a number of screen pixels per UI unit.
  TextStyle StyleAt(float pixelsPerUnit) const;
  // Drawn by the renderer's text facility in the screen box of its rectangle (mesh modifiers
  // may move the box; the glyphs are not mirrored or rotated). A text under a mask is drawn
  // only while its box lies wholly inside the mask.
  void DrawGraphic(RenderSystem& rs, const UIDrawContext& ctx) override;

  void Fields(FieldVisitor& v) override;

  std::string m_Text;
  std::string m_Font;  // content path; empty: the default UI font
  int m_FontSize = 14;
  TextAnchor m_Alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode m_HorizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode m_VerticalOverflow = VerticalWrapMode::Truncate;
  float m_LineSpacing = 1;

private:
  void LoadFont();
  std::shared_ptr<Vanto::Font> font_;
};

}  // namespace Vanto
