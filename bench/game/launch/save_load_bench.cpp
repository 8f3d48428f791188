// Reading saved progress of 1,000 to 100,000 levels from its JSON text: the time must grow with
// the text, not with its square.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/support/BenchReport.h"
#include "game/launch/UserData.h"

namespace {

std::string SaveText(int levels) {
  Game::UserData data;
  data.Levels.reserve(std::size_t(levels));
  // Names are distinct and the flags vary with the index: Level3 gets 2 and true, Level4 gets 1
  // and false.
  for (int i = 0; i < levels; ++i) data.Levels.Add({"Level" + std::to_string(i), i % 2 ? 2 : 1, i % 3 == 0, false});
  for (int i = 0; i < 50; ++i) data.Achievements.push_back(i);
  return data.ToJson();
}

void BM_SaveLoad(benchmark::State& state) {
  // Built once, before the timed loop, so only parsing and the freeing of each result are
  // measured.
  const std::string text = SaveText(int(state.range(0)));
  for (auto _ : state) {
    Game::UserData data = Game::UserData::FromJson(text);
    // A load that drops levels would look fast, so a wrong count fails the run.
    if (data.Levels.size() != std::size_t(state.range(0))) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(data.Levels.size());
  }
  // Levels per second stays level across the sizes if time is linear; quadratic time would cut it
  // tenfold at each step.
  state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}

// The sizes and the minimum time become part of each result's name, which main looks up, so change
// both together.
BENCHMARK(BM_SaveLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    std::printf("\n");
    for (int n : {1000, 10000, 100000})
      BenchReport::Figure("save_load_" + std::to_string(n) + "_levels_ms", r.Ns("BM_SaveLoad/" + std::to_string(n) + "/min_time:0.200") / 1e6, "ms");
  });
}
