// The action reference made from the registry.
#include "statecraft/FsmReference.h"

#include <algorithm>

namespace Statecraft {

const std::vector<std::string>& StandardActionGroups() {
  static const std::vector<std::string> groups = {"Flow",      "Variables", "Objects",  "Transform",
                                                  "Rendering", "Physics",   "Messages", "UI"};
  return groups;
}

std::vector<Vanto::FieldInfo> DescribeInputs(const ActionInfo& action) {
  std::unique_ptr<FsmAction> a = action.make();
  a->Reset();
  std::vector<Vanto::FieldInfo> out;
  Vanto::ContentContext ctx;
  Vanto::FieldVisitor v(&out, ctx);
  a->Fields(v);
  return out;
}

namespace {

std::string DefaultText(const Vanto::Json& j) {
  if (j.is_null()) return "none";
  if (j.is_number_float()) {
    // Defaults are small round numbers; print them without float noise.
    std::string s = std::to_string(j.get<double>());
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return "`" + s + "`";
  }
  return "`" + j.dump() + "`";
}

std::string Escape(std::string s) {
  std::string out;
  for (char c : s) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

}  // namespace

std::string ActionReference(const std::vector<std::string>& groups) {
  std::string out;
  for (const std::string& group : groups) {
    std::vector<const ActionInfo*> actions;
    for (const ActionInfo* a : FsmActionRegistry::All())
      if (a->group == group) actions.push_back(a);
    if (actions.empty()) continue;
    out += "### " + group + "\n\n";
    for (const ActionInfo* a : actions) {
      out += "**`" + a->name + "`**: " + a->description + "\n\n";
      auto inputs = DescribeInputs(*a);
      if (inputs.empty()) {
        out += "No inputs.\n\n";
        continue;
      }
      out += "| Input | Kind | Default |\n|---|---|---|\n";
      for (const auto& f : inputs)
        out += "| `" + f.name + "` | " + Escape(f.kind) + " | " + Escape(DefaultText(f.defaultValue)) + " |\n";
      out += "\n";
    }
  }
  return out;
}

std::string WithReference(const std::string& document, const std::string& reference) {
  const auto begin = document.find(kReferenceBegin);
  const auto end = document.find(kReferenceEnd);
  if (begin == std::string::npos || end == std::string::npos || end < begin)
    throw Vanto::FormatError("the document has no part between \"" + std::string(kReferenceBegin) + "\" and \"" +
                             std::string(kReferenceEnd) + "\"");
  const auto from = begin + kReferenceBegin.size();
  return document.substr(0, from) + "\n\n" + reference + document.substr(end);
}

}  // namespace Statecraft
