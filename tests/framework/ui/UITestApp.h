// A headless app with the director started over content of the test's own: the engine
// configuration, the UI canvas template and a scene "Main" with a main camera and a pointer
// event system that takes scripted touches.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Stagebit.h"
#include "engine/events/EventData.h"
#include "engine/events/EventSystem.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUICanvas.h"
#include "tests/support/TestApp.h"

namespace UITest {

struct NoLaunch : Kordo::KDLaunchApp {
  void StartUp() override {}
};
inline Kordo::RegisterLaunchClass<NoLaunch> registerNoLaunch("tests", "UITestLaunch");

inline const char* kConfig = R"({"type": "KDEngineConfig", "fields": {
  "m_ReferenceResolution": [640, 1136], "m_ScreenAdaptationEnum": "FixHeight",
  "m_AssemblyName": "tests", "m_LaunchClassName": "UITestLaunch"}})";

inline const char* kCanvas = R"({"root": {"name": "KDUICanvas", "transform": {"type": "RectTransform"},
  "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}, {"type": "KDCanvasMatch"},
                 {"type": "GraphicRaycaster"}, {"type": "KDUICanvas"}]}})";

inline const char* kMainScene = R"({"objects": [
  {"id": 1, "name": "Main Camera", "tag": "MainCamera",
   "components": [{"type": "Camera"}]},
  {"id": 2, "name": "EventSystem", "components": [{"type": "EventSystem"}, {"type": "TouchInputModule"}]}]})";

struct UIApp {
  explicit UIApp(int width = 640, int height = 1136) : t(Options(width, height)) {
    t.platform().MutableDevice().touchSupported = true;
    t.content().Write("KDEngineConfig.asset.json", kConfig);
    t.content().Write("KDUICanvas.template.json", kCanvas);
    t.content().Write("Scenes/Main.scene.json", kMainScene);
  }
  static VantoTest::TestAppOptions Options(int w, int h) {
    VantoTest::TestAppOptions o;
    o.runStartupHooks = true;
    o.screenWidth = w;
    o.screenHeight = h;
    return o;
  }
  // Starts the run and goes to the scene (two frames: the load, then Start of its objects).
  void Start(const std::string& scene = "Main") {
    t.app().Start();
    Load(scene);
  }
  void Load(const std::string& scene) {
    Kordo::KDDirector::SP().LoadScene(scene);
    t.Step(2);
  }
  void Write(const std::string& path, const std::string& text) { t.content().Write(path, text); }
  Kordo::KDUICanvas& Canvas() { return *Kordo::KDDirector::SP().UICanvas(); }
  static void Send(const char* tag, Kordo::KDEventArgs args = {}) { Kordo::KDEventManager::SP().ExecuteEvent(tag, args); }

  VantoTest::TestApp t;
};

// A pointer record for calling handlers directly.
inline Vanto::PointerEventData Pointer(Vanto::InputButton button = Vanto::InputButton::Left, Vanto::Vector2 at = {}) {
  Vanto::PointerEventData e(Vanto::EventSystem::Current());
  e.button = button;
  e.position = at;
  e.pressPosition = at;
  return e;
}

}  // namespace UITest
