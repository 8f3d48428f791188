// Handler interfaces of the pointer event system and the dispatch that reaches them. A handler
// is a component that implements one of the interfaces; an event goes to every enabled handler
// of its kind on the target object, each call guarded so a throwing handler ends only itself.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Stagebit.h"
#include "engine/events/EventData.h"

namespace Vanto {

namespace detail {
inline PointerEventData& AsPointer(BaseEventData& e) {
  auto* p = dynamic_cast<PointerEventData*>(&e);
  if (!p) throw ArgumentError("A pointer handler was sent an event that is not a pointer event.");
  return *p;
}
inline AxisEventData& AsAxis(BaseEventData& e) {
  auto* p = dynamic_cast<AxisEventData*>(&e);
  if (!p) throw ArgumentError("A move handler was sent an event that is not an axis event.");
  return *p;
}
}  // namespace detail

struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
  static void Send(IPointerEnterHandler* h, BaseEventData& e) { h->OnPointerEnter(detail::AsPointer(e)); }
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
  static void Send(IPointerExitHandler* h, BaseEventData& e) { h->OnPointerExit(detail::AsPointer(e)); }
};
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
  static void Send(IPointerDownHandler* h, BaseEventData& e) { h->OnPointerDown(detail::AsPointer(e)); }
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
  static void Send(IPointerUpHandler* h, BaseEventData& e) { h->OnPointerUp(detail::AsPointer(e)); }
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
  static void Send(IPointerClickHandler* h, BaseEventData& e) { h->OnPointerClick(detail::AsPointer(e)); }
};
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
  static void Send(IInitializePotentialDragHandler* h, BaseEventData& e) {
    h->OnInitializePotentialDrag(detail::AsPointer(e));
  }
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
  static void Send(IBeginDragHandler* h, BaseEventData& e) { h->OnBeginDrag(detail::AsPointer(e)); }
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
  static void Send(IDragHandler* h, BaseEventData& e) { h->OnDrag(detail::AsPointer(e)); }
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
  static void Send(IEndDragHandler* h, BaseEventData& e) { h->OnEndDrag(detail::AsPointer(e)); }
};
struct IDropHandler {
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& e) = 0;
  static void Send(IDropHandler* h, BaseEventData& e) { h->OnDrop(detail::AsPointer(e)); }
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
  static void Send(IScrollHandler* h, BaseEventData& e) { h->OnScroll(detail::AsPointer(e)); }
};
struct IUpdateSelectedHandler {
  virtual ~IUpdateSelectedHandler() = default;
  virtual void OnUpdateSelected(BaseEventData& e) = 0;
  static void Send(IUpdateSelectedHandler* h, BaseEventData& e) { h->OnUpdateSelected(e); }
};
struct IMoveHandler {
  virtual ~IMoveHandler() = default;
  virtual void OnMove(AxisEventData& e) = 0;
  static void Send(IMoveHandler* h, BaseEventData& e) { h->OnMove(detail::AsAxis(e)); }
};
struct ISubmitHandler {
  virtual ~ISubmitHandler() = default;
  virtual void OnSubmit(BaseEventData& e) = 0;
  static void Send(ISubmitHandler* h, BaseEventData& e) { h->OnSubmit(e); }
};
struct ICancelHandler {
  virtual ~ICancelHandler() = default;
  virtual void OnCancel(BaseEventData& e) = 0;
  static void Send(ICancelHandler* h, BaseEventData& e) { h->OnCancel(e); }
};

class EventDispatch {
public:
  // Sends the event to every enabled handler of kind H on the target; true when there was one.
  template <class H>
  static bool Execute(Stagebit* target, BaseEventData& data) {
    if (!target) return false;
    std::vector<Ref<Component>> handlers;
    for (Component* c : target->Components())
      if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c)) handlers.emplace_back(c);
    for (auto& ref : handlers) {
      // Looked up again: an earlier handler may have destroyed or disabled this one.
      Component* c = ref.Get();
      if (!c || !c->IsActiveAndEnabled()) continue;
      Guarded([&] { return c->ClassName() + " handling " + typeid(H).name(); },
              [&] { H::Send(dynamic_cast<H*>(c), data); });
    }
    return !handlers.empty();
  }

  // Sends the event to the first object, from root up through its parents, that handles kind
  // H; returns that object, or null when none does.
  template <class H>
  static Stagebit* ExecuteHierarchy(Stagebit* root, BaseEventData& data) {
    for (Stagebit* s = root; s; s = Parent(s))
      if (Execute<H>(s, data)) return s;
    return nullptr;
  }

  // The object that would handle kind H, from root upward, without sending anything.
  template <class H>
  static Stagebit* GetEventHandler(Stagebit* root) {
    for (Stagebit* s = root; s; s = Parent(s))
      if (CanHandleEvent<H>(s)) return s;
    return nullptr;
  }

  template <class H>
  static bool CanHandleEvent(const Stagebit* target) {
    if (!target) return false;
    for (Component* c : target->Components())
      if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c)) return true;
    return false;
  }

private:
  static Stagebit* Parent(const Stagebit* s) {
    Transform* p = s->GetTransform()->Parent();
    return p ? p->GetStagebit() : nullptr;
  }
};

}  // namespace Vanto
