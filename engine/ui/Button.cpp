/*
 * Turns pointer events into button state and clicks, and checks the click bindings when content is
 * read. A pointer event arrives as PointerEventData, is converted by ToUIPointer and goes on to
 * the UIPointer overload of the same name. Pointer clicks and the "Press" message registered in
 * the constructor both end in Press, which tests IsInteractable itself, so neither path can click
 * a disabled button.
 */
#include "engine/ui/Button.h"

#include "engine/ui/GraphicRaycaster.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"

namespace Vanto {

static RegisterComponent<Button> registerButton("Button");

void CheckCallList(const CallList& list, ContentContext& ctx, const std::string& field) {
  for (std::size_t i = 0; i < list.calls.size(); ++i) {
    const BoundCall& c = list.calls[i];
    std::string what = field + " call " + std::to_string(i) + " (\"" + c.method + "\")";
    Stagebit* s = c.target.Get();
    if (!s) ctx.Fail(what + " has no target object");
    if (c.method.empty()) ctx.Fail(what + " names no method");
    // With a component named, that component alone must answer the message; with the name empty,
    // one answering component anywhere on the target is enough.
    if (!c.component.empty()) {
      Component* comp = s->GetComponent(c.component);
      if (!comp) ctx.Fail(what + ": '" + s->Name() + "' has no component " + c.component);
      if (!comp->HasMessage(c.method)) ctx.Fail(what + ": " + c.component + " on '" + s->Name() + "' has no message \"" + c.method + "\"");
      continue;
    }
    bool found = false;
    for (Component* comp : s->Components()) found = found || comp->HasMessage(c.method);
    if (!found) ctx.Fail(what + ": no component of '" + s->Name() + "' has the message \"" + c.method + "\"");
  }
}

Button::Button() { RegisterMessage("Press", &Button::Press); }

void Button::OnPointerDown(const UIPointer& e) {
  if (!e.IsPrimary() || !IsInteractable()) return;
  pressed_ = true;
}

// Release does not ask IsInteractable, so a button that stops being interactable while held still
// drops its pressed state.
void Button::OnPointerUp(const UIPointer& e) {
  if (!e.IsPrimary()) return;
  pressed_ = false;
}

void Button::OnPointerClick(const UIPointer& e) {
  if (!e.IsPrimary()) return;
  Press();
}

void Button::OnPointerEnter(const UIPointer&) { hovered_ = true; }
void Button::OnPointerExit(const UIPointer&) { hovered_ = false; }

void Button::Press() {
  if (!IsInteractable()) return;
  Ref<Button> self(this);
  onClick.Raise();
  // A subscriber may destroy the button's panel; the content list still belongs to the click.
  m_OnClick.Invoke();
  (void)self;
}

void Button::Fields(FieldVisitor& v) {
  v("m_Interactable", m_Interactable);
  v("m_OnClick", m_OnClick);
  // The check needs the list already filled from content, so it follows the visit of m_OnClick and
  // runs only when reading.
  if (v.Reading()) CheckCallList(m_OnClick, v.Context(), "m_OnClick");
}

void Button::OnPointerDown(PointerEventData& e) { OnPointerDown(ToUIPointer(e)); }
void Button::OnPointerUp(PointerEventData& e) { OnPointerUp(ToUIPointer(e)); }
void Button::OnPointerClick(PointerEventData& e) { OnPointerClick(ToUIPointer(e)); }
void Button::OnPointerEnter(PointerEventData& e) { OnPointerEnter(ToUIPointer(e)); }
void Button::OnPointerExit(PointerEventData& e) { OnPointerExit(ToUIPointer(e)); }

}  // namespace Vanto
