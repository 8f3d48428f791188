// Shared pieces of the state-machine tests: a probe action that records its steps, and loading
// a machine from a one-object scene.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "statecraft/Fsm.h"
#include "tests/support/TestApp.h"

namespace StatecraftTest {

// Steps of every probe, in order ("enter A", "exit A", "ate Go", ...).
std::vector<std::string>& Log();

// Records its steps. Finishes on entry unless told otherwise, or after a number of frames
// (every-frame steps are recorded only then).
struct Probe : Statecraft::FsmAction {
  Statecraft::FsmString Tag;
  Statecraft::FsmBool FinishOnEnter;
  Statecraft::FsmInt FramesToFinish;
  Statecraft::FsmEvent SendOnEnter;
  Statecraft::FsmString SwitchOnEnter;
  Statecraft::FsmEvent Eat;
  Statecraft::FsmInt Count;  // incremented on every entry when set
  bool Triggers = false;
  int frames = 0;

  void Reset() override;
  void Fields(Vanto::FieldVisitor& v) override;
  void Awake() override;
  void OnEnter() override;
  void OnUpdate() override;
  void OnExit() override;
  bool OnEvent(Statecraft::FsmEvent e) override;
  void OnTriggerStay2D(Vanto::Collider2D*) override { Log().push_back("stay " + Tag.Value()); }
  void OnTriggerExit2D(Vanto::Collider2D*) override { Log().push_back("leave " + Tag.Value()); }
};

// Writes a scene "Scenes/<scene>" holding one object "Obj" with an Fsm of the given fields
// (JSON text), loads it and runs one frame. Returns the machine, or null when loading failed.
Statecraft::Fsm* LoadMachine(VantoTest::TestApp& t, const std::string& fsmFields, const std::string& scene = "M");

}  // namespace StatecraftTest
