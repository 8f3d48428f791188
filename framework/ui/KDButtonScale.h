// The game's button: grows while pressed, raises onClick on a click, can raise onLongPress in
// every frame while held, and draws grey while not interactable. Each button gets a material
// of its own, so greying one never greys another.
#pragma once

#include <string>

#include "engine/core/CallList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/events/EventHandlers.h"

namespace Vanto {
class Image;
}

namespace Kordo {

class KDButtonScale : public Vanto::Component,
                      public Vanto::IPointerDownHandler,
                      public Vanto::IPointerUpHandler,
                      public Vanto::IPointerClickHandler {
public:
  static constexpr const char* GrayKeyword = "VANTO_KORDOUI_ISGRAY";
  static constexpr const char* ShaderName = "KordoUI/Default";

  bool interactable() const { return m_Interactable; }
  void interactable(bool on);
  bool isLongPress() const { return m_isLongPress; }
  // Takes effect at the next enabling of the component.
  void isLongPress(bool on) { m_isLongPress = on; }
  bool isDown() const { return m_isDown; }
  Vanto::Image* image() const { return m_image.Get(); }

  void OnPointerDown(Vanto::PointerEventData& e) override;
  void OnPointerUp(Vanto::PointerEventData& e) override;
  void OnPointerClick(Vanto::PointerEventData& e) override;
  void onLoop(float dlt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Fields(Vanto::FieldVisitor& v) override;

  float scale = 1.1f;
  std::string BtnAudio;   // carried for the templates; nothing plays it
  std::string LongAudio;  // likewise
  Vanto::Event<> onClick;
  Vanto::Event<> onLongPress;
  // The same, bound in content.
  Vanto::CallList m_OnClick;
  Vanto::CallList m_OnLongPress;

private:
  void applyGray();

  bool m_isLongPress = false;
  Vanto::Ref<Vanto::Image> m_image;
  bool m_Interactable = true;
  bool m_isDown = false;
};

}  // namespace Kordo
