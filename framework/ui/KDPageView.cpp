/*
 * Turns drags and page requests into movement of the scroll content toward one target, m_end.
 * While m_drag is set the base scroll view moves the content; after release LateUpdate eases it to
 * m_end and raises onScrollOver on arrival. A release picks a step and hands it to GotoPage, which
 * updates page, target and dots together. Init must run first to find the pages; by default
 * Rebuild calls it after layout.
 */
#include "framework/ui/KDPageView.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Input.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/KDPageIndicator.h"

namespace Kordo {

static Vanto::RegisterComponent<KDPageView> registerPageView("KDPageView");

namespace {
bool multiTouch() { return Vanto::Input::TouchCount() > 1; }
float along(Vanto::Vector2 v, bool horizontal) { return horizontal ? v.x : v.y; }
}  // namespace

void KDPageView::Fields(Vanto::FieldVisitor& v) {
  ScrollView::Fields(v);
  v("pageIndicator", pageIndicator);
  v("pageDamp", pageDamp);
  v("dragEnableOutSide", dragEnableOutSide);
  v("autoInit", autoInit);
}

KDPageView::Axis KDPageView::axis() const {
  if (Horizontal()) return Axis::Horizontal;
  if (Vertical()) return Axis::Vertical;
  return Axis::None;
}

bool KDPageView::hasRaycastGraphic() const {
  for (auto* g : GetStagebit()->GetComponents<Vanto::Graphic>())
    if (g->RaycastTarget()) return true;
  return false;
}

Vanto::Vector2 KDPageView::pagePosition(int page) const {
  Vanto::RectTransform* content = Content();
  auto* child = dynamic_cast<Vanto::RectTransform*>(content->GetChild(page));
  Vanto::Vector2 p = child ? child->AnchoredPosition() : Vanto::Vector2{};
  return {-p.x, -p.y};
}

KDPageView* KDPageView::Init(int page) {
  Vanto::RectTransform* content = Content();
  if (!content) return this;
  if (axis() == Axis::Horizontal) content->Pivot({0, 0.5f});
  else if (axis() == Axis::Vertical) content->Pivot({0.5f, 1});
  // This is the last page's index, not a count: three pages give 2, and empty content gives -1,
  // which makes HasNextPage false.
  m_totalPage = content->ChildCount() - 1;
  if (m_totalPage < 0) return this;  // no pages: nothing to show
  page = page < 0 ? 0 : (page > m_totalPage ? m_totalPage : page);
  m_currentPage = page;
  m_end = pagePosition(page);
  SetContentAnchoredPosition(m_end);
  if (KDPageIndicator* dots = pageIndicator.Get()) {
    dots->iPage(this);
    dots->Build(m_totalPage + 1);
    dots->ShowPage(page);
  }
  return this;
}

void KDPageView::GotoPage(int pageIndex, bool anim) {
  m_drag = false;
  if (pageIndex == m_currentPage) return;
  if (pageIndex < 0 || pageIndex > m_totalPage) return;  // a stray index must not read past the pages
  m_currentPage = pageIndex;
  m_end = pagePosition(pageIndex);
  _enableUpdate = true;
  onPageChange.Raise();
  if (KDPageIndicator* dots = pageIndicator.Get()) dots->ShowPage(m_currentPage);
  if (!anim) {
    // A jump leaves nothing to ease, so onScrollOver is not raised for it.
    _enableUpdate = false;
    SetContentAnchoredPosition(m_end);
  }
}

void KDPageView::NextPage() {
  if (HasNextPage()) GotoPage(m_currentPage + 1, true);
}

void KDPageView::PrevPage() {
  if (HasPrevPage()) GotoPage(m_currentPage - 1, true);
}

void KDPageView::OnInitializePotentialDrag(Vanto::PointerEventData& e) {
  ScrollView::OnInitializePotentialDrag(Vanto::ToUIPointer(e));
}

void KDPageView::OnBeginDrag(Vanto::PointerEventData& e) { OnBeginDrag(Vanto::ToUIPointer(e)); }
void KDPageView::OnDrag(Vanto::PointerEventData& e) { OnDrag(Vanto::ToUIPointer(e)); }
void KDPageView::OnEndDrag(Vanto::PointerEventData& e) { OnEndDrag(Vanto::ToUIPointer(e)); }
void KDPageView::OnPointerUp(Vanto::PointerEventData& e) { OnEndDrag(Vanto::ToUIPointer(e)); }

void KDPageView::OnBeginDrag(const Vanto::UIPointer& e) {
  if (multiTouch() || !hasRaycastGraphic() || !e.IsPrimary() || !Content()) return;
  m_drag = true;
  // Easing is armed here so that a release which turns no page still slides back to the unchanged
  // m_end.
  _enableUpdate = true;
  m_isIn = true;
  m_contentPos = Content()->AnchoredPosition();
  m_dragTime = Vanto::Time::RealtimeSinceStartup();
  ScrollView::OnBeginDrag(e);
}

void KDPageView::OnDrag(const Vanto::UIPointer& e) {
  if (multiTouch() || (!dragEnableOutSide && !m_isIn)) return;
  m_dragEventData = e;
  if (hasRaycastGraphic()) ScrollView::OnDrag(e);
}

void KDPageView::OnEndDrag(const Vanto::UIPointer& e) {
  // Pointer up and end drag both arrive here; the first clears m_drag, so the second cannot turn
  // another page.
  if (!hasRaycastGraphic() || !e.IsPrimary() || !m_drag) return;
  m_drag = false;
  ScrollView::OnEndDrag(e);
  const Axis ax = axis();
  if (ax == Axis::None) return;
  const bool h = ax == Axis::Horizontal;
  const float d = along(e.pressPosition, h) - along(e.position, h);
  const double elapsed = Vanto::Time::RealtimeSinceStartup() - m_dragTime;
  int step = 0;  // +1 next page, -1 previous
  // A flick covers more than 50 in under 0.2 seconds. Horizontally, pressing at 300 and releasing
  // at 200 gives d = 100 and m = -100, so step is 1; vertically the signs are reversed, and moving
  // toward larger y goes forward.
  if (std::fabs(d) > 50 && elapsed < 0.2) {
    const float m = -d;
    if (m >= 0.5f) step = h ? -1 : 1;
    else if (m <= -0.5f) step = h ? 1 : -1;
  } else {
    // Other drags are judged by how far the content moved: with a width of 600, half is 300, so a
    // shift of -350 steps to the next page while -250 falls back.
    const float c = along(Content()->AnchoredPosition() - m_contentPos, h);
    auto* self = GetRectTransform();
    const float half = self ? along(self->SizeDelta(), h) * 0.5f : 0;
    if (c > half) step = h ? -1 : 1;
    else if (c < -half) step = h ? 1 : -1;
  }
  if (step > 0 && m_currentPage < m_totalPage) GotoPage(m_currentPage + 1, true);
  else if (step < 0 && m_currentPage > 0) GotoPage(m_currentPage - 1, true);
}

void KDPageView::LateUpdate() {
  if (m_drag) {
    ScrollView::LateUpdate();
    return;
  }
  if (!_enableUpdate || axis() == Axis::None || !Content()) return;
  const bool h = axis() == Axis::Horizontal;
  const Vanto::Vector2 pos = Content()->AnchoredPosition();
  // With pageDamp at 0.2 a gap of 100 shrinks to 80, then 64; a gap of 1 or less snaps to m_end so
  // that the easing ends.
  if (std::fabs(along(pos, h) - along(m_end, h)) > 1) {
    SetContentAnchoredPosition(pos + (m_end - pos) * pageDamp);
  } else {
    SetContentAnchoredPosition(m_end);
    _enableUpdate = false;
    onScrollOver.Raise();
  }
}

void KDPageView::Rebuild(Vanto::LayoutStep step) {
  if (step != Vanto::LayoutStep::PostLayout) return;
  ScrollView::Rebuild(step);
  if (autoInit) {
    // Cleared before Init so that later layout passes do not return the pager to page 0.
    autoInit = false;
    Init(0);
  }
}

void KDPageView::OnApplicationFocus(bool focused) {
  if (focused) return;
  m_isIn = false;
  // The release may not arrive once focus is lost, so the last drag record ends the drag;
  // OnEndDrag ignores a leftover record when no drag is running.
  if (m_dragEventData) OnEndDrag(*m_dragEventData);
}

}  // namespace Kordo
