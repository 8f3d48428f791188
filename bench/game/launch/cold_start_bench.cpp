// Cold start: a new lwgame process, headless, on a data directory with a saved progress (so
// the launch scene goes on to "Welcome"), up to its first presented frame of "Welcome" (frame
// 2), against a bare program that initialises SDL, opens a window and presents one frame.
// Both are whole processes started the same way in the same run; the clock stops when the
// program reports its frame presented (lwgame's "ran 2 frames" line, the bare program's
// "presented"), so neither pays for its tear-down. The time to the end of the process is
// reported beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/BenchReport.h"

namespace {

namespace fs = std::filesystem;

fs::path Here() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// A command line built by appending (GCC 12 warns wrongly on "'" + string).
std::string Command(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) out.append(p);
  return out;
}
std::string Quoted(const fs::path& p) { return Command({std::string(1, '\''), p.string(), std::string(1, '\'')}); }
std::string Lwgame() { return Quoted(Here().parent_path() / "app" / "lwgame"); }

std::string DataDir() {
  static const std::string dir = [] {
    fs::path d = fs::temp_directory_path() / "lwgame-cold-start-bench";
    fs::create_directories(d);
    // The first start goes to the introduction and writes the save; later ones go to Welcome.
    std::string cmd = Command({Lwgame(), " --headless --frames 2 --data-dir ", Quoted(d), " >/dev/null 2>&1"});
    if (std::system(cmd.c_str()) != 0) std::abort();
    return d.string();
  }();
  return dir;
}

// Starts `cmd` (its report on the pipe) and times it to the first line that starts with
// `presented`, then waits for it to end. Seconds to that line and to the end; nothing on failure.
struct Timing {
  double toFrame = 0, toExit = 0;
};
std::optional<Timing> TimeOnce(const std::string& cmd, const std::string& presented, const std::string& mustContain,
                               std::string& error) {
  auto start = std::chrono::steady_clock::now();
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) {
    error = "popen failed";
    return std::nullopt;
  }
  char line[512];
  bool seen = false;
  Timing t;
  while (std::fgets(line, sizeof line, pipe)) {
    std::string l(line);
    if (!seen && l.rfind(presented, 0) == 0) {
      t.toFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      seen = true;
      if (l.find(mustContain) == std::string::npos) error = Command({"unexpected report: ", l});
    }
  }
  int rc = ::pclose(pipe);
  t.toExit = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!seen || rc != 0) error = Command({"no presented frame from: ", cmd});
  if (!error.empty()) return std::nullopt;
  return t;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The two programs run in pairs, taking turns to go first, so that a burst of load on a
// shared machine falls on both alike; the medians keep a stray slow start from deciding it.
void BM_ColdStartPairs(benchmark::State& state) {
  const std::string game = Command({Lwgame(), " --headless --frames 2 --data-dir ", Quoted(DataDir()), " 2>&1 >/dev/null"});
  const std::string bare = Command({Quoted(Here() / "bare_sdl_frame"), " 2>&1"});
  std::vector<double> gameFrame, bareFrame, gameExit, bareExit;
  bool gameFirst = true;
  for (auto _ : state) {
    std::string error;
    std::optional<Timing> g, b;
    if (gameFirst) {
      g = TimeOnce(game, "lwgame: ran ", "scene \"Welcome\"", error);
      if (g) b = TimeOnce(bare, "presented", "", error);
    } else {
      b = TimeOnce(bare, "presented", "", error);
      if (b) g = TimeOnce(game, "lwgame: ran ", "scene \"Welcome\"", error);
    }
    gameFirst = !gameFirst;
    if (!g || !b) {
      state.SkipWithError(error.c_str());
      break;
    }
    gameFrame.push_back(g->toFrame);
    bareFrame.push_back(b->toFrame);
    gameExit.push_back(g->toExit);
    bareExit.push_back(b->toExit);
    state.SetIterationTime(g->toFrame + b->toFrame);
  }
  state.counters["game_ms"] = Median(gameFrame) * 1e3;
  state.counters["bare_ms"] = Median(bareFrame) * 1e3;
  state.counters["game_exit_ms"] = Median(gameExit) * 1e3;
  state.counters["bare_exit_ms"] = Median(bareExit) * 1e3;
  state.counters["pairs"] = double(gameFrame.size());
}
// Sixty pairs: a median of much fewer moves with the machine's load.
BENCHMARK(BM_ColdStartPairs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    const std::string c = "BM_ColdStartPairs/iterations:60/manual_time";
    const double game = r.Counter(c, "game_ms"), bare = r.Counter(c, "bare_ms");
    BenchReport::Figure("cold_start_pairs", r.Counter(c, "pairs"), "runs");
    BenchReport::Figure("cold_start_lwgame_to_welcome", game, "ms");
    BenchReport::Figure("cold_start_bare_sdl_frame", bare, "ms");
    BenchReport::Figure("cold_start_lwgame_to_exit", r.Counter(c, "game_exit_ms"), "ms");
    BenchReport::Figure("cold_start_bare_sdl_to_exit", r.Counter(c, "bare_exit_ms"), "ms");
    BenchReport::Ratio("cold_start_lwgame_vs_bare_sdl", game / bare, "<=", 1.5);
  });
}
