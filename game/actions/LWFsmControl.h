// Control of state machines from level content: the actions LWFsmChangeState, LWInitState and
// LWSetStage, the registry component LWFsmController and LWStatecraftBroadcastEvent, which
// sends an event named from outside the code (an animation event, a call list) to a machine.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "statecraft/Fsm.h"

namespace Game {

// Machines registered by name of their component, switched to a state on request. Called from
// outside the code (call lists, animation events); the game's code never calls it.
class LWFsmController : public Vanto::Component {
public:
  // The most recently created controller (kept when it is destroyed, as a weak handle).
  static LWFsmController* SP() { return m_SP.Get(); }

  LWFsmController();
  void Awake() override;
  // KeyError when the machine is registered already (the first entry stays).
  void AddFsm(Statecraft::Fsm* fsm);
  void RemoveFsm(Statecraft::Fsm* fsm);
  // Switches a registered machine; an unregistered one is left alone.
  void ChangeFSMState(Statecraft::Fsm* fsm, const std::string& stateName);
  bool Has(const Statecraft::Fsm* fsm) const { return m_Maps.count(fsm) != 0; }

private:
  static inline Vanto::Ref<LWFsmController> m_SP;
  std::unordered_map<const Statecraft::Fsm*, Vanto::Ref<Statecraft::Fsm>> m_Maps;
};

class LWStatecraftBroadcastEvent : public Vanto::Component {
public:
  LWStatecraftBroadcastEvent();
  void Awake() override;
  void Fields(Vanto::FieldVisitor& v) override;
  // Sends the named event to m_StatecraftFSM (message "SendEvent").
  void SendEvent(std::string eventName);

  Vanto::Ref<Statecraft::Fsm> m_StatecraftFSM;
};

}  // namespace Game
