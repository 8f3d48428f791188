// A two-state button that swaps its picture; true ("disabled") shows m_disableSp over the
// image's own sprite. Used for the sound switches (disabled = muted).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/events/EventHandlers.h"

namespace Vanto {
class Image;
class Sprite;
}  // namespace Vanto

namespace Kordo {

using SButtonToggleEvent = Vanto::Event<bool>;

class KDButtonToggle : public Vanto::Component, public Vanto::IPointerClickHandler {
public:
  bool isDisable() const { return m_isDisable; }
  // A change raises onValueChange (not onClick).
  void isDisable(bool on);
  bool Interactable() const { return m_interactable; }
  void Interactable(bool on) { m_interactable = on; }
  Vanto::Image* image();

  void OnPointerClick(Vanto::PointerEventData& e) override;
  void Fields(Vanto::FieldVisitor& v) override;

  std::string BtnAudio;  // carried for the templates; nothing plays it
  SButtonToggleEvent onClick;
  SButtonToggleEvent onValueChange;
  std::shared_ptr<Vanto::Sprite> m_disableSp;  // set in the template

private:
  void toggle();
  void doSpriteSwap(const std::shared_ptr<Vanto::Sprite>& sprite);

  bool m_interactable = true;
  Vanto::Ref<Vanto::Image> m_image;
  bool m_isDisable = false;
};

}  // namespace Kordo
