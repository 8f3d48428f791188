#include "statecraft/FsmDot.h"

#include <algorithm>

#include "statecraft/Fsm.h"

namespace Statecraft {

namespace {

// Makes a DOT string: a"b becomes "a\"b". Backslashes in the input are doubled, so a caller that
// wants a line break in a label must pass a real newline, which turns into \n here.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

void AddEvent(FsmGraph& g, const std::string& e) {
  if (std::find(g.events.begin(), g.events.end(), e) == g.events.end()) g.events.push_back(e);
}

// Events used by a transition join the graph's event list even when "events" does not declare
// them; AddEvent keeps the first of equal names.
void ReadTransitions(const Vanto::Json& j, std::vector<std::pair<std::string, std::string>>& out, FsmGraph& g) {
  if (!j.is_object()) throw Vanto::FormatError("transitions must be an object {\"event\": \"state\"}");
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it.value().is_string()) throw Vanto::FormatError("transition on '" + it.key() + "' must name a state");
    out.emplace_back(it.key(), it.value().get<std::string>());
    AddEvent(g, it.key());
  }
}

}  // namespace

FsmGraph GraphOf(const Fsm& fsm) {
  FsmGraph g;
  g.name = fsm.FsmName();
  g.start = fsm.StartState();
  for (FsmEvent e : fsm.Events()) g.events.push_back(e.Name());
  for (auto& s : fsm.States()) {
    FsmGraph::State st{s->Name(), {}, {}};
    for (auto& a : s->Actions()) st.actions.push_back(a->ClassName());
    for (auto& t : s->Transitions()) st.transitions.emplace_back(t.event.Name(), t.target->Name());
    g.states.push_back(std::move(st));
  }
  for (auto& t : fsm.GlobalTransitions()) g.globalTransitions.emplace_back(t.event.Name(), t.target->Name());
  return g;
}

// Strict about what shapes the graph and lenient about the rest: malformed states or transitions
// throw, while malformed entries in "events" and "actions" are skipped.
FsmGraph GraphFromJson(const Vanto::Json& fields) {
  if (!fields.is_object()) throw Vanto::FormatError("the fields of an Fsm must be an object");
  FsmGraph g;
  g.name = fields.value("name", std::string("FSM"));
  if (fields.contains("events") && fields["events"].is_array())
    for (auto& e : fields["events"])
      if (e.is_string()) AddEvent(g, e.get<std::string>());
  if (fields.contains("states")) {
    if (!fields["states"].is_array()) throw Vanto::FormatError("\"states\" must be a list");
    for (auto& sj : fields["states"]) {
      if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string())
        throw Vanto::FormatError("a state needs {\"name\": text}");
      FsmGraph::State st{sj["name"].get<std::string>(), {}, {}};
      if (sj.contains("actions") && sj["actions"].is_array())
        for (auto& aj : sj["actions"])
          if (aj.is_object() && aj.contains("type") && aj["type"].is_string()) st.actions.push_back(aj["type"].get<std::string>());
      if (sj.contains("transitions")) ReadTransitions(sj["transitions"], st.transitions, g);
      g.states.push_back(std::move(st));
    }
  }
  if (fields.contains("globalTransitions")) ReadTransitions(fields["globalTransitions"], g.globalTransitions, g);
  // Without a usable "startState" the first state in the list is the start.
  if (fields.contains("startState") && fields["startState"].is_string()) g.start = fields["startState"].get<std::string>();
  else if (!g.states.empty()) g.start = g.states.front().name;
  return g;
}

std::string ToDot(const FsmGraph& g) {
  std::string out = "digraph " + Quote(g.name) + " {\n";
  out += "  rankdir=LR;\n  node [shape=box, style=rounded];\n";
  // The start is a small point with an arrow. The state it leads to gets its label from its own
  // node line further down.
  if (!g.start.empty()) out += "  \"__start\" [shape=point];\n  \"__start\" -> " + Quote(g.start) + ";\n";
  for (auto& s : g.states) {
    // One line per action under the name: state "Idle" with action "Wait" gives a box of two
    // lines.
    std::string label = s.name;
    for (auto& a : s.actions) label += "\n" + a;
    out += "  " + Quote(s.name) + " [label=" + Quote(label) + "];\n";
  }
  for (auto& s : g.states)
    for (auto& [event, to] : s.transitions)
      out += "  " + Quote(s.name) + " -> " + Quote(to) + " [label=" + Quote(event) + "];\n";
  for (auto& [event, to] : g.globalTransitions) {
    // The prefix keeps the event's node apart from a state of the same name: "HIT" gets node
    // "__global HIT" but is still labelled "HIT".
    std::string node = "__global " + event;
    out += "  " + Quote(node) + " [shape=plaintext, label=" + Quote(event) + "];\n";
    out += "  " + Quote(node) + " -> " + Quote(to) + " [style=dashed];\n";
  }
  if (!g.events.empty()) {
    std::string list;
    for (auto& e : g.events) list += (list.empty() ? "" : ", ") + e;
    out += "  label=" + Quote("events: " + list) + ";\n  labelloc=b;\n";
  }
  return out + "}\n";
}

}  // namespace Statecraft
