// Machine control for level content.
#include "game/actions/LWFsmControl.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Fields.h"
#include "game/actions/LWFsmAction.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWHelpUtils.h"

namespace Game {

static Vanto::RegisterComponent<LWFsmController> registerController("LWFsmController");
static Vanto::RegisterComponent<LWStatecraftBroadcastEvent> registerBroadcast("LWStatecraftBroadcastEvent");

LWFsmController::LWFsmController() {
  // Room for 64 machines up front, so the map does not rehash while it fills to that size.
  m_Maps.reserve(64);
  // Makes the two methods callable by message name; the strings must match what the senders use.
  RegisterMessage("AddFsm", &LWFsmController::AddFsm);
  RegisterMessage("RemoveFsm", &LWFsmController::RemoveFsm);
}

void LWFsmController::Awake() { m_SP = this; }

void LWFsmController::AddFsm(Statecraft::Fsm* fsm) {
  if (!fsm) throw Vanto::ArgumentError("LWFsmController.AddFsm was given no machine.");
  // emplace leaves an existing entry untouched and reports false, which becomes the error.
  if (!m_Maps.emplace(fsm, fsm).second) throw Vanto::KeyError(fsm->Describe() + " is registered with the controller already.");
}

// The pointer serves only as a key, so removing a machine that was not registered does nothing.
void LWFsmController::RemoveFsm(Statecraft::Fsm* fsm) { m_Maps.erase(fsm); }

// The given pointer is only compared with the keys; the machine itself is reached through the
// stored handle.
void LWFsmController::ChangeFSMState(Statecraft::Fsm* fsm, const std::string& stateName) {
  auto it = m_Maps.find(fsm);
  if (it == m_Maps.end()) return;
  LWHelpUtils::ChangeFSMState(it->second.Get(), stateName);
}

LWStatecraftBroadcastEvent::LWStatecraftBroadcastEvent() {
  RegisterMessage("SendEvent", &LWStatecraftBroadcastEvent::SendEvent);
}

void LWStatecraftBroadcastEvent::Awake() {
  // A machine set by content wins; otherwise the one on the same object is used, if there is one.
  if (!m_StatecraftFSM) m_StatecraftFSM = GetComponent<Statecraft::Fsm>();
}

void LWStatecraftBroadcastEvent::Fields(Vanto::FieldVisitor& v) { v("m_StatecraftFSM", m_StatecraftFSM); }

void LWStatecraftBroadcastEvent::SendEvent(std::string eventName) {
  Statecraft::Fsm* fsm = m_StatecraftFSM.Get();
  if (!fsm) {
    // The name comes from content, so a missing machine is reported with the object and the event
    // instead of being passed over silently.
    Vanto::Debug::LogWarning("LWStatecraftBroadcastEvent on '" + GetStagebit()->Name() + "': no machine for \"" +
                             eventName + "\"");
    return;
  }
  fsm->SendEvent(Statecraft::FsmEvent(eventName));
}

namespace {

// Switches a machine directly, without an event or a transition, and finishes in the same entry.
// With no machine set it only finishes.
class LWFsmChangeState : public LWFsmAction {
public:
  Vanto::Ref<Statecraft::Fsm> FsmComponent;
  Statecraft::FsmString StateName;
  void Fields(Vanto::FieldVisitor& v) override {
    v("FsmComponent", FsmComponent);
    v("StateName", StateName);
  }
  void OnEnter() override {
    if (Statecraft::Fsm* fsm = FsmComponent.Get()) LWHelpUtils::ChangeFSMState(fsm, StateName.Value());
    Finish();
  }
};

// Does its work in Awake, where it changes a setting of the whole machine and not just of its own
// state. Entering the state only finishes the action, so it does not hold the state up.
class LWInitState : public LWFsmAction {
public:
  void Awake() override {
    LWFsmAction::Awake();
    // Deactivating and reactivating the object resumes the machine where it was.
    Machine().RestartOnEnable(false);
  }
  void OnEnter() override {
    LWFsmAction::OnEnter();
    Finish();
  }
};

class LWSetStage : public LWFsmAction {
public:
  Statecraft::FsmInt Stage;
  void Fields(Vanto::FieldVisitor& v) override { v("Stage", Stage); }
  void OnEnter() override {
    // The stage is the second argument, after a fixed 0; receivers read by position, so the order
    // matters. The event is delivered before Finish, so they act while this action is still
    // unfinished.
    SendGameEvent(LWEvent::ChangeStage, Kordo::KDEventArgs{0, Stage.Value()});
    Finish();
  }
};

// The names given here are the ones the actions are registered under, so renaming one also affects
// the content that uses it.
RegisterGameAction<LWFsmChangeState> regChange(
    "LWFsmChangeState",
    "Switches the machine `FsmComponent` to the state `StateName` (a machine that has not started yet starts there).");
RegisterGameAction<LWInitState> regInit("LWInitState",
                                        "Makes the machine resume where it was when its object is reactivated.");
RegisterGameAction<LWSetStage> regSetStage("LWSetStage", "Asks the level scene to go to stage `Stage` (\"ChangeStage\" 0, Stage).");

}  // namespace

}  // namespace Game
