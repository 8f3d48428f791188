#include "statecraft/FsmEvent.h"

#include <unordered_set>

namespace Statecraft {

namespace {
// Grows only; a node-based set keeps every interned text at its address for the whole run.
std::unordered_set<std::string>& Names() {
  static std::unordered_set<std::string> names;
  return names;
}
const std::string kEmpty;
}  // namespace

FsmEvent::FsmEvent(std::string_view name) {
  if (name.empty()) return;
  name_ = &*Names().emplace(name).first;
}

FsmEvent FsmEvent::Finished() {
  static const FsmEvent finished(kFinishedEvent);
  return finished;
}

const std::string& FsmEvent::Name() const { return name_ ? *name_ : kEmpty; }

}  // namespace Statecraft
