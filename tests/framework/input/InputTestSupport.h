// A headless app started through the director (so its input module and the main camera's 2D
// raycaster are the ones the game gets), boxes to touch, and handlers that log what they hear.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Stagebit.h"
#include "engine/events/EventHandlers.h"
#include "engine/render/Camera.h"
#include "framework/input/IKDRaycastFilter.h"
#include "framework/input/KD2DRaycaster.h"
#include "framework/input/KDInputModule.h"
#include "tests/support/TestApp.h"

namespace KordoInputTest {

// Handlers append "Object:what" here.
extern std::vector<std::string>* g_log;
void Log(const Vanto::Component* c, const std::string& what);

struct PressLog : Vanto::Component, Vanto::IPointerEnterHandler, Vanto::IPointerExitHandler, Vanto::IPointerDownHandler,
                  Vanto::IPointerUpHandler, Vanto::IPointerClickHandler {
  void OnPointerEnter(Vanto::PointerEventData&) override { Log(this, "enter"); }
  void OnPointerExit(Vanto::PointerEventData&) override { Log(this, "exit"); }
  void OnPointerDown(Vanto::PointerEventData&) override { Log(this, "down"); }
  void OnPointerUp(Vanto::PointerEventData&) override { Log(this, "up"); }
  void OnPointerClick(Vanto::PointerEventData& e) override { Log(this, "click" + std::to_string(e.clickCount)); }
};

struct DragLog : Vanto::Component, Vanto::IInitializePotentialDragHandler, Vanto::IBeginDragHandler, Vanto::IDragHandler,
                 Vanto::IEndDragHandler, Vanto::IDropHandler {
  void OnInitializePotentialDrag(Vanto::PointerEventData&) override { Log(this, "potential"); }
  void OnBeginDrag(Vanto::PointerEventData&) override { Log(this, "begin"); }
  void OnDrag(Vanto::PointerEventData&) override { Log(this, "drag"); }
  void OnEndDrag(Vanto::PointerEventData&) override { Log(this, "end"); }
  void OnDrop(Vanto::PointerEventData&) override { Log(this, "drop"); }
};

struct Filter : Vanto::Component, Kordo::IKDRaycastFilter {
  bool valid = true;
  bool IsRaycastValid() override { return valid; }
};

struct InputWorld {
  InputWorld();
  ~InputWorld();

  // A 1 x 1 box at a world position (the camera shows 100 pixels per unit).
  Vanto::Stagebit* Box(const char* name, Vanto::Vector3 pos, Vanto::Transform* parent = nullptr);
  Vanto::Vector2 Screen(Vanto::Vector3 world) const { return camera->WorldToScreenPoint(world).XY(); }
  std::string Joined() const;
  void Step(int n = 1) { t.Step(n); }
  Vanto::NullPlatform& P() { return t.platform(); }

  std::unique_ptr<VantoTest::TestApp> app;
  VantoTest::TestApp& t;
  Kordo::KDInputModule* module = nullptr;
  Vanto::Camera* camera = nullptr;
  Kordo::KD2DRaycaster* raycaster = nullptr;
  std::vector<std::string> log;

private:
  static VantoTest::TestAppOptions Options();
};

}  // namespace KordoInputTest
