// Checks of the state machines of every built scene and template: events sent that nothing
// handles, transitions on events nothing sends, states nothing reaches, and the machines,
// states and variables that game actions name by text. Also notes what the table checks need
// (object names, items picked up, achievements awarded).
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/ContentCheck.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "game/actions/LWStageTransition.h"
#include "game/check/GameCheck.h"
#include "statecraft/Fsm.h"

namespace Game::Check {

// The static is created on the first call, so code that runs during static initialisation can use
// it whatever the order of the source files. Each FileCheck adds its findings to this one object.
Facts& Shared() {
  static Facts facts;
  return facts;
}

namespace {

using Statecraft::Fsm;
using Statecraft::FsmAction;
using Statecraft::FsmState;
using Vanto::Json;

// Event inputs an action listens for instead of sending.
bool Listens(const std::string& cls, const std::string& input) {
  // These inputs are left out of the sent events, as they would otherwise make an event nobody
  // sends look sent. Takes counts them as handling the event instead.
  return (cls == "FinishOnEvent" && input == "event") || (cls == "LWAnimatorEventToState" && input == "listenerEvent");
}

// Component classes that send an event to a machine from code, and the event.
const std::vector<std::pair<std::string, std::string>> kSentByComponents = {
    {"Level25Pao", "GameOver"}, {"Level24PTGame", "GameOver"}};

// An action together with its inputs as written values, so the checks can look inputs up by name
// without knowing the action's class. The index counts from 0 within the state; messages show it
// plus one.
struct Action {
  FsmAction* action;
  int index;
  std::string cls;
  std::vector<Vanto::FieldInfo> inputs;

  // Null means there is no input of that name, which is different from an input whose written
  // value is a JSON null. The pointer leads into inputs and is valid only while that list is
  // unchanged.
  const Json* Input(const std::string& name) const {
    for (auto& i : inputs)
      if (i.name == name) return &i.defaultValue;
    return nullptr;
  }
};

// Runs a Fields method with a visitor that records each field's name, kind and value instead of
// loading it. If the visit throws, the fields gathered up to then are still returned.
std::vector<Vanto::FieldInfo> Describe(const std::function<void(Vanto::FieldVisitor&)>& fields) {
  std::vector<Vanto::FieldInfo> out;
  Vanto::ContentContext ctx;
  Vanto::FieldVisitor v(&out, ctx);
  try {
    fields(v);
  } catch (const std::exception&) {
    // A value that cannot be written out (a record argument) only hides that field.
  }
  return out;
}

// An object named by a written input: "owner", a handle, or unknown (a variable) as null.
Vanto::Stagebit* ObjectOf(const Json& j, const Fsm& machine) {
  // A null value counts as the owner, the object carrying the machine.
  if (j.is_null() || j == "owner") return machine.GetStagebit();
  if (j.is_object() && j.contains("handle") && j["handle"].is_number_unsigned()) {
    // The handle packs two 32-bit numbers into 64 bits, upper half first: 0x0000000200000005 is
    // split into {2, 5}.
    std::uint64_t bits = j["handle"].get<std::uint64_t>();
    Vanto::Object* o = Vanto::detail::ResolveHandle({std::uint32_t(bits >> 32), std::uint32_t(bits)});
    if (auto* s = dynamic_cast<Vanto::Stagebit*>(o)) return s;
    // A handle may also name a component, in which case the object it sits on is meant.
    if (auto* c = dynamic_cast<Vanto::Component*>(o)) return c->GetStagebit();
  }
  return nullptr;
}

Fsm* MachineOf(const Json& j) {
  if (!j.is_object() || !j.contains("handle") || !j["handle"].is_number_unsigned()) return nullptr;
  std::uint64_t bits = j["handle"].get<std::uint64_t>();
  // The cast gives null for a handle to anything other than a machine. Callers take null as
  // undecidable and report nothing.
  return dynamic_cast<Fsm*>(Vanto::detail::ResolveHandle({std::uint32_t(bits >> 32), std::uint32_t(bits)}));
}

std::string MachinePlace(const Fsm& m) { return "object '" + m.GetStagebit()->Name() + "', machine '" + m.FsmName() + "'"; }

std::string ActionPlace(const Fsm& m, const FsmState& s, const Action& a) {
  return MachinePlace(m) + ", state '" + s.Name() + "', action #" + std::to_string(a.index + 1) + " '" + a.cls + "'";
}

// Each object is visited before its children, depth first.
void Walk(Vanto::Stagebit* s, const std::function<void(Vanto::Stagebit*)>& f) {
  if (!s) return;
  f(s);
  Vanto::Transform* t = s->GetTransform();
  for (int i = 0; i < t->ChildCount(); ++i) Walk(t->GetChild(i)->GetStagebit(), f);
}

// Every event name inside a written value: call-list entries that call SendEvent with a text.
void CallListEvents(const Json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    auto m = j.find("method");
    auto a = j.find("arg");
    // Only a text argument counts as an event name. The search goes on below a matching entry,
    // since call lists may lie at any depth.
    if (m != j.end() && *m == "SendEvent" && a != j.end() && a->is_string()) out.insert(a->get<std::string>());
    for (auto& v : j) CallListEvents(v, out);
  } else if (j.is_array()) {
    for (auto& v : j) CallListEvents(v, out);
  }
}

// An input holds one event name or a list of them, possibly nested. Empty texts and values of
// other kinds, such as null, add nothing.
void EventNames(const Json& j, std::vector<std::string>& out) {
  if (j.is_string() && !j.get<std::string>().empty()) out.push_back(j.get<std::string>());
  else if (j.is_array())
    for (auto& e : j) EventNames(e, out);
}

// Checks one built file. The constructor gathers the machines, the events sent by components and
// the inputs of every action; Run then collects what the actions send before it examines any
// machine. The order matters because a machine may be driven, or have a state named, by another
// one that comes later in the file. Questions one file cannot settle are left in Shared().
class FileCheck {
public:
  FileCheck(const std::string& file, const std::vector<Vanto::Stagebit*>& roots, Vanto::ContentReport& report)
      : file_(file), report_(report), strict_(Shared().levelScenes.count(file) > 0) {
    BuiltFacts& facts = Shared().built[file];
    // The length test keeps the subtraction from wrapping around. For a.scene.json, 12 characters
    // long, the comparison starts at 1 and covers the remaining 11.
    facts.scene = file.size() > 11 && file.compare(file.size() - 11, 11, ".scene.json") == 0;
    for (Vanto::Stagebit* r : roots)
      Walk(r, [&](Vanto::Stagebit* s) {
        facts.objectNames.insert(s->Name());
        for (Vanto::Component* c : s->Components()) {
          if (auto* fsm = dynamic_cast<Fsm*>(c)) {
            machines_.push_back(fsm);
            // A machine skips the component tests below; its actions are read in the second loop.
            continue;
          }
          std::string cls = Vanto::ComponentRegistry::NameOf(*c);
          for (auto& [sender, event] : kSentByComponents)
            if (cls == sender) sent_.insert(event);
          // Kept for CheckReach, where such a component makes its start state an entry point of
          // the machines on the same object.
          if (dynamic_cast<LWStageTransitionStatecraft*>(c)) stageTransitions_.insert(s);
          // A clip's "SendEvent" event sends its text to the animator object's machines.
          if (auto* animator = dynamic_cast<Vanto::Animator*>(c); animator && animator->Controller())
            for (const auto& layer : animator->Controller()->Layers())
              for (const auto& state : layer.states)
                if (state.clip)
                  for (const auto& e : state.clip->Events())
                    if (e.function == "SendEvent" && e.arg.GetKind() == Vanto::Boxed::Kind::String) sent_.insert(e.arg.AsString());
          // Call lists can sit in any component's fields, so every described value is searched.
          for (auto& f : Describe([&](Vanto::FieldVisitor& v) { c->Fields(v); })) CallListEvents(f.defaultValue, sent_);
        }
      });
    for (Fsm* m : machines_)
      for (auto& state : m->States()) {
        // Keyed by the state's address, because two machines may have states of the same name.
        auto& list = actions_[state.get()];
        int index = 0;
        for (auto& a : state->Actions()) {
          // The view borrows the action from its state, so a FileCheck must not be used after the
          // built objects are gone.
          Action view{a.get(), index++, Statecraft::FsmActionRegistry::NameOf(*a), {}};
          view.inputs = Describe([&](Vanto::FieldVisitor& v) { a->Fields(v); });
          list.push_back(std::move(view));
        }
      }
  }

  void Run() {
    BuiltFacts& facts = Shared().built[file_];
    // What is sent, and the states named by text, first: the checks below compare with them.
    for (Fsm* m : machines_)
      for (auto& state : m->States())
        for (const Action& a : actions_[state.get()]) {
          // Has to run for every action before CheckReach, which treats the states noted here as
          // reachable.
          Note(facts, *m, *state, a);
          for (auto& in : a.inputs) {
            // CheckMachine applies the same filter, so an input counted as a send here is also
            // checked there for a receiver.
            if (Listens(a.cls, in.name) || (in.kind != "event" && in.kind != "list of event")) continue;
            std::vector<std::string> names;
            EventNames(in.defaultValue, names);
            sent_.insert(names.begin(), names.end());
          }
          if (a.cls == "SendMessage") {
            const Json* method = a.Input("method");
            const Json* text = a.Input("stringValue");
            // SendMessage calls a method by its name, so the event stands in the text argument and
            // not in an input of kind event.
            if (method && *method == "SendEvent" && text && text->is_string()) sent_.insert(text->get<std::string>());
          }
        }
    // Another file may send what a machine here waits for, so the names are also gathered across
    // files for the transitions left in unsent.
    for (const std::string& e : sent_) Shared().sentAnywhere.insert(e);
    for (Fsm* m : machines_) CheckMachine(*m);
  }

private:
  void Error(const std::string& place, const std::string& message, const char* code) { report_.Error(file_, place, message, code); }
  void Warning(const std::string& place, const std::string& message, const char* code) {
    report_.Warning(file_, place, message, code);
  }
  // Certain only where nothing but the content sends events.
  void Fault(const std::string& place, const std::string& message, const char* code) {
    if (strict_) Error(place, message, code);
    else Warning(place, message, code);
  }

  // Items, achievements, and states other machines switch to by name.
  void Note(BuiltFacts& facts, Fsm& m, FsmState& s, const Action& a) {
    std::string place = ActionPlace(m, s, a);
    // emplace keeps the first entry for an id, so an item picked up by two actions of a file is
    // noted at the first one.
    if (a.cls == "LWPickUpItem")
      if (const Json* id = a.Input("ItemID"); id && id->is_number_integer()) facts.pickedItems.emplace(id->get<int>(), Place{file_, place});
    if (a.cls == "LWAchievement")
      if (const Json* id = a.Input("AchievementID"); id && id->is_number_integer()) facts.awarded.emplace(id->get<int>(), Place{file_, place});
    const Json* fsmRef = a.Input("FsmComponent");
    const Json* stateName = a.Input("StateName");
    // Recognised by its two inputs rather than by class, so any action that has both is covered.
    if (fsmRef && stateName && stateName->is_string()) {
      Fsm* target = MachineOf(*fsmRef);
      // The machine cannot be determined from the written value, so the state name cannot be
      // checked.
      if (!target) return;
      const std::string& name = stateName->get<std::string>();
      if (!target->FindState(name))
        Error(place + ", field 'StateName'", "machine '" + target->FsmName() + "' on '" + target->GetStagebit()->Name() +
                                                 "' has no state '" + name + "'",
              "fsm-state");
      else
        namedStates_[target].insert(name);
    }
  }

  // Whether state s of m takes the event: its transition, a global one, or an action listening.
  bool Takes(const Fsm& m, const FsmState& s, const std::string& event) {
    Statecraft::FsmEvent e(event);
    if (s.TargetOf(e)) return true;
    for (auto& t : m.GlobalTransitions())
      if (t.event == e) return true;
    // For a state the constructor did not gather, operator[] adds an empty list, so this lookup
    // changes the map and the method cannot be const.
    for (const Action& a : actions_[&s])
      for (auto& in : a.inputs)
        if (Listens(a.cls, in.name) && in.defaultValue == event) return true;
    return false;
  }

  bool AnyStateTakes(const Fsm& m, const std::string& event) {
    for (auto& s : m.States())
      if (Takes(m, *s, event)) return true;
    return false;
  }

  // A broadcast needs one taker among the file's machines. Any other send is checked against its
  // target: if the sending state takes the event itself, nothing is said; if only another state of
  // the same machine does, that is a warning; if no state does, Fault decides how serious it is. A
  // send to a different machine passes as soon as one of its states takes the event, because which
  // state it will be in is not known here.
  void CheckSend(Fsm& m, FsmState& s, const Action& a, const std::string& input, const std::string& event) {
    std::string place = ActionPlace(m, s, a) + ", field '" + input + "'";
    if (a.cls == "BroadcastEvent") {
      for (Fsm* other : machines_)
        if (AnyStateTakes(*other, event)) return;
      // Only this file's machines were asked, so the finding is never more than a warning.
      Warning(place, "no machine of this file handles the broadcast event '" + event + "'", "event-unhandled");
      return;
    }
    Fsm* target = &m;
    // Either spelling of the input is accepted; an action with neither sends to its own machine.
    if (const Json* t = a.Input("eventTarget") ? a.Input("eventTarget") : a.Input("EventTarget")) {
      target = ResolveTarget(*t, m, ActionPlace(m, s, a));
      // Null means either undecidable or already reported by ResolveTarget, so nothing is added.
      if (!target) return;
    }
    // The sending state is asked first, because AnyStateTakes would be true for it as well and
    // lead to the warning below.
    if (target == &m && Takes(m, s, event)) return;
    if (AnyStateTakes(*target, event)) {
      if (target == &m)
        Warning(place, "state '" + s.Name() + "' does not handle the event '" + event + "' it sends; only another state does",
                "event-unhandled");
      return;
    }
    Fault(place, "no state of machine '" + target->FsmName() + "' on '" + target->GetStagebit()->Name() +
                     "' handles the event '" + event + "'",
          "event-unhandled");
  }

  // The machine an event target names, or null when only the running game can tell.
  Fsm* ResolveTarget(const Json& t, Fsm& m, const std::string& place) {
    // The target is written as self, as an object whose fsm entry is a machine handle, or as an
    // object entry with an optional fsmName. Any other text is undecidable.
    if (t.is_null() || t == "self") return &m;
    if (!t.is_object()) return nullptr;
    if (t.contains("fsm")) return MachineOf(t["fsm"]);
    Vanto::Stagebit* object = ObjectOf(t.value("object", Json("owner")), m);
    if (!object) return nullptr;
    const Json name = t.value("fsmName", Json());
    if (name.is_null()) {
      // Without a name the object's first machine is meant. The object itself is known at this
      // point, so finding no machine is an error rather than an open question.
      Fsm* first = object->GetComponent<Fsm>();
      if (!first) Error(place + ", field 'eventTarget'", "object '" + object->Name() + "' has no state machine", "fsm-name");
      return first;
    }
    if (!name.is_string()) return nullptr;
    Fsm* found = Fsm::Find(object, name.get<std::string>());
    if (!found)
      Error(place + ", field 'eventTarget'", "object '" + object->Name() + "' has no machine '" + name.get<std::string>() + "'",
            "fsm-name");
    return found;
  }

  // Checks the machine and the variable that an LWItemDrop names by text. A machine name that is
  // not plain text, or an object that cannot be determined, ends the check without a report.
  void CheckItemDrop(Fsm& m, FsmState& s, const Action& a) {
    const Json* fsmName = a.Input("fsmName");
    const Json* variable = a.Input("variableName");
    if (!fsmName || !fsmName->is_string()) return;
    Vanto::Stagebit* object = ObjectOf(a.Input("stagebit") ? *a.Input("stagebit") : Json("owner"), m);
    if (!object) return;
    std::string place = ActionPlace(m, s, a);
    Fsm* target = Fsm::Find(object, fsmName->get<std::string>());
    if (!target) {
      Error(place + ", field 'fsmName'", "object '" + object->Name() + "' has no machine '" + fsmName->get<std::string>() + "'",
            "fsm-name");
      return;
    }
    // The type is part of the lookup, and the variable has to be an int one for the name to count.
    if (variable && variable->is_string() && !target->FindVariable(variable->get<std::string>(), Statecraft::VarType::Int))
      Error(place + ", field 'variableName'",
            "machine '" + target->FsmName() + "' has no int variable '" + variable->get<std::string>() + "'", "fsm-variable");
  }

  void CheckMachine(Fsm& m) {
    for (auto& state : m.States())
      for (const Action& a : actions_[state.get()]) {
        if (a.cls == "LWItemDrop") CheckItemDrop(m, *state, a);
        for (auto& in : a.inputs) {
          if (Listens(a.cls, in.name) || (in.kind != "event" && in.kind != "list of event")) continue;
          std::vector<std::string> names;
          EventNames(in.defaultValue, names);
          for (auto& e : names) CheckSend(m, *state, a, in.name, e);
        }
      }
    // Transitions on events nothing in this file sends: decided once every file is read.
    auto noteTransition = [&](const std::string& place, const Statecraft::FsmEvent& e) {
      // Passed over are transitions without an event, those on kFinishedEvent and those whose
      // event this file sends. This needs sent_ to be complete, which it is once Run's first loop
      // has ended.
      if (e.IsNone() || e.Name() == Statecraft::kFinishedEvent || sent_.count(e.Name())) return;
      Shared().unsent.push_back({{file_, place}, e.Name(), strict_});
    };
    for (auto& state : m.States())
      for (auto& t : state->Transitions())
        noteTransition(MachinePlace(m) + ", state '" + state->Name() + "', transition '" + t.event.Name() + "'", t.event);
    for (auto& t : m.GlobalTransitions())
      noteTransition(MachinePlace(m) + ", global transition '" + t.event.Name() + "'", t.event);
    CheckReach(m);
  }

  // Spreads from the entry points: the start state, the targets of global transitions, states
  // named by StateName inputs and the stage transition's start state. With A as start and
  // transitions A to B and C to B, A and B are reached while C is reported, since leading
  // somewhere does not make a state reachable.
  void CheckReach(Fsm& m) {
    if (m.States().empty()) return;
    std::set<const FsmState*> reached;
    std::vector<const FsmState*> todo;
    auto reach = [&](const FsmState* s) {
      // insert tells whether the state is new, so each one is queued once and a loop from A to B
      // and back ends. Null, as from a name that is not found, is ignored.
      if (s && reached.insert(s).second) todo.push_back(s);
    };
    reach(m.FindState(m.StartState()));
    for (auto& t : m.GlobalTransitions()) reach(t.target);
    for (auto& name : namedStates_[&m]) reach(m.FindState(name));
    if (stageTransitions_.count(m.GetStagebit())) reach(m.FindState(LWStageTransitionStatecraft::StartStateName));
    while (!todo.empty()) {
      const FsmState* s = todo.back();
      todo.pop_back();
      for (auto& t : s->Transitions()) reach(t.target);
    }
    // Goes through the machine's own list, which keeps the warnings in its order; the set is
    // sorted by address.
    for (auto& s : m.States())
      if (!reached.count(s.get()))
        Warning(MachinePlace(m) + ", state '" + s->Name() + "'", "no transition reaches this state", "state-unreached");
  }

  std::string file_;
  Vanto::ContentReport& report_;
  bool strict_;
  std::vector<Fsm*> machines_;
  std::map<const FsmState*, std::vector<Action>> actions_;
  // Events sent by this file's components and machines, complete only after Run's first loop.
  std::set<std::string> sent_;
  // Per target machine, the states named by StateName inputs; Note adds a name only after
  // FindState has found it.
  std::map<const Fsm*, std::set<std::string>> namedStates_;
  std::set<const Vanto::Stagebit*> stageTransitions_;
};

// The initialiser registers the check while statics are set up, and the variable exists only for
// that effect. Each built file gets a new FileCheck, so nothing but Shared() carries over from one
// file to the next.
[[maybe_unused]] const bool registered = [] {
  Vanto::RegisterBuiltCheck([](const std::string& file, const std::vector<Vanto::Stagebit*>& roots, Vanto::ContentReport& report) {
    FileCheck(file, roots, report).Run();
  });
  return true;
}();

}  // namespace

}  // namespace Game::Check
