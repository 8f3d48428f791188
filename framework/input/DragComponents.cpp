/*
 * Connects pointer events to the drag manager and supplies the default behaviour of entries and
 * targets. A source finds the IDrag on its own object at start and later asks it for the drag
 * data, which goes to the manager. The list variant first forwards pointer events to the scroll
 * view, and gives the press up once the pull is long enough. Entries and targets are called back
 * by the manager while the drag moves and when it ends.
 */
#include "framework/input/DragComponents.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

namespace Kordo {

namespace {
Vanto::RegisterComponent<DragComponent> registerDragComponent("DragComponent");
Vanto::RegisterComponent<ScrollRectDragComponent> registerScrollRectDragComponent("ScrollRectDragComponent");
Vanto::RegisterComponent<DragEntryComponent> registerDragEntryComponent("DragEntryComponent");
Vanto::RegisterComponent<UIDragEntry> registerUIDragEntry("UIDragEntry");
Vanto::RegisterComponent<DropComponent> registerDropComponent("DropComponent");
}  // namespace

// ---- sources ----

void DragComponent::findIDrag() {
  // Cleared first, so a repeated search that finds nothing leaves no old source behind. The first
  // component that implements IDrag wins.
  m_IDrag = nullptr;
  idragOwner_ = nullptr;
  if (!GetStagebit()) return;
  for (Vanto::Component* c : GetStagebit()->Components())
    if (auto* d = dynamic_cast<IDrag*>(c)) {
      m_IDrag = d;
      idragOwner_ = c;
      return;
    }
}

void DragComponent::Start() { findIDrag(); }

void DragComponent::startDrag() {
  if (!m_IDrag || !idragOwner_) return;  // no source beside it, or it is gone
  std::shared_ptr<DragDataInfo> info = m_IDrag->StartDrag();
  // A source may decline by returning null; the manager's current drag then stays as it is.
  if (info) DragManager::SP().StartDrag(std::move(info));
}

void ScrollRectDragComponent::Start() {
  findIDrag();
  // Looked up once. Without a scroll view above the item, pulls scroll nothing but can still start
  // a drag.
  m_ScrollRect = GetStagebit()->GetComponentInParent<Vanto::ScrollView>();
}

void ScrollRectDragComponent::OnBeginDrag(Vanto::PointerEventData& e) {
  // Set only when the drag begins, so OnDrag measures the total distance from there and not the
  // step since the last event.
  m_OffsetNum = e.position.y;
  if (Vanto::ScrollView* view = m_ScrollRect.Get()) view->OnBeginDrag(Vanto::ToUIPointer(e));
}

void ScrollRectDragComponent::OnDrag(Vanto::PointerEventData& e) {
  Vanto::ScrollView* view = m_ScrollRect.Get();
  // Either direction counts: from y 300 with a threshold of 55, both 355 and 245 take the item
  // out.
  if (std::fabs(m_OffsetNum - e.position.y) >= m_Threshold) {
    startDrag();
    // The press now belongs to the drag manager: neither this item nor the list hears of it
    // again. The list is told its drag ended, or it would stay held where the finger left it.
    e.pointerDrag = nullptr;
    if (view) {
      view->OnEndDrag(Vanto::ToUIPointer(e));
      view->StopMovement();
    }
    return;
  }
  if (view) view->OnDrag(Vanto::ToUIPointer(e));
}

void ScrollRectDragComponent::OnEndDrag(Vanto::PointerEventData& e) {
  if (Vanto::ScrollView* view = m_ScrollRect.Get()) view->OnEndDrag(Vanto::ToUIPointer(e));
}

void ScrollRectDragComponent::Fields(Vanto::FieldVisitor& v) { v("m_Threshold", m_Threshold); }

// ---- entries ----

void DragEntryComponent::MovePosition(Vanto::Camera* /*camera*/, Vanto::Vector3 /*position*/) {}
void DragEntryComponent::OnDrop(bool /*isDrop*/, DragDataInfo& /*info*/) {}
void DragEntryComponent::ForceDestroy() {}

void UIDragEntry::MovePosition(Vanto::Camera* /*camera*/, Vanto::Vector3 position) {
  Vanto::Transform* parent = GetTransform()->Parent();
  auto* rect = parent ? dynamic_cast<Vanto::RectTransform*>(parent) : nullptr;
  // If the parent is not a rectangle or the point cannot be mapped, the entry stays where it is.
  if (!rect || !rect->ScreenPointToLocal(position.XY(), m_Pos)) return;
  GetTransform()->LocalPosition({m_Pos.x, m_Pos.y, 0});
}

// ---- targets ----

bool DropComponent::DropJudge(DragDataInfo& /*info*/) { return true; }
// Together with the default DropJudge, a plain DropComponent accepts the drag and does nothing
// more, yet the entry is told that the drop succeeded.
void DropComponent::OnDrop(DragDataInfo& /*info*/) {}

}  // namespace Kordo
