/*
 * Flips a two-state button by a left click or through isDisable. Both ways pass through toggle,
 * which swaps the sprite and then raises onValueChange; a click raises onClick after that.
 */
#include "framework/ui/KDButtonToggle.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

namespace Kordo {

static Vanto::RegisterComponent<KDButtonToggle> registerToggle("KDButtonToggle");

void KDButtonToggle::Fields(Vanto::FieldVisitor& v) {
  v("BtnAudio", BtnAudio);
  v("m_interactable", m_interactable);
  v("m_disableSp", m_disableSp);
  v("m_image", m_image);
  v("m_isDisable", m_isDisable);
}

Vanto::Image* KDButtonToggle::image() {
  if (!m_image) m_image = GetComponent<Vanto::Image>();
  return m_image.Get();
}

void KDButtonToggle::isDisable(bool on) {
  // Setting the current value raises nothing, so a subscriber may write the state back without
  // starting a loop.
  if (on == m_isDisable) return;
  m_isDisable = on;
  toggle();
}

void KDButtonToggle::OnPointerClick(Vanto::PointerEventData& e) {
  if (e.button != Vanto::InputButton::Left || !m_interactable) return;
  m_isDisable = !m_isDisable;
  toggle();
  onClick.Raise(m_isDisable);
}

void KDButtonToggle::toggle() {
  // A null override lets the image show its own sprite again.
  doSpriteSwap(m_isDisable ? m_disableSp : nullptr);
  onValueChange.Raise(m_isDisable);
}

void KDButtonToggle::doSpriteSwap(const std::shared_ptr<Vanto::Sprite>& sprite) {
  if (Vanto::Image* img = image()) img->OverrideSprite(sprite);
}

}  // namespace Kordo
