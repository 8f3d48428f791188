// The base of state actions and their registry by class name. An action belongs to one state of
// one machine. Its steps, in the order the machine calls them: Reset (defaults, before content
// sets the inputs), Awake (once, when the machine initialises), OnEnter (each time its state
// becomes active), OnUpdate (every frame while its state is active and it has not finished),
// OnEvent (the event filter: returning true consumes the event), OnExit (when the state is left).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "statecraft/FsmEvent.h"
#include "statecraft/FsmInputs.h"

namespace Vanto {
class Collider2D;
class FieldVisitor;
class Stagebit;
}  // namespace Vanto

namespace Statecraft {

class Fsm;
class FsmState;

class FsmAction {
public:
  FsmAction() = default;
  virtual ~FsmAction() = default;
  FsmAction(const FsmAction&) = delete;
  FsmAction& operator=(const FsmAction&) = delete;

  // Sets the inputs to their defaults; content then sets the inputs it names.
  virtual void Reset() {}
  virtual void Awake() {}
  virtual void OnEnter() {}
  virtual void OnUpdate() {}
  virtual void OnExit() {}
  virtual bool OnEvent(FsmEvent /*event*/) { return false; }
  // Called only after RequestTriggerCallbacks(), while the action's state is active: the 2D
  // trigger and collision notifications of the machine's object.
  virtual void OnTriggerEnter2D(Vanto::Collider2D* /*other*/) {}
  virtual void OnTriggerStay2D(Vanto::Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Vanto::Collider2D* /*other*/) {}
  virtual void OnCollisionEnter2D(Vanto::Collider2D* /*other*/) {}
  virtual void OnCollisionExit2D(Vanto::Collider2D* /*other*/) {}
  // The inputs, by name, for content.
  virtual void Fields(Vanto::FieldVisitor& /*v*/) {}
  // What is wrong with the inputs as content set them (a required input left out, an input that
  // must be bound to a variable given as a constant), or empty. Checked when the machine loads,
  // so a mistake is a content error naming file, machine, state and action.
  virtual std::string InputProblem() const { return {}; }

  // Reports the action finished for this entry of its state; when every action of the state has
  // finished, the state receives "FINISHED". Finishing ends only the every-frame step.
  void Finish();
  bool Finished() const { return finished_; }

  Fsm& Machine() const { return *fsm_; }
  FsmState& State() const { return *state_; }
  // The object that carries the machine.
  Vanto::Stagebit* Owner() const;
  // The registered class name (the C++ name when unregistered).
  std::string ClassName() const;

  // Creates an action of class T. The machine skips the event-filter and exit calls of classes
  // that do not override them (most actions), which keeps an event to a typical state cheap.
  template <class T>
  static std::unique_ptr<FsmAction> Make() {
    auto a = std::make_unique<T>();
    // An override that is not public cannot be inspected; it is then assumed to exist.
    if constexpr (requires { &T::OnEvent; })
      a->filters_ = !std::is_same_v<decltype(&T::OnEvent), bool (FsmAction::*)(FsmEvent)>;
    if constexpr (requires { &T::OnExit; })
      a->exits_ = !std::is_same_v<decltype(&T::OnExit), void (FsmAction::*)()>;
    return a;
  }

  // Sends an event to the own machine, or to a target through it.
  void SendEvent(FsmEvent event) const;
  void SendEvent(const FsmEventTarget& target, FsmEvent event) const;
  // The action warning log (and the engine log, as a warning).
  void LogWarning(std::string_view message) const;

protected:
  // Asks the machine to forward the 2D trigger and collision notifications to this action.
  void RequestTriggerCallbacks();

private:
  friend class Fsm;
  friend class FsmState;
  Fsm* fsm_ = nullptr;
  FsmState* state_ = nullptr;
  bool finished_ = false;
  bool wantsTriggers_ = false;
  bool filters_ = true;  // unknown classes are assumed to override both
  bool exits_ = true;
};

// What the registry knows of an action class: its name, the group it is listed under in the
// docs and the tools (empty: not listed), and a one-line description.
struct ActionInfo {
  std::string name;
  std::string group;
  std::string description;
  std::unique_ptr<FsmAction> (*make)();
};

class FsmActionRegistry {
public:
  using Factory = std::unique_ptr<FsmAction> (*)();
  static void Add(std::string name, std::type_index type, Factory make, std::string group = {},
                  std::string description = {});
  // Null when no action of that name is registered.
  static Factory Find(std::string_view name);
  static const ActionInfo* Info(std::string_view name);
  static std::string NameOf(const FsmAction& action);
  static std::vector<std::string> Names();
  // Every registered action, by name.
  static std::vector<const ActionInfo*> All();
};

// static Statecraft::RegisterAction<LWPickUpItem> reg("LWPickUpItem");
// static Statecraft::RegisterAction<Wait> reg("Wait", "Flow", "Waits ... then finishes.");
template <class T>
struct RegisterAction {
  explicit RegisterAction(const char* name, const char* group = "", const char* description = "") {
    FsmActionRegistry::Add(name, typeid(T), &FsmAction::Make<T>, group, description);
  }
};

}  // namespace Statecraft
