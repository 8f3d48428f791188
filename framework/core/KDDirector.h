// The director: entry point of the program and owner of everything that outlives a scene. The
// engine's start-up hook runs Initialize once, before the first scene loads; it builds the
// hidden persistent root object, reads "KDEngineConfig", creates the event bus, the scheduler
// and the audio manager, computes the screen adaptation and starts the game's launch class. Afterwards it
// prepares the main camera of every scene that becomes active, loads scenes, runs routines that
// outlive scenes, and its root component drives the bus, the scheduler and the audio manager
// after every frame's updates.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "framework/core/KDEngineConfig.h"
#include "framework/input/KDInputModule.h"
#include "framework/ui/KDUICanvas.h"

namespace Vanto {
class App;
class Camera;
class Stagebit;
}  // namespace Vanto

namespace Kordo {

class KDDirector;

// The director's script component on the root object; it forwards the engine's per-frame and
// application notifications and owns nothing.
class KDDirectorGo : public Vanto::Component {
public:
  KDDirector* m_Director = nullptr;

  void LateUpdate() override;
  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override;
};

// Base of the game's launch class, created by name from the engine configuration.
class KDLaunchApp {
public:
  virtual ~KDLaunchApp() = default;
  virtual void StartUp() = 0;

  using Factory = std::unique_ptr<KDLaunchApp> (*)();
  // Registers a creatable launch class under (code module name, class name).
  static void RegisterClass(std::string assemblyName, std::string className, Factory make);
  // Null when no class of that name is registered or its factory made nothing.
  static std::unique_ptr<KDLaunchApp> Create(std::string_view assemblyName, std::string_view className);
};

// static Kordo::RegisterLaunchClass<Launch> registerLaunch("game", "Launch");
template <class T>
struct RegisterLaunchClass {
  static_assert(std::is_base_of_v<KDLaunchApp, T>, "a launch class derives from KDLaunchApp");
  RegisterLaunchClass(const char* assemblyName, const char* className) {
    KDLaunchApp::RegisterClass(assemblyName, className, [] { return std::unique_ptr<KDLaunchApp>(new T()); });
  }
};

using SceneIsReadyHandle = Vanto::Delegate<void()>;
using EscapeButtonHandle = Vanto::Delegate<void()>;
using LoadSceneHandle = Vanto::Delegate<void()>;

// The result of the screen adaptation for one screen and configuration.
struct KDScreenAdaptation {
  float matchWidthOrHeight = 0;  // 0 = match the reference width, 1 = the reference height
  float uiScale = 1;             // reference units per screen pixel along the matched axis
  float cameraSize = 5;          // orthographic size of every scene's main camera
};

class KDDirector {
public:
  static constexpr const char* Application_EnterBackground = "Application_EnterBackground";
  static constexpr const char* Application_EnterForeground = "Application_EnterForeground";
  static constexpr const char* MainCameraTag = "MainCamera";

  // The one director; throws before start-up created it.
  static KDDirector& SP();
  static bool HasSP();

  // Subscribing and unsubscribing are safe from any thread (compare-and-swap of the list).
  static Vanto::AtomicEvent<>& SceneIsReadyMethod();
  static Vanto::AtomicEvent<>& EscapeButtonMethod();
  // Raised after the screen changed size or safe area and the adaptation, the play area and
  // the main camera follow the new screen (before that frame's updates and drawing).
  static Vanto::AtomicEvent<>& ScreenAdaptedMethod();

  // Without a callback the scene is requested at once (single mode). With one, a routine on the
  // root object requests it, waits for the end of this frame and then calls the callback.
  void LoadScene(std::string_view sceneName, const LoadSceneHandle& handle = {});
  // Routines on the root object outlive the scene that started them.
  Vanto::RoutineHandle StartRoutine(Vanto::Routine routine);
  void StopRoutine(Vanto::RoutineHandle routine);

  const KDEngineConfig& EngineConfig() const { return *m_EngineConfig; }
  float MatchWidthOrHeight() const { return m_MatchWidthOrHeight; }
  float UIScale() const { return m_UIScale; }
  float CameraSize() const { return m_CameraSize; }
  // Where the game is shown, in screen pixels (origin bottom-left): the whole screen, or on a
  // screen wider than the reference aspect a centred area of that aspect with bars beside it.
  Vanto::Rect PlayArea() const { return m_PlayArea; }
  Vanto::Scene CurScene() const { return m_curScene; }
  // The camera of the active scene's object tagged "MainCamera" (null when there is none).
  Vanto::Camera* MainCamera() const;
  KDDirectorGo* Root() const { return m_Root.Get(); }
  KDUICanvas* UICanvas() const { return m_KDUICanvas.Get(); }
  // The input module on the root object (the member function hides the class name here).
  Kordo::KDInputModule* KDInputModule() const { return m_KDInputModule.Get(); }

  // The largest centred area of at most the reference aspect (width / height), in whole pixels.
  static Vanto::Rect CalculatePlayArea(int screenWidth, int screenHeight, Vanto::Vector2 referenceResolution);
  static KDScreenAdaptation CalculateScreenAdaptation(float screenWidth, float screenHeight,
                                                      Vanto::Vector2 referenceResolution, ScreenAdaptationEnum mode);

  ~KDDirector();

private:
  friend class KDDirectorGo;

  // The engine's start-up hook: construct, store in SP, run _init.
  static void Initialize();
  static const bool s_hookRegistered;

  KDDirector();
  void _init();
  void _calculateScreenAdaptation();
  void _createUICanvas();
  void _onScreenChanged();
  void _setUpMainCamera();
  void _onActiveSceneChanged(Vanto::Scene cur, Vanto::Scene next);
  Vanto::Routine _routineLoadScene(std::string sceneName, LoadSceneHandle handle);
  void checkEscapeButton();
  void onApplicationPause(bool pause);
  void onApplicationQuit();
  void lateUpdate();

  Vanto::Ref<KDDirectorGo> m_Root;
  Vanto::Ref<Vanto::Camera> m_MainCamera;
  std::shared_ptr<KDEngineConfig> m_EngineConfig;
  float m_MatchWidthOrHeight = 0;
  float m_CameraSize = 5;
  float m_UIScale = 1;
  Vanto::Rect m_PlayArea{};
  Vanto::Scene m_curScene;
  Vanto::Ref<Kordo::KDInputModule> m_KDInputModule;
  Vanto::Ref<KDUICanvas> m_KDUICanvas;
};

}  // namespace Kordo
