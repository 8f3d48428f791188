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

// The groups of the standard actions, in the order the docs list them.
const std::vector<std::string>& StandardActionGroups();

// The inputs of an action class with their kinds and the defaults its reset step gives.
std::vector<Vanto::FieldInfo> DescribeInputs(const ActionInfo& action);

// Markdown for the actions of the given groups, group by group, actions by name.
std::string ActionReference(const std::vector<std::string>& groups);

inline constexpr std::string_view kReferenceBegin = "<!-- standard actions: begin (made by fsmdoc) -->";
inline constexpr std::string_view kReferenceEnd = "<!-- standard actions: end -->";

// The document with the part between the markers replaced by `reference`; throws FormatError
// when the markers are missing.
std::string WithReference(const std::string& document, const std::string& reference);

}  // namespace Statecraft
