// The engine log: every line goes to stderr and into a bounded buffer that tests read, so exact
// messages can be asserted. Also the one helper that runs a callback and logs what it throws.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Vanto {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
};

class Debug {
public:
  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Lines kept for tests, oldest first; at most Capacity() are kept.
  static std::vector<LogEntry> Captured();
  static void ClearCaptured();
  static bool Contains(std::string_view fragment, LogLevel level);
  static bool Contains(std::string_view fragment);
  static std::size_t Capacity();

  // Whether lines are also printed to stderr (default: yes, unless VANTO_LOG_QUIET is set).
  static void Echo(bool on);

  // Logs the current exception as an error, prefixed with where it was caught.
  static void LogException(std::string_view where, const std::exception_ptr& error);
};

// Runs fn and turns any exception into a logged error: an error ends that callback only.
// `where` is a text, or a callable that makes it (only when something was thrown).
template <class F, class W>
bool Guarded(W&& where, F&& fn) noexcept {
  try {
    fn();
    return true;
  } catch (...) {
    try {
      if constexpr (std::is_invocable_v<W>) Debug::LogException(where(), std::current_exception());
      else Debug::LogException(std::string_view(where), std::current_exception());
    } catch (...) {
    }
    return false;
  }
}

}  // namespace Vanto
