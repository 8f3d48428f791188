// The reference of the registered actions, made from the registry itself: each action's
// description and its inputs with their kinds and defaults. docs/statecraft.md holds the
// standard actions' part of it between two markers; `fsmdoc` rewrites or checks that part.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "statecraft/FsmAction.h"

namespace Statecraft {

// The inputs of an action class with their kinds and the defaults its reset step gives.
std::vector<Vanto::FieldInfo> DescribeInputs(const ActionInfo& action);

// Markdown for the actions of the given groups, group by group, actions by name.
std::string ActionReference(const std::vector<std::string>& groups);

// A document holds one or more parts made from the registry, each between
//   <!-- actions: Flow, Variables (made by fsmdoc) -->   and   <!-- actions: end -->
// naming the groups it lists.
inline constexpr std::string_view kReferenceBegin = "<!-- actions: ";
inline constexpr std::string_view kReferenceBeginTail = " (made by fsmdoc) -->";
inline constexpr std::string_view kReferenceEnd = "<!-- actions: end -->";

// The document with every such part made anew from the registry; throws FormatError when the
// document has none or a part is not closed.
std::string WithReferences(const std::string& document);

}  // namespace Statecraft
