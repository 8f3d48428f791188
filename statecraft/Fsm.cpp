// The state machine's runtime: the graph in code, entering and leaving states, events, the
// queue and the loop guard. Reading and writing a machine's content is in FsmContent.cpp.
#include "statecraft/Fsm.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"

namespace Statecraft {

// Runs a machine one step at a time. Outside calls such as Update, SendEvent or a physics callback
// open a run through RunStep; whatever the actions send meanwhile goes into queue_ and is drained
// when the step ends. Events pass the active state's filters, then its transitions, then the
// global ones, and a match leads through Transition to ExitState and EnterState. serial_ ties a
// finish notice to the state entry that caused it, and unfinished_ tells when that notice is due.
static Vanto::RegisterComponent<Fsm> reg("Fsm");

namespace {

const std::string kNoState;

std::string ActionPlace(const Fsm& fsm, const FsmAction& a, const char* step) {
  return fsm.Describe() + ", state '" + a.State().Name() + "', action '" + a.ClassName() + "', " + step;
}

}  // namespace

// --- FsmState ---

FsmAction& FsmState::AddAction(std::unique_ptr<FsmAction> action) {
  // The action is bound to its machine and state before Reset, so Reset can already use both, for
  // example to request trigger callbacks.
  if (!action) throw Vanto::ArgumentError("FsmState::AddAction: null action");
  action->fsm_ = fsm_;
  action->state_ = this;
  action->Reset();
  filters_ += action->filters_;
  exits_ += action->exits_;
  actions_.push_back(std::move(action));
  FsmAction& a = *actions_.back();
  // Initialise has already made its awake pass over the graph, so a late action is woken here.
  if (fsm_->initialised_) Vanto::Guarded([&] { return ActionPlace(*fsm_, a, "awake"); }, [&] { a.Awake(); });
  // Joining the active state delays its FINISHED until this action is done too. It gets
  // every-frame steps, but its OnEnter is not called here.
  if (fsm_->active_ == this) {
    ++fsm_->unfinished_;
    fsm_->running_.push_back(&a);
  }
  return a;
}

// The target must already exist, so add the states first. Both checks come before any change, and
// a failed call leaves the graph as it was.
void FsmState::AddTransition(FsmEvent event, std::string_view target) {
  if (event.IsNone()) throw Vanto::ArgumentError("A transition needs an event.");
  int index = fsm_->StateIndex(target);
  if (index < 0) throw Vanto::ArgumentError(fsm_->Describe() + " has no state \"" + std::string(target) + "\".");
  fsm_->DeclareEvent(event);
  for (auto& t : transitions_)
    if (t.event == event) {
      t.target = fsm_->states_[index].get();
      return;
    }
  transitions_.push_back({event, fsm_->states_[index].get()});
}

FsmState* FsmState::TargetOf(FsmEvent event) const {
  for (const FsmTransition& t : transitions_)
    if (t.event == event) return t.target;
  return nullptr;
}

// --- Fsm: graph ---

Fsm::Fsm() = default;
Fsm::~Fsm() = default;

Fsm* Fsm::Find(const Vanto::Stagebit* on, std::string_view fsmName) {
  if (!on) return nullptr;
  for (Fsm* f : on->GetComponents<Fsm>())
    if (f->FsmName() == fsmName) return f;
  return nullptr;
}

FsmState& Fsm::AddState(std::string name) {
  if (StateIndex(name) >= 0) throw Vanto::KeyError(Describe() + " already has a state \"" + name + "\".");
  int index = int(states_.size());
  // Each state is held by pointer, so its address stays the same when the vector grows;
  // transitions and active_ rely on that.
  states_.push_back(std::unique_ptr<FsmState>(new FsmState(this, std::move(name), index)));
  return *states_.back();
}

FsmState* Fsm::FindState(std::string_view name) const {
  int i = StateIndex(name);
  return i < 0 ? nullptr : states_[i].get();
}

int Fsm::StateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i]->Name() == name) return int(i);
  return -1;
}

void Fsm::AddGlobalTransition(FsmEvent event, std::string_view target) {
  if (event.IsNone()) throw Vanto::ArgumentError("A transition needs an event.");
  int index = StateIndex(target);
  if (index < 0) throw Vanto::ArgumentError(Describe() + " has no state \"" + std::string(target) + "\".");
  DeclareEvent(event);
  for (auto& t : globalTransitions_)
    if (t.event == event) {
      t.target = states_[index].get();
      return;
    }
  globalTransitions_.push_back({event, states_[index].get()});
}

void Fsm::DeclareEvent(FsmEvent event) {
  if (event.IsNone()) return;
  for (FsmEvent e : events_)
    if (e == event) return;
  events_.push_back(event);
}

// Runs no exit steps. active_ and running_ point into states_ and must be dropped together with
// it.
void Fsm::Clear() {
  states_.clear();
  globalTransitions_.clear();
  events_.clear();
  variables_.Clear();
  startState_ = -1;
  active_ = nullptr;
  running_.clear();
  triggerActions_ = 0;
}

std::string Fsm::Describe() const {
  Vanto::Stagebit* s = GetStagebit();
  return "Fsm '" + fsmName_ + "' on '" + (s ? s->Name() : std::string("?")) + "'";
}

// --- Fsm: running ---

const std::string& Fsm::StartState() const {
  if (states_.empty()) return kNoState;
  return states_[startState_ < 0 ? 0 : startState_]->Name();
}

void Fsm::StartState(std::string_view name) {
  int i = StateIndex(name);
  if (i < 0) throw Vanto::ArgumentError(Describe() + " has no state \"" + std::string(name) + "\".");
  startState_ = i;
}

const std::string& Fsm::ActiveStateName() const { return active_ ? active_->Name() : kNoState; }

bool Fsm::Running() const { return initialised_ && enabledInHierarchy_ && !IsDestroyRequested(); }

template <class F>
void Fsm::RunStep(F&& step) {
  // The outermost step starts a new transition count. The queue is not cleared here, because it
  // may hold events sent before the machine started.
  if (depth_ == 0) {
    transitionsInRun_ = 0;
    halted_ = false;
  }
  struct Depth {
    Fsm& f;
    explicit Depth(Fsm& fsm) : f(fsm) { ++f.depth_; }
    // Being a destructor, this also runs when the step throws, so depth_ stays balanced. Entries
    // left behind by a halted run are discarded instead of reaching the next run.
    ~Depth() {
      if (--f.depth_ == 0) {
        f.queue_.clear();
        f.head_ = 0;
      }
    }
  } depth(*this);
  step();
  // Nested steps leave the queue to the outermost one, which keeps handling from becoming
  // recursive.
  if (depth_ == 1) Drain();
}

void Fsm::Drain() {
  while (head_ < queue_.size() && !halted_) {
    // Copied, not referenced: handling it may push more entries and reallocate queue_.
    Pending p = queue_[head_++];
    Handle(p);
  }
}

void Fsm::Push(Pending p) {
  if (!halted_) queue_.push_back(p);
}

void Fsm::Handle(const Pending& p) {
  switch (p.kind) {
    case Pending::Kind::Event: HandleEvent(p.event); break;
    case Pending::Kind::Finished:
      // A notice from an earlier entry is stale. If entry 4 queued its finish behind an event that
      // led to entry 5, serial 4 no longer matches and the new state is not finished by mistake.
      if (active_ && p.serial == serial_) HandleEvent(FsmEvent::Finished());
      break;
    case Pending::Kind::Switch: Transition(p.state); break;
  }
}

void Fsm::SendEvent(FsmEvent event) {
  if (event.IsNone()) return;
  if (!initialised_ && enabledInHierarchy_ && !IsDestroyRequested()) {
    // Not started yet (another machine of the scene started first): kept for right after the
    // start state's entry, so the order in which a scene's machines start does not lose events.
    Push({Pending::Kind::Event, event});
    return;
  }
  if (!Running()) return;
  if (depth_ > 0) {
    Push({Pending::Kind::Event, event});
    return;
  }
  RunStep([&] { HandleEvent(event); });
}

// A switch goes straight to Transition, so event filters and transition tables have no say in it.
void Fsm::SetState(std::string_view name) {
  int i = StateIndex(name);
  if (i < 0) throw Vanto::ArgumentError(Describe() + " has no state \"" + std::string(name) + "\".");
  if (!initialised_) {
    startState_ = i;
    return;
  }
  if (depth_ > 0) {
    Push({Pending::Kind::Switch, {}, states_[i].get()});
    return;
  }
  RunStep([&] { Transition(states_[i].get()); });
}

// Filters are asked in action order, and the first to return true eats the event. A state's own
// transition wins over a global one for the same event; without either, the event is dropped.
void Fsm::HandleEvent(FsmEvent event) {
  FsmState* s = active_;
  if (!s) return;
  if (s->filters_ > 0)
    for (auto& a : s->actions_) {
      if (!a->filters_) continue;
      bool eaten = false;
      Vanto::Guarded([&] { return ActionPlace(*this, *a, "event filter"); }, [&] { eaten = a->OnEvent(event); });
      if (eaten) return;
    }
  FsmState* target = s->TargetOf(event);
  if (!target)
    for (const FsmTransition& t : globalTransitions_)
      if (t.event == event) {
        target = t.target;
        break;
      }
  if (target) Transition(target);
}

void Fsm::Transition(FsmState* target) {
  // With the limit at 1000, transition 1000 still runs and the 1001st is refused, leaving the
  // current state active. Entering the start state is not counted, as it calls EnterState
  // directly.
  if (++transitionsInRun_ > kMaxTransitionsPerRun) {
    halted_ = true;
    Vanto::Debug::LogError(Describe() + ": more than " + std::to_string(kMaxTransitionsPerRun) +
                           " transitions in one step, stopped in state '" + ActiveStateName() +
                           "' (an endless loop of transitions?)");
    return;
  }
  ExitState();
  EnterState(target);
}

void Fsm::ExitState() {
  FsmState* s = active_;
  if (!s) return;
  // Exit steps run while active_ is still set. Events they send while the machine is running are
  // queued and meet the next state, not this one.
  if (s->exits_ > 0)
    for (auto& a : s->actions_)
      if (a->exits_) Vanto::Guarded([&] { return ActionPlace(*this, *a, "exit"); }, [&] { a->OnExit(); });
  active_ = nullptr;
  unfinished_ = 0;
  // Emptying the list also ends an every-frame pass in progress, since Update checks the size on
  // each round.
  running_.clear();
}

void Fsm::EnterState(FsmState* s) {
  active_ = s;
  ++serial_;
  // Set before the entry steps, because an action may finish inside OnEnter and count it down.
  // With three actions of which two finish on entry, 1 remains and FINISHED waits for the third.
  unfinished_ = int(s->actions_.size());
  if (unfinished_ == 0) Push({Pending::Kind::Finished, {}, nullptr, serial_});
  // An action only ever finishes itself, so each flag can be reset right before its entry.
  const std::uint32_t entry = serial_;
  for (auto& a : s->actions_) {
    // An entry step that deactivated the machine's object has left the state already.
    if (active_ != s || serial_ != entry) break;
    a->finished_ = false;
    Vanto::Guarded([&] { return ActionPlace(*this, *a, "entry"); }, [&] { a->OnEnter(); });
  }
  // The every-frame pass visits only the actions still running after their entry, so a state of
  // many one-shot actions costs one visit a frame, not one per action.
  if (active_ == s && serial_ == entry) {
    running_.clear();
    for (auto& a : s->actions_)
      if (!a->finished_) running_.push_back(a.get());
  }
}

void Fsm::ActionFinished(FsmAction&) {
  // The last action to finish raises the notice. Inside a step it is queued; from a callback
  // between steps it opens a run of its own.
  if (--unfinished_ > 0) return;
  Pending p{Pending::Kind::Finished, {}, nullptr, serial_};
  if (depth_ > 0) Push(p);
  else if (Running()) RunStep([&] { Handle(p); });
}

void Fsm::Initialise() {
  if (initialised_) return;
  // Set before the run, so that events sent from awake steps count as sent to a running machine
  // and are queued until the start state has been entered.
  initialised_ = true;
  RunStep([&] {
    // Actions of all states are woken before the first entry step, not just those of the start
    // state.
    for (auto& s : states_)
      for (auto& a : s->actions_)
        Vanto::Guarded([&] { return ActionPlace(*this, *a, "awake"); }, [&] { a->Awake(); });
    if (!states_.empty()) EnterState(states_[startState_ < 0 ? 0 : startState_].get());
  });
}

void Fsm::Start() { Initialise(); }

void Fsm::Update() {
  if (!active_ || unfinished_ == 0) return;
  RunStep([&] {
    // By index: an every-frame step may add an action to the state.
    for (std::size_t i = 0; i < running_.size(); ++i) {
      FsmAction* a = running_[i];
      // Finished actions stay in running_ until the state is left and are skipped here.
      if (a->finished_) continue;
      Vanto::Guarded([&] { return ActionPlace(*this, *a, "every frame"); }, [&] { a->OnUpdate(); });
    }
    // An action that finished in its every-frame step has queued "FINISHED".
  });
}

void Fsm::OnEnable() {
  enabledInHierarchy_ = true;
  // The first enable comes before Initialise and only sets the flag. Without restartOnEnable_ the
  // active state survives a disable, and Update simply carries on with it.
  if (initialised_ && restartOnEnable_ && !active_ && !states_.empty())
    RunStep([&] { EnterState(states_[startState_ < 0 ? 0 : startState_].get()); });
}

void Fsm::OnDisable() {
  // Cleared before the exit steps, so events these send to their own machine are ignored.
  enabledInHierarchy_ = false;
  if (initialised_ && restartOnEnable_ && active_) RunStep([&] { ExitState(); });
}

void Fsm::OnDestroy() {
  if (active_) RunStep([&] { ExitState(); });
  // If the object is destroyed during one of its own steps, this stops the drain and refuses
  // further entries.
  halted_ = true;
}

template <class F>
void Fsm::ForwardPhysics(const char* step, F&& call) {
  // triggerActions_ counts the whole machine, so a machine without interested actions skips the
  // run altogether.
  if (triggerActions_ == 0 || !active_) return;
  RunStep([&] {
    for (auto& a : active_->actions_)
      if (a->wantsTriggers_) Vanto::Guarded([&] { return ActionPlace(*this, *a, step); }, [&] { call(*a); });
  });
}

void Fsm::OnTriggerEnter2D(Vanto::Collider2D* other) {
  ForwardPhysics("trigger enter", [&](FsmAction& a) { a.OnTriggerEnter2D(other); });
}
void Fsm::OnTriggerStay2D(Vanto::Collider2D* other) {
  ForwardPhysics("trigger stay", [&](FsmAction& a) { a.OnTriggerStay2D(other); });
}
void Fsm::OnTriggerExit2D(Vanto::Collider2D* other) {
  ForwardPhysics("trigger exit", [&](FsmAction& a) { a.OnTriggerExit2D(other); });
}
// Collisions use the same wantsTriggers_ flag as triggers; there is no separate request for them.
void Fsm::OnCollisionEnter2D(Vanto::Collider2D* other) {
  ForwardPhysics("collision enter", [&](FsmAction& a) { a.OnCollisionEnter2D(other); });
}
void Fsm::OnCollisionExit2D(Vanto::Collider2D* other) {
  ForwardPhysics("collision exit", [&](FsmAction& a) { a.OnCollisionExit2D(other); });
}

}  // namespace Statecraft
