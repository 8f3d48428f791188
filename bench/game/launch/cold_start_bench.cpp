// Cold start: a new lwgame process, headless, on a data directory with a saved progress (so
// the launch scene goes on to "Welcome"), up to the first presented frame of "Welcome" (frame
// 2), against a bare program that initialises SDL, opens a window and presents one frame.
// Both are whole processes started the same way in the same run.
#include <benchmark/benchmark.h>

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

void Run(benchmark::State& state, const std::string& cmd) {
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError(Command({"failed: ", cmd}).c_str());
}

void BM_LwgameToWelcome(benchmark::State& state) {
  Run(state, Command({Lwgame(), " --headless --frames 2 --data-dir ", Quoted(DataDir()), " >/dev/null 2>&1"}));
}
BENCHMARK(BM_LwgameToWelcome)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSdlFrame(benchmark::State& state) { Run(state, Command({Quoted(Here() / "bare_sdl_frame"), " >/dev/null 2>&1"})); }
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    double game = r.Ns("BM_LwgameToWelcome/real_time"), bare = r.Ns("BM_BareSdlFrame/real_time");
    BenchReport::Figure("cold_start_lwgame_to_welcome", game / 1e6, "ms");
    BenchReport::Figure("cold_start_bare_sdl_frame", bare / 1e6, "ms");
    BenchReport::Ratio("cold_start_lwgame_vs_bare_sdl", game / bare, "<=", 1.5);
  });
}
