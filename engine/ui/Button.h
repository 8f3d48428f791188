// A button: a click on it (press and release over it with the primary button) raises its
// code-side event and then calls its content call list. A button that is not interactable, or
// whose component is disabled, ignores the pointer.
#pragma once

#include "engine/core/CallList.h"
#include "engine/core/Event.h"
#include "engine/events/EventHandlers.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UITypes.h"

namespace Vanto {

struct ContentContext;

// Checks, while content is read, that every call of a list names an object of the file and a
// message that object answers, so a broken binding fails at load instead of at the first click.
void CheckCallList(const CallList& list, ContentContext& ctx, const std::string& field);

class Button : public UIBehaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
public:
  Button();

  bool Interactable() const { return m_Interactable; }
  void Interactable(bool on) { m_Interactable = on; }
  // Interactable, enabled and on an active object.
  bool IsInteractable() const { return m_Interactable && IsActiveAndEnabled(); }
  bool IsPressed() const { return pressed_; }

  // Pointer operations, called by the pointer event system.
  void OnPointerDown(const UIPointer& e);
  void OnPointerUp(const UIPointer& e);
  void OnPointerClick(const UIPointer& e);
  void OnPointerEnter(const UIPointer& e);
  void OnPointerExit(const UIPointer& e);
  // The same, as the pointer event system delivers them.
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

  // Raises the click as a pointer click would (interactable buttons only).
  void Press();

  void Fields(FieldVisitor& v) override;
  void OnDisable() override { pressed_ = hovered_ = false; }

  bool m_Interactable = true;
  CallList m_OnClick;  // bound in content
  Event<> onClick;     // subscribed from code

private:
  bool pressed_ = false;
  bool hovered_ = false;
};

}  // namespace Vanto
