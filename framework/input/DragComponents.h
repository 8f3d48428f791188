// The script components of drag and drop: sources (DragComponent, and ScrollRectDragComponent
// for items of a scrolling list), entries that follow the finger (DragEntryComponent,
// UIDragEntry) and targets (DropComponent). The framework never destroys an entry itself: the
// entry's own OnDrop or ForceDestroy does.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/events/EventHandlers.h"
#include "framework/input/DragManager.h"

namespace Vanto {
class Camera;
class ScrollView;
}  // namespace Vanto

namespace Kordo {

// A drag source: the IDrag beside it makes the drag, startDrag hands it to the manager.
class DragComponent : public Vanto::Component {
public:
  void Start() override;
  // Asks the IDrag for a new drag and makes it the current one, replacing any other.
  virtual void startDrag();

  IDrag* m_IDrag = nullptr;

protected:
  void findIDrag();

private:
  Vanto::Ref<Vanto::Component> idragOwner_;  // m_IDrag is only used while this is alive
};

// On an item of a scrolling list: a vertical pull of m_Threshold pixels takes the item out as
// a drag; anything less scrolls the list.
class ScrollRectDragComponent : public DragComponent,
                                public Vanto::IBeginDragHandler,
                                public Vanto::IDragHandler,
                                public Vanto::IEndDragHandler {
public:
  void Start() override;
  void OnDrag(Vanto::PointerEventData& e) override;
  void OnBeginDrag(Vanto::PointerEventData& e) override;
  void OnEndDrag(Vanto::PointerEventData& e) override;
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Vanto::ScrollView> m_ScrollRect;
  float m_Threshold = 55;
  float m_OffsetNum = 0;
};

// The object that follows the finger; all three do nothing here.
class DragEntryComponent : public Vanto::Component {
public:
  virtual void MovePosition(Vanto::Camera* camera, Vanto::Vector3 position);
  virtual void OnDrop(bool isDrop, DragDataInfo& info);
  virtual void ForceDestroy();
};

// An entry in the UI: placed at the screen point inside its parent's rectangle.
class UIDragEntry : public DragEntryComponent {
public:
  // The rectangle maps through the camera of its own canvas, which is the main camera when the
  // canvas is drawn by it.
  void MovePosition(Vanto::Camera* camera, Vanto::Vector3 position) override;

  Vanto::Vector2 m_Pos{};
};

// A drop target; the manager looks for it on the hit object itself, not on its parents.
class DropComponent : public Vanto::Component {
public:
  virtual bool DropJudge(DragDataInfo& info);
  virtual void OnDrop(DragDataInfo& info);
};

}  // namespace Kordo
