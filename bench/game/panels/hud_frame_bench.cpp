// One frame of a level with the HUD up against the same level without it, both drawn by the
// software renderer at 540 x 960: the three-stage test level of the game's content, started by
// the game's own launch. Nine repetitions of each, interleaved, compared by their medians.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchReport.h"
#include "bench/support/HeadlessGame.h"
#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/data/KDSaveData.h"
#include "framework/ui/KDUIEvent.h"
#include "game/launch/UIConfig.h"

namespace {

struct Level : BenchGame::HeadlessGame {
  explicit Level(bool hud) : HeadlessGame("lwhud") {
    Kordo::KDDirector::SP().LoadScene("Tests/ThreeStages");
    app->Run(3);
    if (!hud) Kordo::KDEventManager::SP().ExecuteEvent(Kordo::KDUIEvent::UIDestory, Kordo::KDEventArgs{Game::LWUIConfig::GameUI});
    app->Run(10);  // rasters and texts made
  }
};

void BM_LevelFrameWithHud(benchmark::State& state) {
  Level level(true);
  for (auto _ : state) level.app->Step();
}
void BM_LevelFrameWithoutHud(benchmark::State& state) {
  Level level(false);
  for (auto _ : state) level.app->Step();
}
BENCHMARK(BM_LevelFrameWithHud)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LevelFrameWithoutHud)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results& r) {
    const double with = r.Ns("BM_LevelFrameWithHud/repeats:9");
    const double without = r.Ns("BM_LevelFrameWithoutHud/repeats:9");
    BenchReport::Figure("level_frame_with_hud_540x960", with / 1e6, "ms");
    BenchReport::Figure("level_frame_without_hud_540x960", without / 1e6, "ms");
    BenchReport::Ratio("level_frame_with_hud_vs_without", with / without, "<=", 1.3);
  });
}
