// The action reference made from the registry.
#include "statecraft/FsmReference.h"

#include <algorithm>

namespace Statecraft {

// Works on a throwaway instance. Reset has to come before Fields, because the visitor records what
// the members hold at that moment and those must be the defaults.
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

// Integers take the dump path at the end, so 10 keeps its zero. Floats get six decimals from
// std::to_string: 0.5 goes from "0.500000" to "0.5", and 1.0 from "1.000000" through "1." to "1".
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

// A bare pipe would end the Markdown table cell early, so "a|b" becomes "a\|b".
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
    // A group that matches no registered action leaves no heading and raises no error.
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

std::string WithReferences(const std::string& document) {
  std::string out;
  std::size_t at = 0;
  int parts = 0;
  for (;;) {
    const auto begin = document.find(kReferenceBegin, at);
    if (begin == std::string::npos || document.compare(begin, kReferenceEnd.size(), kReferenceEnd) == 0) break;
    const auto tail = document.find(kReferenceBeginTail, begin);
    // A missing tail is passed on as npos, so both gaps end in the same error below.
    const auto end = tail == std::string::npos ? tail : document.find(kReferenceEnd, tail);
    if (tail == std::string::npos || end == std::string::npos)
      throw Vanto::FormatError("a part \"" + std::string(kReferenceBegin) + "...\" is not closed by \"" +
                               std::string(kReferenceEnd) + "\"");
    std::vector<std::string> groups;
    const std::string list = document.substr(begin + kReferenceBegin.size(), tail - begin - kReferenceBegin.size());
    // For "Flow, Variables" (15 characters) the first comma at 4 gives "Flow"; the rest is trimmed
    // to "Variables", p becomes 16 and the loop ends. Blank entries are dropped.
    for (std::size_t p = 0; p <= list.size();) {
      auto comma = list.find(',', p);
      if (comma == std::string::npos) comma = list.size();
      std::string g = list.substr(p, comma - p);
      g.erase(0, g.find_first_not_of(' '));
      g.erase(g.find_last_not_of(' ') + 1);
      if (!g.empty()) groups.push_back(g);
      p = comma + 1;
    }
    const auto from = tail + kReferenceBeginTail.size();
    // The copied text includes the opening marker, and the old body up to `end` is left out. The
    // closing marker is copied later, so both markers survive.
    out += document.substr(at, from - at) + "\n\n" + ActionReference(groups);
    at = end;
    ++parts;
  }
  if (parts == 0)
    throw Vanto::FormatError("the document has no part \"" + std::string(kReferenceBegin) + "<groups>" +
                             std::string(kReferenceBeginTail) + "\"");
  return out + document.substr(at);
}

}  // namespace Statecraft
