/*
 * Holds one process-wide log behind a mutex. The logging calls all end in Write, which prints the
 * line to stderr if echo is on and then appends it to a bounded buffer; Captured, Contains and
 * ClearCaptured work on that same buffer under the same lock.
 */
#include "engine/core/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace Vanto {
namespace {

constexpr std::size_t kCapacity = 20000;

struct LogState {
  std::mutex mutex;
  std::deque<LogEntry> lines;
  // Read once, when the state is first built. Only the variable's presence counts, so
  // VANTO_LOG_QUIET=0 silences stderr too.
  bool echo = std::getenv("VANTO_LOG_QUIET") == nullptr;
};

// Never destroyed: a worker thread (a long track's converter) may still log while the process
// runs its exit handlers, and must not find the log freed under it.
LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "";
}

}  // namespace

void Debug::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // A string_view need not end in a zero byte, so its length goes along as the precision. Printing
  // under the lock keeps stderr in the buffer's order.
  if (s.echo) std::fprintf(stderr, "%s%.*s\n", Prefix(level), int(message.size()), message.data());
  if (s.lines.size() == kCapacity) s.lines.pop_front();
  s.lines.push_back({level, std::string(message)});
}

void Debug::Log(std::string_view message) { Write(LogLevel::Info, message); }
void Debug::LogWarning(std::string_view message) { Write(LogLevel::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogLevel::Error, message); }

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogEntry> Debug::Captured() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return {s.lines.begin(), s.lines.end()};
}

void Debug::ClearCaptured() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.lines.clear();
}

bool Debug::Contains(std::string_view fragment, LogLevel level) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  for (auto& e : s.lines)
    if (e.level == level && e.message.find(fragment) != std::string::npos) return true;
  return false;
}

bool Debug::Contains(std::string_view fragment) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  for (auto& e : s.lines)
    if (e.message.find(fragment) != std::string::npos) return true;
  return false;
}

std::size_t Debug::Capacity() { return kCapacity; }

void Debug::Echo(bool on) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.echo = on;
}

// Rethrowing is how the text inside an exception_ptr is reached; error must not be null, which
// rethrow_exception does not allow.
void Debug::LogException(std::string_view where, const std::exception_ptr& error) {
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "unknown exception";
  }
  std::string line;
  if (!where.empty()) {
    line.append(where);
    line.append(": ");
  }
  line.append(text);
  LogError(line);
}

}  // namespace Vanto
