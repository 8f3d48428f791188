// Shared pieces of the standard actions' tests: a scene of objects with machines written as
// JSON, loaded into a headless test app and run through the real frame loop.
#pragma once

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "statecraft/Fsm.h"
#include "tests/support/TestApp.h"

namespace ActionTest {

// An object description holding one machine "M" with the given states and variables (JSON list
// texts); `extra` is further JSON members of the object (", \"position\": [1, 2]" and the like).
inline std::string MachineObject(const std::string& name, const std::string& states, const std::string& variables = "[]",
                                 const std::string& extra = "") {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Fsm", "fields": {"name": "M", "variables": )" +
         variables + R"(, "states": )" + states + "}}]" + extra + "}";
}

// Writes "Scenes/<scene>" with the given root objects (a JSON list text), loads it and runs one
// frame. False (with the error in the engine log) when the scene did not load.
inline bool LoadObjects(VantoTest::TestApp& t, const std::string& objects, const std::string& scene = "A") {
  Vanto::Debug::ClearCaptured();
  t.content().Write("Scenes/" + scene + ".scene.json", R"({"objects": )" + objects + "}");
  Vanto::SceneManager::LoadScene(scene);
  t.Step();
  return Vanto::SceneManager::GetActiveScene().Name() == scene;
}

// The first machine on the object of that name or path.
inline Statecraft::Fsm* MachineOn(const std::string& object) {
  Vanto::Stagebit* s = Vanto::Stagebit::Find(object);
  return s ? s->GetComponent<Statecraft::Fsm>() : nullptr;
}

inline std::string State(const std::string& object) {
  Statecraft::Fsm* f = MachineOn(object);
  return f ? f->ActiveStateName() : "(no machine)";
}

template <class T>
T Var(const std::string& object, const std::string& name) {
  Statecraft::Fsm* f = MachineOn(object);
  Statecraft::FsmVariable* v = f ? f->Variables().Find(name) : nullptr;
  return v ? v->Value<T>() : T{};
}

// Every error of the engine log, one per line (for failure messages).
inline std::string Errors() {
  std::string out;
  for (auto& e : Vanto::Debug::Captured())
    if (e.level == Vanto::LogLevel::Error) out += e.message + "\n";
  return out;
}

}  // namespace ActionTest
