/*
 * Computes positions and sizes for the children of a row or a grid and writes them through Place.
 * Changes call SetDirty, which queues the group with the current UISystem; the Layout step of its
 * rebuild then runs Arrange. Arrange measures first, because alignment needs the size of the whole
 * block, and places the children second. Offsets are counted rightwards and downwards from the
 * group's top-left corner until Place converts them to anchored positions.
 */
#include "engine/ui/LayoutGroup.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/RectTransform.h"

namespace Vanto {

static RegisterComponent<HorizontalLayoutGroup> registerHorizontal("HorizontalLayoutGroup");
static RegisterComponent<GridLayoutGroup> registerGrid("GridLayoutGroup");

void LayoutGroup::SetDirty() {
  UISystem* s = UISystem::Current();
  // Without a current UISystem, or while inactive, the request is dropped; OnEnable asks again
  // later.
  if (s && IsActiveAndEnabled()) s->QueueLayout(this);
}

// The children stay where they were last placed; only a group on the parent is asked to run again.
void LayoutGroup::OnDisable() { ParentDirty(); }

void LayoutGroup::ParentDirty() const {
  Transform* p = GetTransform() ? GetTransform()->Parent() : nullptr;
  if (!p) return;
  if (auto* g = p->GetStagebit()->GetComponent<LayoutGroup>()) g->SetDirty();
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  Transform* t = GetTransform();
  for (int i = 0; i < t->ChildCount(); ++i) {
    auto* rt = dynamic_cast<RectTransform*>(t->GetChild(i));
    if (rt && rt->GetStagebit()->ActiveSelf()) out.push_back(rt);
  }
  return out;
}

void LayoutGroup::Place(RectTransform* child, float x, float y, Vector2 size) {
  Vector2 pivot = child->Pivot();
  // Turns a top-left corner measured downwards into a pivot position measured upwards. With x 10,
  // y 20, size 100 by 50 and a centred pivot, the anchored position is (60, -45).
  Vector2 anchored{x + size.x * pivot.x, -y - size.y * (1 - pivot.y)};
  // The last argument keeps the resized child from notifying this group, which would queue it
  // again because of its own work.
  child->SetLayout({0, 1}, {0, 1}, pivot, anchored, size, false);
}

void LayoutGroup::Fields(FieldVisitor& v) {
  v("m_Padding", m_Padding);
  v("m_ChildAlignment", m_ChildAlignment);
}

Vector2 HorizontalLayoutGroup::PreferredSize() const {
  auto kids = LayoutChildren();
  float w = m_Padding.left + m_Padding.right, h = 0;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    // Uses the children's current sizes, with no gap before the first. Without children only the
    // padding is left.
    w += kids[i]->Size().x + (i ? m_Spacing : 0);
    h = std::max(h, kids[i]->Size().y);
  }
  return {w, h + m_Padding.top + m_Padding.bottom};
}

void HorizontalLayoutGroup::Arrange() {
  RectTransform* rt = GetRectTransform();
  if (!rt) return;
  auto kids = LayoutChildren();
  if (kids.empty()) return;
  Vanto::Rect r = rt->GetRect();
  float innerW = r.width - m_Padding.left - m_Padding.right;
  float innerH = r.height - m_Padding.top - m_Padding.bottom;
  float n = float(kids.size());
  // Three children in an inner width of 320 with spacing 10 get (320 - 20) / 3 = 100 each. They
  // then fill the row, so horizontal alignment has nothing to share out.
  float equalW = (innerW - m_Spacing * (n - 1)) / n;
  std::vector<Vector2> sizes;
  float total = 0;
  for (RectTransform* k : kids) {
    Vector2 s{m_ChildControlWidth ? equalW : k->Size().x, m_ChildControlHeight ? innerH : k->Size().y};
    sizes.push_back(s);
    total += s.x;
  }
  total += m_Spacing * (n - 1);
  Vector2 f = AnchorFraction(m_ChildAlignment);
  // The leftover is negative when the row is too wide; a fraction of 0.5 then lets it stick out
  // equally on both sides.
  float x = m_Padding.left + (innerW - total) * f.x;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    // The fraction counts upwards but y counts downwards, hence 1 - f.y: a fraction of 1 puts the
    // child at the top padding.
    float y = m_Padding.top + (innerH - sizes[i].y) * (1 - f.y);
    Place(kids[i], x, y, sizes[i]);
    x += sizes[i].x + m_Spacing;
  }
}

void HorizontalLayoutGroup::Fields(FieldVisitor& v) {
  LayoutGroup::Fields(v);
  v("m_Spacing", m_Spacing);
  v("m_ChildControlWidth", m_ChildControlWidth);
  v("m_ChildControlHeight", m_ChildControlHeight);
}

void GridLayoutGroup::GridShape(int n, int& columns, int& rows) const {
  columns = rows = 1;
  if (n <= 0) return;
  Vanto::Rect r = GetRectTransform() ? GetRectTransform()->GetRect() : Vanto::Rect{};
  // Adding one gap to the inner size makes up for the last cell having none after it: 320 with
  // cells of 100 and gaps of 10 gives 330 / 110 = 3, where 320 / 110 would give 2. The small
  // constant absorbs float rounding, and at least one cell is returned.
  auto fit = [](float inner, float cell, float gap) { return std::max(1, int(std::floor((inner + gap + 0.001f) / (cell + gap)))); };
  int count = std::max(1, m_ConstraintCount);
  switch (m_Constraint) {
    case GridConstraint::FixedColumnCount:
      columns = count;
      // Rounds up, so 7 children in 3 columns take 3 rows.
      rows = (n + columns - 1) / columns;
      return;
    case GridConstraint::FixedRowCount:
      rows = count;
      columns = (n + rows - 1) / rows;
      return;
    case GridConstraint::Flexible:
      if (m_StartAxis == GridAxis::Horizontal) {
        columns = std::min(n, fit(r.width - m_Padding.left - m_Padding.right, m_CellSize.x, m_Spacing.x));
        rows = (n + columns - 1) / columns;
      } else {
        rows = std::min(n, fit(r.height - m_Padding.top - m_Padding.bottom, m_CellSize.y, m_Spacing.y));
        columns = (n + rows - 1) / rows;
      }
      return;
  }
}

Vector2 GridLayoutGroup::PreferredSize() const {
  int cols = 1, rows = 1;
  // GridShape answers one by one for no children, so an empty grid still measures one cell plus
  // padding.
  GridShape(int(LayoutChildren().size()), cols, rows);
  return {m_Padding.left + m_Padding.right + cols * m_CellSize.x + (cols - 1) * m_Spacing.x,
          m_Padding.top + m_Padding.bottom + rows * m_CellSize.y + (rows - 1) * m_Spacing.y};
}

void GridLayoutGroup::Arrange() {
  RectTransform* rt = GetRectTransform();
  if (!rt) return;
  auto kids = LayoutChildren();
  int n = int(kids.size());
  if (n == 0) return;
  int cols = 1, rows = 1;
  GridShape(n, cols, rows);
  // The grid used by the children, not the constraint: three children in four columns align
  // as a block of three.
  int usedCols = m_StartAxis == GridAxis::Horizontal ? std::min(cols, n) : cols;
  int usedRows = m_StartAxis == GridAxis::Vertical ? std::min(rows, n) : rows;
  Vanto::Rect r = rt->GetRect();
  float innerW = r.width - m_Padding.left - m_Padding.right;
  float innerH = r.height - m_Padding.top - m_Padding.bottom;
  float blockW = usedCols * m_CellSize.x + (usedCols - 1) * m_Spacing.x;
  float blockH = usedRows * m_CellSize.y + (usedRows - 1) * m_Spacing.y;
  Vector2 f = AnchorFraction(m_ChildAlignment);
  float x0 = m_Padding.left + (innerW - blockW) * f.x;
  float y0 = m_Padding.top + (innerH - blockH) * (1 - f.y);
  bool flipX = m_StartCorner == GridCorner::UpperRight || m_StartCorner == GridCorner::LowerRight;
  bool flipY = m_StartCorner == GridCorner::LowerLeft || m_StartCorner == GridCorner::LowerRight;
  for (int i = 0; i < n; ++i) {
    // The start axis is filled first. With 3 columns, child 4 lands in column 1 of row 1; filling
    // vertically with 2 rows, it lands in column 2 of row 0.
    int cx = m_StartAxis == GridAxis::Horizontal ? i % cols : i / rows;
    int cy = m_StartAxis == GridAxis::Horizontal ? i / cols : i % rows;
    // Mirrors inside the used cells, not the full constraint, so the children stay within the
    // aligned block: of 3 used columns, 0 becomes 2.
    if (flipX) cx = usedCols - 1 - cx;
    if (flipY) cy = usedRows - 1 - cy;
    Place(kids[std::size_t(i)], x0 + float(cx) * (m_CellSize.x + m_Spacing.x), y0 + float(cy) * (m_CellSize.y + m_Spacing.y),
          m_CellSize);
  }
}

void GridLayoutGroup::Fields(FieldVisitor& v) {
  LayoutGroup::Fields(v);
  v("m_CellSize", m_CellSize);
  v("m_Spacing", m_Spacing);
  v("m_StartCorner", m_StartCorner);
  v("m_StartAxis", m_StartAxis);
  v("m_Constraint", m_Constraint);
  v("m_ConstraintCount", m_ConstraintCount);
}

}  // namespace Vanto
