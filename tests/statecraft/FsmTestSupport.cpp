/*
 * Turns what a machine does to its actions into strings in one log shared by all probes, so that
 * tests can compare whole sequences. LoadMachine empties that log before it loads, so on return it
 * holds the steps of the first frame and nothing older.
 */
#include "tests/statecraft/FsmTestSupport.h"

namespace StatecraftTest {

using namespace Statecraft;

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

void Probe::Reset() {
  Tag = "probe";
  FinishOnEnter = true;
  FramesToFinish = 0;
  Count.SetNone();
  SwitchOnEnter.SetNone();
}

void Probe::Fields(Vanto::FieldVisitor& v) {
  v("Tag", Tag);
  v("FinishOnEnter", FinishOnEnter);
  v("FramesToFinish", FramesToFinish);
  v("SendOnEnter", SendOnEnter);
  v("SwitchOnEnter", SwitchOnEnter);
  v("Eat", Eat);
  v("Count", Count);
  v("Triggers", Triggers);
}

void Probe::Awake() {
  if (Triggers) RequestTriggerCallbacks();
}

void Probe::OnEnter() {
  // Counting restarts with each entry, so a state entered again needs its full number of frames.
  frames = 0;
  Log().push_back("enter " + Tag.Value());
  if (!Count.IsNone()) Count.Value(Count.Value() + 1);
  if (!SendOnEnter.IsNone()) SendEvent(SendOnEnter);
  // The switch is asked for before Finish, so both can come from one entry.
  if (!SwitchOnEnter.IsNone()) Machine().SetState(SwitchOnEnter.Value());
  if (FinishOnEnter.Value()) Finish();
}

void Probe::OnUpdate() {
  if (FramesToFinish.Value() <= 0) return;
  Log().push_back("frame " + Tag.Value());
  if (++frames >= FramesToFinish.Value()) Finish();
}

void Probe::OnExit() { Log().push_back("exit " + Tag.Value()); }

bool Probe::OnEvent(FsmEvent e) {
  if (Eat.IsNone() || e != Eat) return false;
  Log().push_back("ate " + e.Name());
  return true;
}

static RegisterAction<Probe> regProbe("TestProbe");

Fsm* LoadMachine(VantoTest::TestApp& t, const std::string& fsmFields, const std::string& scene) {
  Log().clear();
  // The fields are pasted in unchecked, which lets tests load faulty graphs too.
  t.content().Write("Scenes/" + scene + ".scene.json",
                    R"({"objects": [{"id": 1, "name": "Obj", "components": [{"type": "Fsm", "id": 2, "fields": )" +
                        fsmFields + "}]}]}");
  Vanto::SceneManager::LoadScene(scene);
  t.Step();
  Vanto::Stagebit* obj = Vanto::Stagebit::Find("Obj");
  return obj ? obj->GetComponent<Fsm>() : nullptr;
}

}  // namespace StatecraftTest
