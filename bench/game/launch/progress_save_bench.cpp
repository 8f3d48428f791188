// One save of a progress with 1,000 levels: the JSON text, its encryption, and the whole write
// to the save store (temporary file, fsync, backup, rename). RATIO: the in-memory part (text and
// encryption, no disk) against a 2 ms budget per save; <= 1 meets it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/BenchReport.h"
#include "framework/data/KDEncrypt.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/UserData.h"

namespace {

const char* kKey = "com.kordo.lwgame";

Game::UserData Progress(int levels) {
  Game::UserData data;
  data.IsFirst = false;
  data.Levels.reserve(std::size_t(levels));
  for (int i = 0; i < levels; ++i)
    data.Levels.Add({"Level" + std::to_string(i), i + 1 < levels ? 2 : 1, i % 3 == 0, i % 7 == 0});
  for (int i = 0; i < 40; ++i) data.Achievements.push_back(i);
  return data;
}

void BM_Serialise(benchmark::State& state) {
  const Game::UserData data = Progress(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(data.ToJson());
}

void BM_SerialiseEncrypt(benchmark::State& state) {
  const Game::UserData data = Progress(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Kordo::KDEncrypt::Encrypt(data.ToJson(), kKey));
}

void BM_Save(benchmark::State& state) {
  const Game::UserData data = Progress(int(state.range(0)));
  std::string pattern = (std::filesystem::temp_directory_path() / "lwsave-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    state.SkipWithError("no scratch directory");
    return;
  }
  Kordo::KDSaveData store;
  store.Directory(pattern);
  store.Init(kKey);
  store.WriteData("UserData.kordo", data.ToJson());  // a current file, so the backup step runs too
  for (auto _ : state) benchmark::DoNotOptimize(store.WriteData("UserData.kordo", data.ToJson()));
  std::filesystem::remove_all(pattern);
}

BENCHMARK(BM_Serialise)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerialiseEncrypt)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    const double text = r.Ns("BM_Serialise/1000");
    const double memory = r.Ns("BM_SerialiseEncrypt/1000");
    const double save = r.Ns("BM_Save/1000/real_time");
    BenchReport::Figure("game_progress_save_1000_levels", save / 1e6, "ms");
    BenchReport::Figure("game_progress_json_1000_levels", text / 1e6, "ms");
    BenchReport::Figure("game_progress_json_encrypt_1000_levels", memory / 1e6, "ms");
    BenchReport::Ratio("game_progress_save_1000_levels_no_fsync_vs_2ms", memory / 2e6, "<=", 1.0);
  });
}
