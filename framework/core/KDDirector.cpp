/*
 * Builds one set of long-lived services per app run and then drives it. The engine's start-up hook
 * stores a director in a process-wide slot, and its _init loads the configuration, replaces the
 * bus, scheduler and audio manager, and ends by running the game's launch object. From then on
 * control arrives through the root component, which forwards frame and application notifications,
 * and through scene and screen events. Those events use the play area, UI scale and camera size
 * held in the director, which must be calculated before the camera set-up reads them.
 */
#include "framework/core/KDDirector.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/core/App.h"
#include "engine/core/Content.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Input.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/events/EventSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDSchedule.h"
#include "framework/input/KD2DRaycaster.h"
#include "framework/input/KDInputModule.h"
#include "framework/ui/KDUICanvas.h"

namespace Kordo {

namespace {

Vanto::RegisterComponent<KDDirectorGo> registerDirectorGo("KDDirectorGo");

// Marks the app whose start-up ran the director. It is owned by that app and goes with it, so
// a later app in the same process (tests, tools) starts a run of its own.
struct DirectorRun final : Vanto::EngineSystem {};

std::unique_ptr<KDDirector>& spSlot() {
  static std::unique_ptr<KDDirector> slot;
  return slot;
}

std::map<std::pair<std::string, std::string>, KDLaunchApp::Factory>& launchClasses() {
  // Built on first use, so that registrations made by static objects in other source files find a
  // live map whatever the order of static initialisation.
  static std::map<std::pair<std::string, std::string>, KDLaunchApp::Factory> classes;
  return classes;
}

// The director keeps no reference to the launch object, but the callbacks its StartUp
// registers may point at it, so it lives as long as the program.
std::unique_ptr<KDLaunchApp>& launchObject() {
  static std::unique_ptr<KDLaunchApp> launch;
  return launch;
}

}  // namespace

// The comma operator runs the registration and then yields true, which lets a static initialiser
// make the call before main.
const bool KDDirector::s_hookRegistered = (Vanto::RegisterStartupHook(&KDDirector::Initialize), true);

// ---- launch classes ----

void KDLaunchApp::RegisterClass(std::string assemblyName, std::string className, Factory make) {
  // A second registration under the same pair of names replaces the first.
  launchClasses()[{std::move(assemblyName), std::move(className)}] = make;
}

std::unique_ptr<KDLaunchApp> KDLaunchApp::Create(std::string_view assemblyName, std::string_view className) {
  auto it = launchClasses().find({std::string(assemblyName), std::string(className)});
  // A null factory counts as an unregistered class, so the call below has a function to go to.
  if (it == launchClasses().end() || !it->second) return nullptr;
  return it->second();
}

// ---- root component ----

void KDDirectorGo::LateUpdate() {
  // The pointer is null until the director's constructor sets it, just after adding this
  // component.
  if (m_Director) m_Director->lateUpdate();
}

void KDDirectorGo::OnApplicationPause(bool pause) {
  if (m_Director) m_Director->onApplicationPause(pause);
}

void KDDirectorGo::OnApplicationQuit() {
  if (m_Director) m_Director->onApplicationQuit();
}

// ---- director ----

KDDirector& KDDirector::SP() {
  auto& slot = spSlot();
  if (!slot) throw Vanto::NullReferenceError("KDDirector.SP is used before the engine started the director.");
  return *slot;
}

bool KDDirector::HasSP() { return spSlot() != nullptr; }

Vanto::AtomicEvent<>& KDDirector::SceneIsReadyMethod() {
  // The event belongs to the process and not to a director, so it can be subscribed to before
  // start-up and keeps its subscribers when a director is replaced.
  static Vanto::AtomicEvent<> event;
  return event;
}

Vanto::AtomicEvent<>& KDDirector::EscapeButtonMethod() {
  static Vanto::AtomicEvent<> event;
  return event;
}

Vanto::AtomicEvent<>& KDDirector::ScreenAdaptedMethod() {
  static Vanto::AtomicEvent<> event;
  return event;
}

void KDDirector::Initialize() {
  Vanto::App& app = Vanto::App::Require();
  if (app.GetSystem<DirectorRun>()) return;  // once per run
  // The mark is set before any work is done, so a start-up that throws is not tried again in the
  // same app.
  app.AddSystem(std::make_unique<DirectorRun>());
  // The slot is filled before _init because StartUp, run at its end, may call SP(), which throws
  // while the slot is empty. The constructor is private, which rules out make_unique.
  spSlot().reset(new KDDirector());
  SP()._init();
}

KDDirector::KDDirector() {
  Vanto::Stagebit* go = Vanto::Stagebit::Create("KDDirectorGo");
  KDDirectorGo* root = go->AddComponent<KDDirectorGo>();
  root->m_Director = this;
  m_Root = root;
  // The pointer event system and the framework's input module live on the root.
  go->AddComponent<Vanto::EventSystem>();
  m_KDInputModule = go->AddComponent<Kordo::KDInputModule>();
  go->Hidden(true);
  Vanto::Stagebit::DontDestroyOnLoad(go);
}

// Only a later app's start-up replaces a director; its root went with its own app. Its handle
// must not be resolved here: it may name an object of the new app's table.
KDDirector::~KDDirector() = default;

// Order matters: the configuration comes first because the adaptation and the launch class are
// read from it, and StartUp comes last so that the game finds every service in place. A missing
// configuration or launch class ends start-up with an exception.
void KDDirector::_init() {
  // 1. The engine configuration.
  m_EngineConfig = Vanto::Resources::Load<KDEngineConfig>(KDEngineConfig::KDEngineConfigFileName);
  if (!m_EngineConfig)
    throw Vanto::NullReferenceError(std::string("Resources文件夹下没有引擎配置文件! (the content has no \"") +
                                    KDEngineConfig::KDEngineConfigFileName + ".asset.json\")");
  // 2., 3. The event bus and the scheduler.
  KDEventManager::ReplaceSP(std::make_unique<KDEventManager>());
  KDSchedule::ReplaceSP(std::make_unique<KDSchedule>());
  // 4. The audio manager, whose sources live on the root object.
  KDAudioManager::ReplaceSP(std::make_unique<KDAudioManager>(m_Root->GetStagebit()));
  // 5. Every change of the active scene prepares its main camera.
  Vanto::SceneManager::ActiveSceneChanged().Subscribe(
      Vanto::Delegate<void(Vanto::Scene, Vanto::Scene)>::From<&KDDirector::_onActiveSceneChanged>(this));
  // 6. Again whenever the window is resized or goes fullscreen.
  _calculateScreenAdaptation();
  Vanto::App::Require().ScreenChanged().Subscribe(Vanto::Delegate<void()>::From<&KDDirector::_onScreenChanged>(this));
  // 7.
  _createUICanvas();
  // 8. The game's launch class by name.
  std::unique_ptr<KDLaunchApp> launch = KDLaunchApp::Create(m_EngineConfig->AssemblyName(), m_EngineConfig->LaunchClassName());
  if (!launch)
    throw Vanto::NullReferenceError(std::string("你没有设置游戏启动类! (\"") + KDEngineConfig::KDEngineConfigFileName +
                                    ".asset.json\": m_AssemblyName \"" + m_EngineConfig->AssemblyName() + "\", m_LaunchClassName \"" +
                                    m_EngineConfig->LaunchClassName() + "\" name no registered launch class)");
  // The raw pointer is taken before the move empties launch. Storing the object first keeps it
  // alive for callbacks that StartUp registers; it also destroys the launch object of an earlier
  // run.
  KDLaunchApp* app = launch.get();
  launchObject() = std::move(launch);
  app->StartUp();
}

// Picks the axis on which the reference size is met exactly. With reference 640 x 1136 and
// FixHeight, a 750 x 1000 screen has r = 1.333 and 1136 / r = 852 >= 640, so height is matched:
// uiScale 1.136, cameraSize 5.68. A 500 x 1000 screen has r = 2 and 568 < 640, so width is
// matched: uiScale 1.28, cameraSize 6.4. Both screen sides must be above zero, since each is used
// as a divisor.
KDScreenAdaptation KDDirector::CalculateScreenAdaptation(float W, float H, Vanto::Vector2 reference,
                                                         ScreenAdaptationEnum mode) {
  const float r = H < W ? W / H : H / W;  // >= 1 in either orientation
  const float Rx = reference.x, Ry = reference.y;
  // As r is at least 1, FixWidth can choose height only when the reference is wider than it is
  // high.
  bool matchHeight = mode == ScreenAdaptationEnum::FixHeight ? Ry / r >= Rx : Rx / r > Ry;
  KDScreenAdaptation out;
  if (matchHeight) {
    out.matchWidthOrHeight = 1;
    out.uiScale = Ry / H;
    out.cameraSize = Ry / 200;
  } else {
    out.matchWidthOrHeight = 0;
    out.uiScale = Rx / W;
    out.cameraSize = r * Rx / 200;
  }
  return out;
}

// Narrows a screen that is too wide and leaves a narrower one whole. With reference 640 x 1136, a
// 1920 x 1080 screen gives widest = 608 and the area {656, 0, 608, 1080}; a 500 x 1000 screen is
// below its limit of 563 and is used in full.
Vanto::Rect KDDirector::CalculatePlayArea(int W, int H, Vanto::Vector2 reference) {
  // A side of zero becomes 1, which keeps the later divisions by the area's width and height
  // defined.
  W = std::max(1, W);
  H = std::max(1, H);
  if (reference.x <= 0 || reference.y <= 0) return {0, 0, float(W), float(H)};
  const int widest = std::max(1, int(std::lround(double(H) * reference.x / reference.y)));
  if (W <= widest) return {0, 0, float(W), float(H)};
  // Integer division keeps the left edge on a whole pixel; an odd remainder makes the right bar
  // one pixel wider.
  return {float((W - widest) / 2), 0, float(widest), float(H)};
}

void KDDirector::_calculateScreenAdaptation() {
  const int W = Vanto::Screen::Width(), H = Vanto::Screen::Height();
  m_PlayArea = CalculatePlayArea(W, H, m_EngineConfig->ReferenceResolution());
  // The game, its camera and every canvas see only the play area.
  KDScreenAdaptation a = CalculateScreenAdaptation(m_PlayArea.width, m_PlayArea.height, m_EngineConfig->ReferenceResolution(),
                                                   m_EngineConfig->ScreenAdaptationEnum());
  m_MatchWidthOrHeight = a.matchWidthOrHeight;
  m_UIScale = a.uiScale;
  m_CameraSize = a.cameraSize;
}

// Subscribers are told last, so they read the new values and find the camera already adjusted.
void KDDirector::_onScreenChanged() {
  _calculateScreenAdaptation();
  _setUpMainCamera();
  if (ScreenAdaptedMethod().HasSubscribers()) ScreenAdaptedMethod().Raise();
}

void KDDirector::_setUpMainCamera() {
  const float W = float(Vanto::Screen::Width()), H = float(Vanto::Screen::Height());
  // On a screen of zero size the area, at least 1 x 1, counts as full, so the divisions by W and H
  // below are not reached.
  const bool full = m_PlayArea.width >= W && m_PlayArea.height >= H;
  Vanto::Camera* camera = m_MainCamera.Get();
  if (camera) {
    camera->OrthographicSize(m_CameraSize);
    // The viewport is given in fractions of the screen: an area at x 656 and 608 wide on 1920
    // pixels becomes x 0.342 and width 0.317.
    camera->ViewportRect(full ? Vanto::Rect{0, 0, 1, 1}
                              : Vanto::Rect{m_PlayArea.x / W, m_PlayArea.y / H, m_PlayArea.width / W, m_PlayArea.height / H});
  }
  // The bars take the scene's own background colour, so they frame its art.
  if (auto* rs = Vanto::RenderSystem::Current()) {
    if (full) rs->PlayArea(std::nullopt, Vanto::Color::Black());
    else rs->PlayArea(m_PlayArea, camera ? camera->BackgroundColor() : Vanto::Color::Black());
  }
}

void KDDirector::_createUICanvas() {
  // A missing template is only logged and leaves the canvas handle empty, so users of UICanvas()
  // must expect null. A template without the component throws instead.
  if (!Vanto::Resources::Exists<Vanto::TemplateAsset>("KDUICanvas")) {
    Vanto::Debug::LogError("KDDirector: there is no template \"KDUICanvas\"; panels have no canvas to live on");
    return;
  }
  Vanto::Stagebit* go = Vanto::Instantiate("KDUICanvas");
  KDUICanvas* canvas = go ? go->GetComponent<KDUICanvas>() : nullptr;
  if (!canvas) throw Vanto::NullReferenceError("KDDirector: the template \"KDUICanvas\" has no KDUICanvas on its root");
  // Stored before init runs, so code called from there can already reach the canvas through
  // UICanvas().
  m_KDUICanvas = canvas;
  Vanto::Stagebit::DontDestroyOnLoad(go);
  canvas->init();
}

Vanto::Camera* KDDirector::MainCamera() const { return m_MainCamera.Get(); }

void KDDirector::_onActiveSceneChanged(Vanto::Scene /*cur*/, Vanto::Scene next) {
  m_curScene = next;
  // Cleared first, so a scene without a usable camera does not keep the previous scene's.
  m_MainCamera = nullptr;
  Vanto::Stagebit* cameraObject = Vanto::Stagebit::FindWithTag(MainCameraTag);
  Vanto::Camera* camera = cameraObject ? cameraObject->GetComponent<Vanto::Camera>() : nullptr;
  if (!camera) {
    Vanto::Debug::LogWarning("KDDirector: scene \"" + next.Name() + "\" has no " +
                             (cameraObject ? "camera on its object" : "object") +
                             " tagged \"MainCamera\"; its camera is not set up");
  } else {
    // An existing raycaster keeps its settings.
    if (m_EngineConfig->VantoEventSystem() && !cameraObject->GetComponent<KD2DRaycaster>())
      cameraObject->AddComponent<KD2DRaycaster>()->MaxRayIntersections(32);
    m_MainCamera = camera;
    camera->Orthographic(true);
    if (KDUICanvas* canvas = m_KDUICanvas.Get()) canvas->Camera(camera);
    // The far distance counts from the camera, so its z offset is taken off: 1000 - (-10) = 1010
    // by default.
    camera->FarClipPlane(m_EngineConfig->CameraFar() - m_EngineConfig->CameraPosZ);
    Vanto::Transform* t = cameraObject->GetTransform();
    Vanto::Vector3 p = t->Position();
    t->Position({p.x, p.y, m_EngineConfig->CameraPosZ});
  }
  // Runs without a camera too, because the renderer's play area must still be set; the bars are
  // then black.
  _setUpMainCamera();
  if (SceneIsReadyMethod().HasSubscribers()) SceneIsReadyMethod().Raise();
}

void KDDirector::LoadScene(std::string_view sceneName, const LoadSceneHandle& handle) {
  if (!handle) {
    Vanto::SceneManager::LoadScene(sceneName);
    return;
  }
  // The name is copied into a string because the routine can outlive the caller's view.
  StartRoutine(_routineLoadScene(std::string(sceneName), handle));
}

Vanto::Routine KDDirector::_routineLoadScene(std::string sceneName, LoadSceneHandle handle) {
  Vanto::SceneManager::LoadScene(sceneName);
  co_await Vanto::WaitEndOfFrame{};
  // The callback's object may have gone meanwhile.
  if (!handle.IsAlive()) co_return;
  handle();
}

// Throws when the root is gone, as there is no handle to return; StopRoutine does nothing in that
// case.
Vanto::RoutineHandle KDDirector::StartRoutine(Vanto::Routine routine) {
  KDDirectorGo* root = m_Root.Get();
  if (!root) throw Vanto::NullReferenceError("KDDirector: the root object is gone; no routine can run on it.");
  return root->StartRoutine(std::move(routine));
}

void KDDirector::StopRoutine(Vanto::RoutineHandle routine) {
  if (KDDirectorGo* root = m_Root.Get()) root->StopRoutine(routine);
}

// Audio is updated after the bus and the scheduler, so a sound stopped by one of their callbacks
// is removed in the same frame. One stopped by an escape subscriber waits for the next.
void KDDirector::lateUpdate() {
  if (KDEventManager::HasSP()) KDEventManager::SP().Tick();
  if (KDSchedule::HasSP()) KDSchedule::SP().Tick(Vanto::Time::DeltaTime());
  if (KDAudioManager::HasSP()) KDAudioManager::SP().Update();
  checkEscapeButton();
}

void KDDirector::checkEscapeButton() {
  if (Vanto::Input::GetKeyDown(Vanto::KeyCode::Escape) && EscapeButtonMethod().HasSubscribers())
    EscapeButtonMethod().Raise();
}

void KDDirector::onApplicationPause(bool pause) {
  if (!KDEventManager::HasSP()) return;
  // Focus and pause must agree before an event is sent: a pause while the app still has focus
  // sends nothing.
  bool focused = Vanto::Application::IsFocused();
  if (focused && !pause) KDEventManager::SP().ExecuteEvent(Application_EnterForeground, KDEventArgs{});
  else if (!focused && pause) KDEventManager::SP().ExecuteEvent(Application_EnterBackground, KDEventArgs{});
}

void KDDirector::onApplicationQuit() {
  // Sent whatever the focus or pause state, so handlers can receive it twice in a row when the app
  // quits from the background.
  if (KDEventManager::HasSP()) KDEventManager::SP().ExecuteEvent(Application_EnterBackground, KDEventArgs{});
}

}  // namespace Kordo
