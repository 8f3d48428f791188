/*
 * Decides where a dragged bag item may land and what becomes of it. A drop target accepts an item
 * by its object's name and hands the drop to its subscribers, and the drag data's IsDelete flag
 * records whether the item was used up. The drag entry reads that flag when it is told of the
 * drop, so the flag has to be set by then. Separately, trigger components on the dragged item
 * start animations when it overlaps named colliders.
 */
#include "game/bag/LWItemDrag.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/physics/Collider2D.h"
#include "framework/core/KDEventManager.h"
#include "game/bag/BagItemVo.h"
#include "game/launch/LWEvent.h"

namespace Game {

namespace {
Vanto::RegisterComponent<LWItemDropComponent> registerDrop("LWItemDropComponent");
Vanto::RegisterComponent<LWItemDragEntry> registerEntry("LWItemDragEntry");
Vanto::RegisterComponent<LWItemDragTriggerBase> registerTriggerBase("LWItemDragTriggerBase");
Vanto::RegisterComponent<LWItemDragTriggerAnimate> registerTriggerAnimate("LWItemDragTriggerAnimate");

bool Names(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

// A drag with data of another type, or with no record, is refused, so the target ignores drags
// that do not come from the bag.
bool LWItemDropComponent::DropJudge(Kordo::DragDataInfo& info) {
  const LWItemDragDataObject* data = info.DataAs<LWItemDragDataObject>();
  return data && data->Vo && Names(data->Vo->UseTarget, GetStagebit()->Name());
}

void LWItemDropComponent::OnDrop(Kordo::DragDataInfo& info) { OnDropHandle.Raise(info); }

void LWItemDropComponent::Fields(Vanto::FieldVisitor& v) { v("RaycasetValid", RaycasetValid); }

void LWItemDragEntry::OnDrop(bool isDrop, Kordo::DragDataInfo& info) {
  const LWItemDragDataObject* data = info.DataAs<LWItemDragDataObject>();
  // A failed drop, foreign data and an unset IsDelete all send the item back; only a consumed item
  // stays out of the bag.
  if (!isDrop || !data || !data->IsDelete) Kordo::KDEventManager::SP().ExecuteEvent(LWEvent::BagItemDropBack, {});
  Vanto::Object::Destroy(GetStagebit());
}

void LWItemDragEntry::ForceDestroy() { Vanto::Object::Destroy(GetStagebit()); }

bool LWItemDragTriggerBase::isTrigger(const Vanto::Collider2D* other) const {
  // Triggers is optional, and a record without it reacts to nothing, as does a component that has
  // not been given its record yet.
  if (!other || !m_BagItemVo || !m_BagItemVo->Triggers) return false;
  return Names(*m_BagItemVo->Triggers, other->GetStagebit()->Name());
}

void LWItemDragTriggerAnimate::Fields(Vanto::FieldVisitor& v) {
  v("EnterAnimateName", EnterAnimateName);
  v("ExitAnimateName", ExitAnimateName);
}

void LWItemDragTriggerAnimate::OnTriggerEnter2D(Vanto::Collider2D* other) {
  if (!isTrigger(other)) return;
  // With two matching colliders the count runs 1, 2, 1, 0: the enter state plays at the first step
  // and the exit state at the last.
  if (m_Count == 0) {
    play(EnterAnimateName);
    m_Count = 1;
  } else {
    ++m_Count;
  }
}

void LWItemDragTriggerAnimate::OnTriggerExit2D(Vanto::Collider2D* other) {
  // An exit without its enter (the item arrived before its record) must not push the count
  // below zero, or the next enter would not play.
  if (m_Count == 0 || !isTrigger(other)) return;
  if (m_Count-- == 1) play(ExitAnimateName);
}

void LWItemDragTriggerAnimate::play(const std::string& state) {
  // Looked up on first use and then kept. Without an animator nothing plays, but the overlaps are
  // still counted.
  if (!m_Animator) m_Animator = GetComponent<Vanto::Animator>();
  if (Vanto::Animator* animator = m_Animator.Get()) animator->Play(state);
}

}  // namespace Game
