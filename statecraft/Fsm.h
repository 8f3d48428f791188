// The state machine component: a named machine of named states, each holding actions in order
// and transitions (event -> state), plus global transitions that apply from any state, machine
// variables and access to the app's global variables. The machine is built from the component's
// content (docs/statecraft.md) or in code, and enters its start state when the component starts.
//
// Processing rules: a machine handles one thing at a time. An event or state switch that arrives
// while the machine is processing (from its own actions, or from a machine its actions poke) is
// queued and handled right after the current step, never recursively. A step that causes more
// than kMaxTransitionsPerRun transitions is stopped with an error naming machine and state.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "statecraft/FsmAction.h"
#include "statecraft/FsmEvent.h"
#include "statecraft/FsmVariables.h"

namespace Statecraft {

class Fsm;

class FsmState;

struct FsmTransition {
  FsmEvent event;
  FsmState* target = nullptr;  // states never move once added
};

class FsmState {
public:
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }
  Fsm& Machine() const { return *fsm_; }
  const std::vector<std::unique_ptr<FsmAction>>& Actions() const { return actions_; }
  const std::vector<FsmTransition>& Transitions() const { return transitions_; }

  // Adds an action (its Reset runs here, so set inputs afterwards).
  FsmAction& AddAction(std::unique_ptr<FsmAction> action);
  template <class T>
  T& AddAction() {
    return static_cast<T&>(AddAction(FsmAction::Make<T>()));
  }
  // Adds or replaces the transition taken on event.
  void AddTransition(FsmEvent event, std::string_view target);
  // The state the event leads to from here, or null.
  FsmState* TargetOf(FsmEvent event) const;

private:
  friend class Fsm;
  FsmState(Fsm* fsm, std::string name, int index) : name_(std::move(name)), fsm_(fsm), index_(index) {}
  std::string name_;
  Fsm* fsm_;
  int index_;
  std::vector<std::unique_ptr<FsmAction>> actions_;
  std::vector<FsmTransition> transitions_;
  int filters_ = 0;  // actions with an event filter
  int exits_ = 0;    // actions with an exit step
};

class Fsm : public Vanto::Component {
public:
  static constexpr int kMaxTransitionsPerRun = 1000;

  Fsm();
  ~Fsm() override;

  // The machine's name (an object may carry several machines).
  const std::string& FsmName() const { return fsmName_; }
  void FsmName(std::string name) { fsmName_ = std::move(name); }
  // The machine of that name on the object, or null.
  static Fsm* Find(const Vanto::Stagebit* on, std::string_view fsmName);

  // The graph.
  FsmState& AddState(std::string name);  // KeyError when the name is taken
  FsmState* FindState(std::string_view name) const;
  const std::vector<std::unique_ptr<FsmState>>& States() const { return states_; }
  void AddGlobalTransition(FsmEvent event, std::string_view target);
  const std::vector<FsmTransition>& GlobalTransitions() const { return globalTransitions_; }
  // Events named by the content or by transitions, in order of appearance.
  const std::vector<FsmEvent>& Events() const { return events_; }
  void DeclareEvent(FsmEvent event);

  // Variables.
  FsmVariables& Variables() { return variables_; }
  const FsmVariables& Variables() const { return variables_; }
  FsmVariable* FindVariable(std::string_view name, VarType type) const { return variables_.Find(name, type); }
  static FsmVariables& Globals() { return FsmGlobals::Variables(); }

  // Running.
  bool Initialised() const { return initialised_; }
  // The state entered on start (the first state unless content or code chose another).
  const std::string& StartState() const;
  void StartState(std::string_view name);  // ArgumentError for an unknown state
  FsmState* ActiveState() const { return active_; }
  // Empty when no state is active.
  const std::string& ActiveStateName() const;
  // Leaves the active state (its exit steps) and enters the named one (its entry steps) now, or
  // right after the current step when the machine is processing. Before initialisation it
  // changes the start state. ArgumentError for an unknown state.
  void SetState(std::string_view name);
  // Reactivating the object restarts the machine in its start state (true, the default) or lets
  // it resume where it was (false).
  bool RestartOnEnable() const { return restartOnEnable_; }
  void RestartOnEnable(bool on) { restartOnEnable_ = on; }

  // Sends an event to this machine. An active machine that has not started yet handles it right
  // after entering its start state; an inactive or destroyed machine ignores it.
  void SendEvent(FsmEvent event);
  void SendEvent(std::string_view name) { SendEvent(FsmEvent(name)); }
  void SendEvent(const char* name) { SendEvent(FsmEvent(name)); }
  bool Processing() const { return depth_ > 0; }

  // "Fsm 'name' on 'object'", for messages.
  std::string Describe() const;
  // The content file the machine came from (empty when built in code).
  const std::string& SourceFile() const { return sourceFile_; }

  // Component.
  void Fields(Vanto::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTriggerEnter2D(Vanto::Collider2D* other) override;
  void OnTriggerStay2D(Vanto::Collider2D* other) override;
  void OnTriggerExit2D(Vanto::Collider2D* other) override;
  void OnCollisionEnter2D(Vanto::Collider2D* other) override;
  void OnCollisionExit2D(Vanto::Collider2D* other) override;

private:
  friend class FsmAction;
  friend class FsmState;

  struct Pending {
    enum class Kind { Event, Finished, Switch } kind;
    FsmEvent event;
    FsmState* state = nullptr;  // Switch: the target
    std::uint32_t serial = 0;  // Finished: the entry it belongs to
  };

  bool Running() const;
  void Initialise();
  void Clear();
  void Push(Pending p);
  // Runs one step (entry, frame, trigger) and everything it queued.
  template <class F>
  void RunStep(F&& step);
  void Drain();
  // Hands a physics notification to the active state's actions that asked for them.
  template <class F>
  void ForwardPhysics(const char* step, F&& call);
  void Handle(const Pending& p);
  void HandleEvent(FsmEvent event);
  void Transition(FsmState* target);
  void EnterState(FsmState* state);
  void ExitState();
  void ActionFinished(FsmAction& action);
  int StateIndex(std::string_view name) const;
  void Load(const Vanto::Json& fields, Vanto::ContentContext& ctx);
  Vanto::Json Save(Vanto::ContentContext& ctx) const;

  std::string fsmName_ = "FSM";
  std::vector<std::unique_ptr<FsmState>> states_;
  std::vector<FsmTransition> globalTransitions_;
  std::vector<FsmEvent> events_;
  FsmVariables variables_;
  std::string sourceFile_;
  int startState_ = -1;  // -1: the first state
  FsmState* active_ = nullptr;
  bool initialised_ = false;
  bool enabledInHierarchy_ = false;  // between OnEnable and OnDisable
  bool restartOnEnable_ = true;
  bool halted_ = false;  // the loop guard stopped the current run
  int depth_ = 0;
  int transitionsInRun_ = 0;
  int unfinished_ = 0;        // actions of the active state that have not finished
  std::uint32_t serial_ = 0;  // counts state entries
  int triggerActions_ = 0;    // actions that asked for trigger notifications
  std::vector<FsmAction*> running_;  // actions of the active state unfinished after entry
  std::vector<Pending> queue_;
  std::size_t head_ = 0;
};

}  // namespace Statecraft
