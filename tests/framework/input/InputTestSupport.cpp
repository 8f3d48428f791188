/*
 * Builds the world the input tests run in and collects what their handlers hear. The constructor
 * writes the config and scene, starts the app, loads the scene and only then opens the log, so
 * start-up leaves no lines in it. The log is reached through one global pointer, so worlds must
 * live one after another, not side by side.
 */
#include "tests/framework/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "framework/core/KDDirector.h"
#include "framework/input/DragManager.h"

namespace KordoInputTest {

std::vector<std::string>* g_log = nullptr;

void Log(const Vanto::Component* c, const std::string& what) {
  if (g_log) g_log->push_back(c->GetStagebit()->Name() + ":" + what);
}

namespace {
struct InputTestLaunch : Kordo::KDLaunchApp {
  void StartUp() override {}
};
// Both names must match m_AssemblyName and m_LaunchClassName in the config that InputWorld writes.
Kordo::RegisterLaunchClass<InputTestLaunch> registerLaunch("tests", "InputTestLaunch");
}  // namespace

VantoTest::TestAppOptions InputWorld::Options() {
  VantoTest::TestAppOptions o;
  o.runStartupHooks = true;
  return o;
}

InputWorld::InputWorld() : app(std::make_unique<VantoTest::TestApp>(Options())), t(*app) {
  // Config, frame time and touch support are set before Start, so the app already has them while
  // it starts.
  t.content().Write("KDEngineConfig.asset.json", R"({"type": "KDEngineConfig", "fields": {
    "m_AssemblyName": "tests", "m_LaunchClassName": "InputTestLaunch"}})");
  t.content().Write("Scenes/Input.scene.json", R"({"objects": [
    {"id": 1, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {}}]}]})");
  // Exact binary frame times, so that time differences carry no rounding.
  P().FrameDelta(1.0f / 64);
  P().MutableDevice().touchSupported = true;
  t.app().Start();
  Kordo::KDDirector::SP().LoadScene("Input");
  t.Step();
  module = Kordo::KDInputModule::Current();
  camera = Kordo::KDDirector::SP().MainCamera();
  raycaster = camera ? camera->GetComponent<Kordo::KD2DRaycaster>() : nullptr;
  Kordo::DragManager::SP().Init();
  g_log = &log;
}

InputWorld::~InputWorld() {
  // Cleared first, so that ending a leftover drag logs nothing. The log member is also destroyed
  // before the app, and handlers that run while the app shuts down must not write to it.
  g_log = nullptr;
  Kordo::DragManager::SP().ForceDestroy();
}

Vanto::Stagebit* InputWorld::Box(const char* name, Vanto::Vector3 pos, Vanto::Transform* parent) {
  Vanto::Stagebit* s = Vanto::Stagebit::Create(name, parent);
  s->GetTransform()->Position(pos);
  s->AddComponent<Vanto::BoxCollider2D>();
  return s;
}

std::string InputWorld::Joined() const {
  std::string out;
  for (auto& l : log) out += (out.empty() ? "" : ", ") + l;
  return out;
}

}  // namespace KordoInputTest
