// Reading a machine's graph from content and writing it back (the format: docs/statecraft.md).
#include "engine/core/Fields.h"
#include "statecraft/Fsm.h"

namespace Statecraft {

namespace {

// Restores the content context's place when loading leaves, by error or not.
struct WhereGuard {
  Vanto::ContentContext& ctx;
  std::string saved;
  ~WhereGuard() { ctx.where = saved; }
};

// Fails on a key that is not in allowed, so a misspelling such as "transition" is reported instead
// of being ignored.
void CheckKeys(const Vanto::Json& j, std::initializer_list<const char*> allowed, Vanto::ContentContext& ctx, const std::string& what) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : allowed) ok = ok || it.key() == k;
    if (!ok) ctx.Fail(what + "unknown key '" + it.key() + "'");
  }
}

}  // namespace

// --- Fsm: content ---

void Fsm::Fields(Vanto::FieldVisitor& v) {
  // Both directions walk this one list, so a key that Load or Save handles must also stand here,
  // or it does not pass through the visitor. It also sets the order in which keys are written.
  static const char* const kKeys[] = {"name", "restartOnEnable", "startState", "events", "variables", "globalTransitions", "states"};
  if (v.Reading()) {
    Vanto::Json graph = Vanto::Json::object();
    for (const char* k : kKeys) {
      Vanto::Json value;
      v(k, value);
      // Dropping nulls lets Load take contains() to mean that a value was given; an explicit null
      // in content counts as left out.
      if (!value.is_null()) graph[k] = std::move(value);
    }
    Load(graph, v.Context());
  } else {
    Vanto::Json graph = Save(v.Context());
    for (const char* k : kKeys)
      if (graph.contains(k)) v(k, graph[k]);
  }
}

// Builds the machine in dependency order: variables and events, all states by name, each state's
// transitions and actions, then global transitions and the start state. Inputs bind to variables
// by name and transitions look up their targets, so both must exist first. The code counts on Fail
// not returning: the lines after a check use the value as if the check had passed.
void Fsm::Load(const Vanto::Json& g, Vanto::ContentContext& ctx) {
  if (initialised_) throw Vanto::ArgumentError(Describe() + ": a running machine cannot be reloaded.");
  WhereGuard guard{ctx, ctx.where};
  // The place grows as loading goes deeper. With an outer place of "X", an error can read "X,
  // machine 'Door', state 'Open', action #2 'Wait'".
  const std::string base = ctx.where.empty() ? std::string() : ctx.where + ", ";
  Clear();
  sourceFile_ = ctx.file;
  if (g.contains("name")) {
    if (!g["name"].is_string() || g["name"].get<std::string>().empty()) ctx.Fail("\"name\" must be a non-empty text");
    fsmName_ = g["name"].get<std::string>();
  }
  const std::string machine = base + "machine '" + fsmName_ + "'";
  ctx.where = machine;
  if (g.contains("restartOnEnable")) {
    if (!g["restartOnEnable"].is_boolean()) ctx.Fail("\"restartOnEnable\" must be true or false");
    restartOnEnable_ = g["restartOnEnable"].get<bool>();
  }
  if (g.contains("variables")) variables_.Read(g["variables"], ctx);
  if (g.contains("events")) {
    if (!g["events"].is_array()) ctx.Fail("\"events\" must be a list of names");
    for (const auto& e : g["events"]) {
      if (!e.is_string() || e.get<std::string>().empty()) ctx.Fail("an event name must be a non-empty text, got " + e.dump());
      DeclareEvent(FsmEvent(e.get<std::string>()));
    }
  }
  const Vanto::Json noStates = Vanto::Json::array();
  const Vanto::Json& states = g.contains("states") ? g["states"] : noStates;
  if (!states.is_array()) ctx.Fail("\"states\" must be a list");
  // All states first, so transitions may lead to states later in the list.
  for (const auto& sj : states) {
    if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string() || sj["name"].get<std::string>().empty())
      ctx.Fail("a state needs {\"name\": text}, got " + sj.dump().substr(0, 60));
    std::string name = sj["name"].get<std::string>();
    if (StateIndex(name) >= 0) ctx.Fail("state '" + name + "' is declared twice");
    AddState(name);
  }
  // Shared by state and global transitions; add decides where a pair goes. Targets are looked up
  // among the declared states, so this may run only after the loop above.
  auto readTransitions = [&](const Vanto::Json& tj, auto&& add) {
    if (!tj.is_object()) ctx.Fail("transitions must be an object {\"event\": \"state\"}");
    for (auto it = tj.begin(); it != tj.end(); ++it) {
      if (!it.value().is_string()) ctx.Fail("transition on '" + it.key() + "' must name a state");
      std::string to = it.value().get<std::string>();
      if (it.key().empty()) ctx.Fail("a transition needs an event name");
      if (StateIndex(to) < 0) ctx.Fail("transition on '" + it.key() + "' leads to unknown state '" + to + "'");
      add(FsmEvent(it.key()), to);
    }
  };
  // Until Load leaves, by error or not, inputs written as {"var": name} are looked up in this
  // machine's variables.
  detail::BindScope scope(&variables_);
  for (std::size_t si = 0; si < states.size(); ++si) {
    const Vanto::Json& sj = states[si];
    // One index serves both lists. This relies on Clear leaving no states and on the loop above
    // adding one per entry, in list order.
    FsmState& state = *states_[si];
    const std::string place = machine + ", state '" + state.Name() + "'";
    ctx.where = place;
    CheckKeys(sj, {"name", "actions", "transitions"}, ctx, "");
    if (sj.contains("transitions"))
      readTransitions(sj["transitions"], [&](FsmEvent e, const std::string& to) { state.AddTransition(e, to); });
    if (!sj.contains("actions")) continue;
    if (!sj["actions"].is_array()) ctx.Fail("\"actions\" must be a list");
    int n = 0;
    for (const auto& aj : sj["actions"]) {
      ++n;
      // Goes back to the state's place, so a malformed entry is not reported under the action
      // before it.
      ctx.where = place;
      if (!aj.is_object() || !aj.contains("type") || !aj["type"].is_string())
        ctx.Fail("action #" + std::to_string(n) + " needs {\"type\": \"<class>\"}, got " + aj.dump().substr(0, 60));
      std::string type = aj["type"].get<std::string>();
      ctx.where = place + ", action #" + std::to_string(n) + " '" + type + "'";
      CheckKeys(aj, {"type", "inputs"}, ctx, "");
      FsmActionRegistry::Factory make = FsmActionRegistry::Find(type);
      if (!make) ctx.Fail("unknown action '" + type + "'");
      FsmAction& action = state.AddAction(make());
      if (!aj.contains("inputs")) continue;
      if (!aj["inputs"].is_object()) ctx.Fail("\"inputs\" must be an object");
      Vanto::FieldVisitor fv(aj["inputs"], ctx);
      action.Fields(fv);
      // Asked after Fields, once the action has named its inputs to the visitor; what is left over
      // is a name the action does not take.
      auto unknown = fv.UnknownKeys();
      if (!unknown.empty()) ctx.Fail("unknown input '" + unknown.front() + "'");
    }
    // A loop of its own, because the one above moves on early for an action without "inputs", and
    // such an action may lack a required one.
    for (const auto& a : state.Actions())
      if (std::string problem = a->InputProblem(); !problem.empty()) {
        // The address difference gives the position: for the third action it is 2, plus 1 makes 3,
        // the number n had above. This needs a to be a reference into contiguous storage.
        ctx.where = place + ", action #" + std::to_string(&a - &state.Actions()[0] + 1) + " '" + a->ClassName() + "'";
        ctx.Fail(problem);
      }
  }
  ctx.where = machine;
  if (g.contains("globalTransitions"))
    readTransitions(g["globalTransitions"], [&](FsmEvent e, const std::string& to) { AddGlobalTransition(e, to); });
  if (g.contains("startState")) {
    if (!g["startState"].is_string()) ctx.Fail("\"startState\" must name a state");
    std::string start = g["startState"].get<std::string>();
    startState_ = StateIndex(start);
    if (startState_ < 0) ctx.Fail("unknown start state '" + start + "'");
  }
}

Vanto::Json Fsm::Save(Vanto::ContentContext& ctx) const {
  Vanto::Json g = Vanto::Json::object();
  g["name"] = fsmName_;
  g["restartOnEnable"] = restartOnEnable_;
  // Left out when there are no states, since Load rejects a start state it cannot find.
  if (!states_.empty()) g["startState"] = StartState();
  Vanto::Json events = Vanto::Json::array();
  for (FsmEvent e : events_) events.push_back(e.Name());
  g["events"] = events;
  g["variables"] = variables_.Write(ctx);
  Vanto::Json globals = Vanto::Json::object();
  for (auto& t : globalTransitions_) globals[t.event.Name()] = t.target->Name();
  g["globalTransitions"] = globals;
  Vanto::Json states = Vanto::Json::array();
  for (auto& s : states_) {
    Vanto::Json sj{{"name", s->Name()}};
    Vanto::Json actions = Vanto::Json::array();
    for (auto& a : s->actions_) {
      Vanto::Json inputs = Vanto::Json::object();
      Vanto::FieldVisitor fv(&inputs, ctx);
      // The same Fields call that reads the inputs writes them here, so both directions share the
      // input names.
      a->Fields(fv);
      actions.push_back({{"type", a->ClassName()}, {"inputs", inputs}});
    }
    sj["actions"] = actions;
    Vanto::Json transitions = Vanto::Json::object();
    for (auto& t : s->transitions_) transitions[t.event.Name()] = t.target->Name();
    sj["transitions"] = transitions;
    states.push_back(sj);
  }
  g["states"] = states;
  return g;
}

}  // namespace Statecraft
