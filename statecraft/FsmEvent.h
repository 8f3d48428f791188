// Machine events are names. Each name is interned once, so an event is one pointer: transitions
// and event filters compare events without touching the text, and an action that sends the same
// event every frame never hashes it again.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Statecraft {

class FsmEvent {
public:
  FsmEvent() = default;  // none
  FsmEvent(std::string_view name);  // NOLINT: an empty name is none
  FsmEvent(const char* name) : FsmEvent(std::string_view(name ? name : "")) {}  // NOLINT
  FsmEvent(const std::string& name) : FsmEvent(std::string_view(name)) {}      // NOLINT

  // The event a state receives when every one of its actions has finished.
  static FsmEvent Finished();

  bool IsNone() const { return name_ == nullptr; }
  const std::string& Name() const;
  const void* Id() const { return name_; }

  friend bool operator==(FsmEvent a, FsmEvent b) { return a.name_ == b.name_; }

private:
  const std::string* name_ = nullptr;
};

inline constexpr const char* kFinishedEvent = "FINISHED";

}  // namespace Statecraft

template <>
struct std::hash<Statecraft::FsmEvent> {
  std::size_t operator()(Statecraft::FsmEvent e) const noexcept { return std::hash<const void*>()(e.Id()); }
};
