// Layout groups place the active children of their rectangle: a horizontal group puts them in
// a row with spacing, a grid group in cells of one size. Children are driven from the top-left
// corner of the group (their anchors are set to it); padding is kept inside the rectangle and
// the block of children is aligned in what is left by the child alignment. A group lays out
// again in the next rebuild whenever its rectangle, its children or its settings change.
#pragma once

#include <vector>

#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITypes.h"

namespace Vanto {

class RectTransform;

class LayoutGroup : public UIBehaviour, public LayoutParticipant {
public:
  const Padding& GetPadding() const { return m_Padding; }
  void SetPadding(Padding p) {
    m_Padding = p;
    SetDirty();
  }
  TextAnchor ChildAlignment() const { return m_ChildAlignment; }
  void ChildAlignment(TextAnchor a) {
    m_ChildAlignment = a;
    SetDirty();
  }

  void SetDirty();
  // Lays the children out now.
  void LayoutNow() { Arrange(); }
  // The size the children and padding take (what a fitting parent would give the group).
  virtual Vector2 PreferredSize() const = 0;

  void Rebuild(LayoutStep step) override {
    if (step == LayoutStep::Layout) Arrange();
  }
  void OnEnable() override { SetDirty(); }
  void OnDisable() override;
  void OnRectChanged() override { SetDirty(); }
  void OnChildrenChanged() override { SetDirty(); }
  void Fields(FieldVisitor& v) override;

  Padding m_Padding;
  TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;

protected:
  virtual void Arrange() = 0;
  // Active children with a RectTransform, in sibling order.
  std::vector<RectTransform*> LayoutChildren() const;
  // Places a child with its top-left corner at (x, y) below the group's top-left corner.
  static void Place(RectTransform* child, float x, float y, Vector2 size);
  // The parent that lays this group out, if any, must run again: the group's size may follow.
  void ParentDirty() const;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
  float Spacing() const { return m_Spacing; }
  void Spacing(float s) {
    m_Spacing = s;
    SetDirty();
  }
  Vector2 PreferredSize() const override;
  void Fields(FieldVisitor& v) override;

  float m_Spacing = 0;
  bool m_ChildControlWidth = false;   // children get equal widths that fill the row
  bool m_ChildControlHeight = false;  // children get the row's height

protected:
  void Arrange() override;
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
template <>
struct EnumNames<GridCorner> {
  static inline const std::vector<std::pair<std::string, GridCorner>> values{{"UpperLeft", GridCorner::UpperLeft},
                                                                              {"UpperRight", GridCorner::UpperRight},
                                                                              {"LowerLeft", GridCorner::LowerLeft},
                                                                              {"LowerRight", GridCorner::LowerRight}};
};
template <>
struct EnumNames<GridAxis> {
  static inline const std::vector<std::pair<std::string, GridAxis>> values{{"Horizontal", GridAxis::Horizontal},
                                                                            {"Vertical", GridAxis::Vertical}};
};
template <>
struct EnumNames<GridConstraint> {
  static inline const std::vector<std::pair<std::string, GridConstraint>> values{
      {"Flexible", GridConstraint::Flexible},
      {"FixedColumnCount", GridConstraint::FixedColumnCount},
      {"FixedRowCount", GridConstraint::FixedRowCount}};
};

class GridLayoutGroup : public LayoutGroup {
public:
  Vector2 CellSize() const { return m_CellSize; }
  void CellSize(Vector2 s) {
    m_CellSize = s;
    SetDirty();
  }
  Vector2 Spacing() const { return m_Spacing; }
  void Spacing(Vector2 s) {
    m_Spacing = s;
    SetDirty();
  }
  // Columns and rows for n children in the current rectangle.
  void GridShape(int n, int& columns, int& rows) const;
  Vector2 PreferredSize() const override;
  void Fields(FieldVisitor& v) override;

  Vector2 m_CellSize{100, 100};
  Vector2 m_Spacing{};
  GridCorner m_StartCorner = GridCorner::UpperLeft;
  GridAxis m_StartAxis = GridAxis::Horizontal;
  GridConstraint m_Constraint = GridConstraint::Flexible;
  int m_ConstraintCount = 2;

protected:
  void Arrange() override;
};

}  // namespace Vanto
