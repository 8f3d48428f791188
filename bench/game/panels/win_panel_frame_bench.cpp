// One frame of a level with the win panel up (its dim over the whole screen, the card, texts
// and buttons) against the same level without it, drawn by the software renderer at 540 x 960:
// the three-stage test level of the game's content, started by the game's own launch. Nine
// repetitions of each, interleaved, compared by their medians.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/BenchReport.h"
#include "bench/support/HeadlessGame.h"
#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUIEvent.h"
#include "game/launch/UIConfig.h"

namespace {

struct Level : BenchGame::HeadlessGame {
  explicit Level(bool panel) : HeadlessGame("lwwin") {
    Kordo::KDDirector::SP().LoadScene("Tests/ThreeStages");
    app->Run(3);
    if (panel) Kordo::KDEventManager::SP().ExecuteEvent(Kordo::KDUIEvent::UIShow, Kordo::KDEventArgs{Game::LWUIConfig::GameWinPanel});
    app->Run(120);  // the panel's pop-in over, rasters and texts made
  }
};

void BM_LevelFrameWithWinPanel(benchmark::State& state) {
  Level level(true);
  for (auto _ : state) level.app->Step();
}
void BM_LevelFrameWithoutWinPanel(benchmark::State& state) {
  Level level(false);
  for (auto _ : state) level.app->Step();
}
BENCHMARK(BM_LevelFrameWithWinPanel)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LevelFrameWithoutWinPanel)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results& r) {
    const double with = r.Ns("BM_LevelFrameWithWinPanel/repeats:9");
    const double without = r.Ns("BM_LevelFrameWithoutWinPanel/repeats:9");
    BenchReport::Figure("win_panel.frame_540x960", with / 1e6, "ms");
    BenchReport::Figure("win_panel.level_frame_without_540x960", without / 1e6, "ms");
  });
}
