// Opening the card book of 60 levels (ten pages of six) to its first presented frame, against
// opening an empty scene the same way: the game's content and launch, drawn by the software
// renderer at 540 x 960. Each opening starts from a blank scene; nine interleaved repetitions
// of each, compared by their medians.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchReport.h"
#include "engine/core/App.h"
#include "engine/core/Platform.h"
#include "engine/core/Debug.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "framework/core/KDDirector.h"
#include "tests/game/stages/CardBookContent.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLevels = 60;

struct Game {
  std::string dir;
  std::unique_ptr<Vanto::App> app;
  Game() {
    Vanto::Debug::Echo(false);
    dir = (fs::temp_directory_path() / "lwbook-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    const fs::path content = fs::path(dir) / "content", data = fs::path(dir) / "data";
    fs::copy(Vanto::DirectoryContent::DefaultRoot(), content, fs::copy_options::recursive);
    fs::create_directories(data);
    auto write = [&](const char* file, const std::string& text) { std::ofstream(content / file) << text; };
    write("Configs/LevelCfg.json", StagesTest::Levels(kLevels));
    write("Scenes/StageScene.scene.json", StagesTest::CardBook(content / "Scenes/StageScene.scene.json", kLevels / 6));
    write("Scenes/Blank.scene.json", StagesTest::kRoom);
    write("Scenes/Empty.scene.json", StagesTest::kRoom);
    Vanto::NullPlatform::Options po;
    po.contentRoot = content.string();
    po.device.screenWidth = 540;
    po.device.screenHeight = 960;
    po.device.persistentDataPath = data.string();
    Vanto::AppOptions ao;
    ao.platform = std::make_unique<Vanto::NullPlatform>(po);
    app = std::make_unique<Vanto::App>(std::move(ao));
    Vanto::SdlRenderDevice::InstallOffscreen(*app);
    app->Start();
    app->Run(3);
    Open("StageScene");  // rasters, texts and resources made once
  }
  ~Game() {
    app.reset();
    fs::remove_all(dir);
  }
  // The load is carried out at the start of the next frame, which then presents the scene.
  void Open(const char* scene) {
    Kordo::KDDirector::SP().LoadScene(scene);
    app->Step();
  }
};

void Opening(benchmark::State& state, const char* scene) {
  Game game;
  for (auto _ : state) {
    state.PauseTiming();
    game.Open("Blank");
    state.ResumeTiming();
    game.Open(scene);
  }
}
void BM_OpenCardBook60(benchmark::State& state) { Opening(state, "StageScene"); }
void BM_OpenEmptyScene(benchmark::State& state) { Opening(state, "Empty"); }
BENCHMARK(BM_OpenCardBook60)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenEmptyScene)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results& r) {
    const double book = r.Ns("BM_OpenCardBook60/repeats:9");
    const double empty = r.Ns("BM_OpenEmptyScene/repeats:9");
    BenchReport::Figure("open_card_book_60_levels_540x960", book / 1e6, "ms");
    BenchReport::Figure("open_empty_scene_540x960", empty / 1e6, "ms");
    BenchReport::Ratio("open_card_book_vs_empty_scene", book / empty, "<=", 3);
  });
}
