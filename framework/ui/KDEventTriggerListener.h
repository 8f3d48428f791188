// Forwards the pointer callbacks of any object (UI, or a scene object with a collider) to
// code that subscribes, and lets that code veto raycast hits on the object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/events/EventHandlers.h"
#include "framework/input/IKDRaycastFilter.h"

namespace Kordo {

// (the listener's object, the pointer event)
using VoidDelegate1 = Vanto::Event<Vanto::Stagebit*, Vanto::PointerEventData*>;

class KDEventTriggerListener : public Vanto::Component,
                               public Vanto::IPointerClickHandler,
                               public Vanto::IPointerDownHandler,
                               public Vanto::IPointerEnterHandler,
                               public Vanto::IPointerExitHandler,
                               public Vanto::IPointerUpHandler,
                               public IKDRaycastFilter {
public:
  // The object's listener, added when it has none.
  static KDEventTriggerListener* Get(Vanto::Stagebit* go);

  void OnPointerClick(Vanto::PointerEventData& e) override { OnClick.Raise(GetStagebit(), &e); }
  void OnPointerDown(Vanto::PointerEventData& e) override { OnDown.Raise(GetStagebit(), &e); }
  void OnPointerEnter(Vanto::PointerEventData& e) override { OnEnter.Raise(GetStagebit(), &e); }
  void OnPointerExit(Vanto::PointerEventData& e) override { OnExit.Raise(GetStagebit(), &e); }
  void OnPointerUp(Vanto::PointerEventData& e) override { OnUp.Raise(GetStagebit(), &e); }
  bool IsRaycastValid() override { return RaycasetValid; }

  void Fields(Vanto::FieldVisitor& v) override;

  VoidDelegate1 OnClick;
  VoidDelegate1 OnDown;
  VoidDelegate1 OnEnter;
  VoidDelegate1 OnExit;
  VoidDelegate1 OnUp;
  bool RaycasetValid = true;
};

}  // namespace Kordo
