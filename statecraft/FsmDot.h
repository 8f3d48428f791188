// A machine's graph as Graphviz DOT text, for the content tools and the docs: states (with their
// actions), transitions labelled by event, global transitions from a dashed event node, the start
// marker and the machine's events. The graph comes from a live machine or straight from the
// fields of an Fsm component, without building it (no app needed).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Fields.h"

namespace Statecraft {

class Fsm;

struct FsmGraph {
  struct State {
    std::string name;
    std::vector<std::string> actions;                               // class names
    std::vector<std::pair<std::string, std::string>> transitions;  // event, target
  };
  std::string name;
  std::string start;
  std::vector<State> states;
  std::vector<std::pair<std::string, std::string>> globalTransitions;
  std::vector<std::string> events;
};

FsmGraph GraphOf(const Fsm& fsm);
// Throws FormatError when the fields are not shaped like a machine.
FsmGraph GraphFromJson(const Vanto::Json& fields);
std::string ToDot(const FsmGraph& graph);

}  // namespace Statecraft
