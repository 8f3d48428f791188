// The drag side of bag items: the payload of a bag drag, the drop target that level machines put
// on scene objects, the entry that follows the finger and the trigger components that let a
// dragged item react to named scene colliders.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "framework/input/DragComponents.h"
#include "framework/input/IKDRaycastFilter.h"

namespace Vanto {
class Animator;
class Collider2D;
}  // namespace Vanto

namespace Game {

class BagItemVo;

// The Data of a bag drag.
struct LWItemDragDataObject {
  std::shared_ptr<BagItemVo> Vo;
  bool IsDelete = false;  // set by the drop target when the drop consumed the item
};

using LWItemDropHandler = Vanto::Event<Kordo::DragDataInfo&>;

// Accepts an item whose UseTarget names this object (exact, case-sensitive); hits on the object
// are filtered out while RaycasetValid is false, so a target of a state that was left is never
// found under the finger.
class LWItemDropComponent : public Kordo::DropComponent, public Kordo::IKDRaycastFilter {
public:
  void Subscribe(const LWItemDropHandler::Handler& h) { OnDropHandle.Subscribe(h); }
  void Unsubscribe(const LWItemDropHandler::Handler& h) { OnDropHandle.Unsubscribe(h); }

  bool DropJudge(Kordo::DragDataInfo& info) override;
  void OnDrop(Kordo::DragDataInfo& info) override;
  bool IsRaycastValid() override { return RaycasetValid; }
  void Fields(Vanto::FieldVisitor& v) override;

  bool RaycasetValid = true;
  LWItemDropHandler OnDropHandle;
};

// On the root of a drag template. Unless the drop consumed the item it goes back to the bag.
// The entry is never a raycast target itself (it lies under the finger, and its trigger
// collider would hide the object beneath from the drop).
class LWItemDragEntry : public Kordo::UIDragEntry, public Kordo::IKDRaycastFilter {
public:
  void OnDrop(bool isDrop, Kordo::DragDataInfo& info) override;
  void ForceDestroy() override;
  bool IsRaycastValid() override { return false; }
};

class LWItemDragTriggerBase : public Vanto::Component {
public:
  void SetBagItemVo(std::shared_ptr<BagItemVo> record) { m_BagItemVo = std::move(record); }
  void OnDestroy() override { m_BagItemVo = nullptr; }

  std::shared_ptr<BagItemVo> m_BagItemVo;

protected:
  // Whether the collider's object is named in the item's Triggers.
  bool isTrigger(const Vanto::Collider2D* other) const;
};

// Plays EnterAnimateName when the first matching collider starts to overlap and ExitAnimateName
// when the last one has left, however many overlap meanwhile.
class LWItemDragTriggerAnimate : public LWItemDragTriggerBase {
public:
  void OnTriggerEnter2D(Vanto::Collider2D* other) override;
  void OnTriggerExit2D(Vanto::Collider2D* other) override;
  void Fields(Vanto::FieldVisitor& v) override;

  std::string EnterAnimateName;
  std::string ExitAnimateName;
  Vanto::Ref<Vanto::Animator> m_Animator;
  int m_Count = 0;

private:
  void play(const std::string& state);
};

}  // namespace Game
