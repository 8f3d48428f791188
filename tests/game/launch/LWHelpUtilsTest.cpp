// Setting a machine's state by name: at once when it runs, as its start state before that.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "game/launch/LWHelpUtils.h"
#include "statecraft/Fsm.h"
#include "tests/support/TestApp.h"

namespace {

// Loads a scene with two equal doors, one active and one not, and sets a state on each by name.
// The active door's machine is already initialised and switches at once; the other keeps the name
// until its object is activated and then starts there.
const char* kDoor = R"({"name": "%s", "active": %s, "components": [{"type": "Fsm", "fields": {
  "name": "Door", "startState": "Shut",
  "states": [{"name": "Shut", "transitions": {"Open": "Opened"}}, {"name": "Opened"}, {"name": "Locked"}]}}]})";

// The filled template stays well below 512 characters with these short names. snprintf would cut a
// longer text and leave broken JSON.
std::string Door(const char* name, bool active) {
  char buf[512];
  std::snprintf(buf, sizeof buf, kDoor, name, active ? "true" : "false");
  return buf;
}

}  // namespace

TEST(LWHelpUtils, ChangeFSMStateSwitchesARunningMachineAndSetsTheStartOfOneNotStarted) {
  VantoTest::TestApp t;
  t.content().Write("Scenes/Doors.scene.json", "{\"objects\": [" + Door("Running", true) + ", " + Door("Later", false) + "]}");
  Vanto::SceneManager::LoadScene("Doors");
  t.Step(2);
  auto* running = Vanto::Stagebit::Find("Running")->GetComponent<Statecraft::Fsm>();
  ASSERT_TRUE(running->Initialised());
  Game::LWHelpUtils::ChangeFSMState(running, "Locked");
  EXPECT_EQ(running->ActiveStateName(), "Locked");

  Vanto::Stagebit* laterObject = nullptr;
  for (Vanto::Stagebit* s : Vanto::SceneManager::GetActiveScene().GetRootStagebits())
    if (s->Name() == "Later") laterObject = s;
  ASSERT_NE(laterObject, nullptr);
  auto* later = laterObject->GetComponent<Statecraft::Fsm>();
  EXPECT_FALSE(later->Initialised());
  // Replaces the start state "Shut" from the scene; nothing runs until the object is activated
  // below.
  Game::LWHelpUtils::ChangeFSMState(later, "Opened");
  laterObject->SetActive(true);
  t.Step();
  EXPECT_EQ(later->ActiveStateName(), "Opened") << "the machine started in the state it was given";

  // A name that is not among the machine's states is an error, whereas a null machine is accepted.
  EXPECT_THROW(Game::LWHelpUtils::ChangeFSMState(running, "Nowhere"), Vanto::ArgumentError);
  Game::LWHelpUtils::ChangeFSMState(nullptr, "Locked");  // none does nothing
}
