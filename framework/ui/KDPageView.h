// A pager built on the scroll view: the children of the content are the pages. A drag moves
// the content freely; on release a quick flick or a drag past half a page turns the page,
// anything else falls back, and the content then eases to the page a fraction per frame.
#pragma once

#include <optional>

#include "engine/core/Event.h"
#include "engine/events/EventHandlers.h"
#include "engine/ui/ScrollView.h"
#include "framework/ui/IKDPage.h"

namespace Kordo {

class KDPageIndicator;

class KDPageView : public Vanto::ScrollView,
                   public IKDPage,
                   public Vanto::IInitializePotentialDragHandler,
                   public Vanto::IBeginDragHandler,
                   public Vanto::IDragHandler,
                   public Vanto::IEndDragHandler,
                   public Vanto::IPointerUpHandler,
                   public Vanto::IPointerExitHandler,
                   public Vanto::IScrollHandler {
public:
  KDPageView* Init(int page);
  void GotoPage(int pageIndex, bool anim);
  void ShowPage(int index) override { GotoPage(index, true); }
  void NextPage();
  void PrevPage();
  bool HasNextPage() const { return m_currentPage < m_totalPage; }
  bool HasPrevPage() const { return m_currentPage > 0; }
  int totalPage() const { return m_totalPage; }
  int currentPage() const { return m_currentPage; }
  bool isDragging() const { return m_drag; }
  bool isEasing() const { return _enableUpdate; }

  // Pointer operations in the widgets' record (the handlers below convert to it).
  void OnBeginDrag(const Vanto::UIPointer& e) override;
  void OnDrag(const Vanto::UIPointer& e) override;
  void OnEndDrag(const Vanto::UIPointer& e) override;
  void OnScroll(const Vanto::UIPointer&) override {}
  void OnPointerUp(const Vanto::UIPointer& e) { OnEndDrag(e); }
  void OnPointerExit() { m_isIn = false; }
  using Vanto::ScrollView::OnInitializePotentialDrag;

  void OnInitializePotentialDrag(Vanto::PointerEventData& e) override;
  void OnBeginDrag(Vanto::PointerEventData& e) override;
  void OnDrag(Vanto::PointerEventData& e) override;
  void OnEndDrag(Vanto::PointerEventData& e) override;
  void OnPointerUp(Vanto::PointerEventData& e) override;
  void OnPointerExit(Vanto::PointerEventData&) override { OnPointerExit(); }
  void OnScroll(Vanto::PointerEventData&) override {}

  void LateUpdate() override;
  void Rebuild(Vanto::LayoutStep step) override;
  void OnApplicationFocus(bool focused) override;
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<KDPageIndicator> pageIndicator;
  float pageDamp = 0.2f;
  bool dragEnableOutSide = true;
  bool autoInit = true;
  Vanto::Event<> onScrollOver;
  Vanto::Event<> onPageChange;

private:
  enum class Axis { None, Horizontal, Vertical };
  Axis axis() const;
  bool hasRaycastGraphic() const;
  Vanto::Vector2 pagePosition(int page) const;

  double m_dragTime = 0;
  bool m_drag = false;
  Vanto::Vector2 m_end{};
  int m_totalPage = 0;
  int m_currentPage = 0;
  bool _enableUpdate = false;
  Vanto::Vector2 m_contentPos{};
  std::optional<Vanto::UIPointer> m_dragEventData;
  bool m_isIn = false;
};

}  // namespace Kordo
