/*
 * Holds the one current drag and carries it from start to drop. Each scheduled loop moves the
 * entry while the button is held, and the end of the first touch looks for a target and reports
 * the outcome to the entry. Callbacks may replace m_DragDataInfo in the middle of a step, so code
 * that calls out keeps its own shared pointer. Nothing moves until Init has registered the loop.
 */
#include "framework/input/DragManager.h"

#include "engine/core/Input.h"
#include "engine/core/Stagebit.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDSchedule.h"
#include "framework/input/DragComponents.h"
#include "framework/input/KDInputModule.h"

namespace Kordo {

void DragManager::Init() {
  KDSchedule::SP().AddScheduleEntry(KDLoopHandler::From<&DragManager::_onLoop>(this), this,
                                    KDSchedule::DEFAULT_PRIORITY, false);
}

// Replaces a running drag without a call to its entry.
void DragManager::StartDrag(std::shared_ptr<DragDataInfo> info) { m_DragDataInfo = std::move(info); }

void DragManager::ForceDestroy() {
  if (!m_DragDataInfo) return;
  // Taken out before the callback, so a drag started inside ForceDestroy is kept.
  std::shared_ptr<DragDataInfo> drag = std::move(m_DragDataInfo);
  m_DragDataInfo = nullptr;
  if (DragEntryComponent* entry = drag->DragEntry.Get()) entry->ForceDestroy();
}

void DragManager::_onLoop(float /*dlt*/) {
  if (!m_DragDataInfo) return;
  if (Vanto::Input::TouchCount() > 0) {
    Vanto::Touch touch = Vanto::Input::GetTouch(0);
    if (touch.phase == Vanto::TouchPhase::Ended || touch.phase == Vanto::TouchPhase::Canceled) {
      std::shared_ptr<DragDataInfo> drag = m_DragDataInfo;
      // Has to run before the drag is cleared, because it reads m_DragDataInfo itself.
      FindDropGo(touch.fingerId);
      // A drop handler may have started the next drag; that one stays.
      if (m_DragDataInfo == drag) m_DragDataInfo = nullptr;
      return;
    }
  }
  if (Vanto::Input::GetMouseButton(0)) {
    DragEntryComponent* entry = m_DragDataInfo->DragEntry.Get();
    Vanto::Camera* camera = KDDirector::HasSP() ? KDDirector::SP().MainCamera() : nullptr;
    if (entry) entry->MovePosition(camera, Vanto::Input::MousePosition());
  }
}

void DragManager::FindDropGo(int fingerId) {
  // Held here: the callbacks below may replace or end the current drag.
  std::shared_ptr<DragDataInfo> drag = m_DragDataInfo;
  if (!drag) return;
  KDInputModule* module = KDInputModule::Current();
  Vanto::PointerEventData* record = module ? module->GetCurPointerData(fingerId) : nullptr;
  bool isDrop = false;
  if (record) {
    if (Vanto::Stagebit* hit = record->pointerCurrentRaycast.GetStagebit()) {
      DropComponent* target = hit->GetComponent<DropComponent>();
      // A refusal leaves isDrop false, so the entry cannot tell it from a drop on no target.
      if (target && target->DropJudge(*drag)) {
        target->OnDrop(*drag);
        isDrop = true;
      }
    }
  }
  // Looked up only after the target's callback, which may have destroyed the entry.
  if (DragEntryComponent* entry = drag->DragEntry.Get()) entry->OnDrop(isDrop, *drag);
}

}  // namespace Kordo
