// Cold start: a new lwgame process, headless, on a data directory with a saved progress (so
// the launch scene goes on to "Welcome"), up to its first presented frame of "Welcome" (frame
// 2), against a bare program that initialises SDL, opens a window and presents one frame.
// Both are whole processes started the same way in the same run; the clock stops when the
// program reports its frame presented (lwgame's "ran 2 frames" line, the bare program's
// "presented"), so neither pays for its tear-down. The time to the end of the process is
// reported beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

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

// Starts `cmd` (its report on the pipe), times it to the first line that starts with
// `presented`, then waits for it to end.
void Run(benchmark::State& state, const std::string& cmd, const std::string& presented, const std::string& mustContain) {
  double toExit = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) {
      state.SkipWithError("popen failed");
      break;
    }
    char line[512];
    bool seen = false;
    double toFrame = 0;
    while (std::fgets(line, sizeof line, pipe)) {
      std::string l(line);
      if (!seen && l.rfind(presented, 0) == 0) {
        toFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seen = true;
        if (l.find(mustContain) == std::string::npos) state.SkipWithError(Command({"unexpected report: ", l}).c_str());
      }
    }
    int rc = ::pclose(pipe);
    toExit += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!seen || rc != 0) {
      state.SkipWithError(Command({"no presented frame from: ", cmd}).c_str());
      break;
    }
    state.SetIterationTime(toFrame);
  }
  state.counters["to_exit_ms"] = benchmark::Counter(toExit * 1e3 / double(std::max<benchmark::IterationCount>(1, state.iterations())));
}

void BM_LwgameToWelcome(benchmark::State& state) {
  Run(state, Command({Lwgame(), " --headless --frames 2 --data-dir ", Quoted(DataDir()), " 2>&1 >/dev/null"}), "lwgame: ran ",
      "scene \"Welcome\"");
}
BENCHMARK(BM_LwgameToWelcome)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareSdlFrame(benchmark::State& state) { Run(state, Command({Quoted(Here() / "bare_sdl_frame"), " 2>&1"}), "presented", ""); }
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    double game = r.Ns("BM_LwgameToWelcome/manual_time"), bare = r.Ns("BM_BareSdlFrame/manual_time");
    BenchReport::Figure("cold_start_lwgame_to_welcome", game / 1e6, "ms");
    BenchReport::Figure("cold_start_bare_sdl_frame", bare / 1e6, "ms");
    BenchReport::Figure("cold_start_lwgame_to_exit", r.Counter("BM_LwgameToWelcome/manual_time", "to_exit_ms"), "ms");
    BenchReport::Figure("cold_start_bare_sdl_to_exit", r.Counter("BM_BareSdlFrame/manual_time", "to_exit_ms"), "ms");
    BenchReport::Ratio("cold_start_lwgame_vs_bare_sdl", game / bare, "<=", 1.5);
  });
}
