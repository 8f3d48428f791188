/*
 * Maps left-button pointer events to a scale change, click callbacks and a held flag. The loop
 * scheduled between OnEnable and OnDisable reads that flag to repeat the long press. Callbacks go
 * to code subscribers first, then to the call list bound in content.
 */
#include "framework/ui/KDButtonScale.h"

#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/core/KDSchedule.h"

namespace Kordo {

static Vanto::RegisterComponent<KDButtonScale> registerButtonScale("KDButtonScale");

void KDButtonScale::Fields(Vanto::FieldVisitor& v) {
  v("scale", scale);
  v("BtnAudio", BtnAudio);
  v("LongAudio", LongAudio);
  v("m_isLongPress", m_isLongPress);
  v("onClick", m_OnClick);
  v("onLongPress", m_OnLongPress);
  v("m_image", m_image);
  v("m_Interactable", m_Interactable);
  // The bound calls are checked only after a read has filled them; other visits skip this.
  if (v.Reading()) {
    Vanto::CheckCallList(m_OnClick, v.Context(), "onClick");
    Vanto::CheckCallList(m_OnLongPress, v.Context(), "onLongPress");
  }
}

void KDButtonScale::Awake() {
  if (m_image) return;
  m_image = GetComponent<Vanto::Image>();
  if (Vanto::Image* img = m_image.Get()) {
    img->SetMaterial(std::make_shared<Vanto::Material>(Vanto::Shader::Find(ShaderName)));
    // A button that starts not interactable must start grey too.
    if (!m_Interactable) applyGray();
  }
}

void KDButtonScale::OnEnable() {
  // A button disabled while held may get no pointer up; without the reset its long press would
  // start again by itself.
  m_isDown = false;
  // Content tools build objects without the director's scheduler; no repeat there.
  if (m_isLongPress && KDSchedule::HasSP())
    KDSchedule::SP().AddScheduleEntry(KDLoopHandler::From<&KDButtonScale::onLoop>(this), this, 500, false);
}

void KDButtonScale::OnDisable() {
  m_isDown = false;
  // Built from the same method and object as in OnEnable, so it matches the entry added there.
  if (m_isLongPress && KDSchedule::HasSP())
    KDSchedule::SP().RemoveSchedule(KDLoopHandler::From<&KDButtonScale::onLoop>(this), this);
}

void KDButtonScale::interactable(bool on) {
  if (on == m_Interactable) return;
  m_Interactable = on;
  applyGray();
}

void KDButtonScale::applyGray() {
  Vanto::Image* img = m_image.Get();
  if (!img || !img->GetMaterial()) return;
  if (m_Interactable) img->GetMaterial()->DisableKeyword(GrayKeyword);
  else img->GetMaterial()->EnableKeyword(GrayKeyword);
  img->SetMaterialDirty();
}

void KDButtonScale::OnPointerDown(Vanto::PointerEventData& e) {
  if (!m_Interactable || e.button != Vanto::InputButton::Left) return;
  // The scale is set, not multiplied: with the default a press shows 1.1 and the release sets 1,
  // whatever scale the object had before.
  GetStagebit()->GetTransform()->LocalScale({scale, scale, 1});
  m_isDown = true;
}

void KDButtonScale::OnPointerUp(Vanto::PointerEventData& e) {
  if (!m_Interactable || e.button != Vanto::InputButton::Left) return;
  GetStagebit()->GetTransform()->LocalScale({1, 1, 1});
  m_isDown = false;
}

void KDButtonScale::OnPointerClick(Vanto::PointerEventData& e) {
  if (!m_Interactable || e.button != Vanto::InputButton::Left) return;
  onClick.Raise();
  m_OnClick.Invoke();
}

// There is no delay or interval: a hold of 30 frames raises this about 30 times, and the release
// can still count as a click.
void KDButtonScale::onLoop(float) {
  if (!m_isDown) return;
  onLongPress.Raise();
  m_OnLongPress.Invoke();
}

}  // namespace Kordo
