// Frames of the game's busiest level on the software renderer at 540 x 960: the level opened as
// the card book opens it (through the level's title card), 600 frames of it standing (and 600
// with how to play over it, as the first level ever played shows), each frame followed by its
// floor (the same draws made by plain calls from the textures already made). `--census` lists
// what each level holds instead, to say which is the busiest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchReport.h"
#include "bench/support/HeadlessGame.h"
#include "bench/support/CountingNew.h"
#include "bench/support/SdlFloor.h"
#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "framework/core/KDDirector.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "statecraft/Fsm.h"

namespace {

// Level13 (the code padlock) by the census: two rooms of sprites, its panels of images, texts
// and buttons, and the most draws a frame of all the levels.
const char* const kBusiest = "Level13";

struct Played : BenchGame::HeadlessGame {
  bool opened = false;
  // `guide`: the first level played shows how to play over it (a shade and a panel).
  explicit Played(const std::string& level, bool guide = false) : HeadlessGame("lwbusy") {
    if (!guide) Game::LWUserDataManager::SP().IsGuide(true);
    Game::LevelManager::SP().CreateLevel(level);
    // The title card plays, then the level opens.
    for (int f = 0; f < 1200 && !opened; ++f) {
      app->Step();
      opened = Vanto::SceneManager::GetActiveScene().Name() == level;
    }
    app->Run(60);  // the level's opening moves done, its rasters and texts made
  }
};

struct Census {
  int objects = 0, renderers = 0, graphics = 0, machines = 0, bodies = 0, colliders = 0;
  std::size_t draws = 0;
};

// The level's scene, its stages not yet shown included.
Census Count(Played& p) {
  Census c;
  for (Vanto::Stagebit* root : Vanto::SceneManager::GetActiveScene().GetRootStagebits()) {
    c.objects += int(root->GetComponentsInChildren<Vanto::Transform>(true).size());
    c.renderers += int(root->GetComponentsInChildren<Vanto::Renderer>(true).size());
    c.graphics += int(root->GetComponentsInChildren<Vanto::Graphic>(true).size());
    c.machines += int(root->GetComponentsInChildren<Statecraft::Fsm>(true).size());
    c.bodies += int(root->GetComponentsInChildren<Vanto::Rigidbody2D>(true).size());
    c.colliders += int(root->GetComponentsInChildren<Vanto::Collider2D>(true).size());
  }
  BenchFloor::SdlFloor floor(*p.app);
  floor.Capture();
  p.app->Step();
  floor.Stop();
  for (const auto& s : floor.Kept())
    if (s.kind != Vanto::SdlRenderDevice::PlainStep::Target && s.kind != Vanto::SdlRenderDevice::PlainStep::Present) ++c.draws;
  return c;
}

struct Frames {
  std::vector<double> frame, frameCpu, floor, sdlOnly;
  double allocationsPerFrame = 0;
};

// This thread's CPU time: a frame's own cost, without the time a loaded machine gives to others.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
Frames g_level, g_guide;
std::string g_floorProblem;

void Measure(benchmark::State& state, bool guide, Frames& out) {
  Played played(kBusiest, guide);
  if (!played.opened) {
    state.SkipWithError("the level did not open");
    return;
  }
  BenchFloor::SdlFloor floor(*played.app);
  for (int f = 0; f < 3; ++f) {
    floor.Capture();
    played.app->Step();
    if (std::string problem = floor.Check(); !problem.empty() && g_floorProblem.empty()) g_floorProblem = problem;
  }
  {
    // Allocations of the engine's frames alone (the floor allocates nothing).
    const long long before = BenchReport::Allocations();
    for (int f = 0; f < 60; ++f) played.app->Step();
    out.allocationsPerFrame = double(BenchReport::Allocations() - before) / 60;
  }
  for (auto _ : state) {
    out.frame.clear();
    out.frameCpu.clear();
    out.floor.clear();
    out.sdlOnly.clear();
    for (int f = 0; f < 600; ++f) {
      floor.Capture();
      const double cpu0 = ThreadMs();
      auto t0 = std::chrono::steady_clock::now();
      played.app->Step();
      out.frame.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      out.frameCpu.push_back(ThreadMs() - cpu0);
      out.floor.push_back(floor.Replay());
      if (f % 10 == 0) out.sdlOnly.push_back(floor.ReplayWithSdlOnly());
    }
  }
}
void BM_BusiestLevelFrames(benchmark::State& s) { Measure(s, false, g_level); }
void BM_BusiestLevelWithGuideFrames(benchmark::State& s) { Measure(s, true, g_guide); }
BENCHMARK(BM_BusiestLevelFrames)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusiestLevelWithGuideFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

int RunCensus() {
  std::printf("%-8s %7s %9s %8s %8s %6s %9s %6s\n", "level", "objects", "renderers", "graphics", "machines", "bodies", "colliders", "draws");
  for (int n = 1; n <= 13; ++n) {
    std::string level = "Level" + std::to_string(n);
    Played p(level);
    if (!p.opened) {
      std::printf("%-8s did not open\n", level.c_str());
      continue;
    }
    Census c = Count(p);
    std::printf("%-8s %7d %9d %8d %8d %6d %9d %6zu\n", level.c_str(), c.objects, c.renderers, c.graphics, c.machines, c.bodies, c.colliders,
                c.draws);
  }
  return 0;
}

// Each step of one frame of the busiest level with the time its replay takes (best of 20); the
// frame itself into $BUSIEST_LEVEL_PNG when set; with how to play over it when
// $BUSIEST_LEVEL_GUIDE is set.
int ListSteps() {
  Played p(kBusiest, std::getenv("BUSIEST_LEVEL_GUIDE") != nullptr);
  BenchFloor::SdlFloor floor(*p.app);
  floor.Capture();
  p.app->Step();
  floor.Stop();
  auto* rs = p.app->GetSystem<Vanto::RenderSystem>();
  if (const char* png = std::getenv("BUSIEST_LEVEL_PNG"))
    if (auto frame = rs->ReadPixels()) Vanto::RenderSystem::WritePng(*frame, png);
  auto* device = dynamic_cast<Vanto::SdlRenderDevice*>(&rs->Device());
  const BenchFloor::Steps& steps = floor.Kept();
  std::vector<double> best(steps.size(), 1e9);
  for (int round = 0; round < 20; ++round)
    for (std::size_t i = 0; i < steps.size(); ++i) {
      BenchFloor::Steps one{steps[i]};
      auto t0 = std::chrono::steady_clock::now();
      BenchFloor::Replay(device->Sdl(), device->Surface(), one);
      SDL_RenderFlush(device->Sdl());
      best[i] = std::min(best[i], std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
  static const char* const kinds[] = {"target", "clear", "fill", "copy", "geometry", "surface-ex", "surface-near", "surface-flat", "coverage", "present"};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto& s = steps[i];
    int tw = 0, th = 0;
    if (s.texture) SDL_QueryTexture(s.texture, nullptr, nullptr, &tw, &th);
    std::printf("%3zu %-12s %8.1f us  tex %dx%d src %d,%d %dx%d dst %.1f,%.1f %.1fx%.1f angle %.1f mod %d,%d,%d,%d (%.2f %.2f %.2f %.2f) blend %d\n", i,
                kinds[s.kind], best[i], s.texture ? tw : s.pixelWidth, th, s.source.x, s.source.y, s.source.w, s.source.h, double(s.dest.x),
                double(s.dest.y), double(s.dest.w), double(s.dest.h), s.angle, s.colour.r, s.colour.g, s.colour.b, s.colour.a,
                double(s.mod.r), double(s.mod.g), double(s.mod.b), double(s.mod.a), int(s.blend));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--census") == 0) return RunCensus();
    if (std::strcmp(argv[i], "--steps") == 0) return ListSteps();
  }
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results&) {
    if (!g_floorProblem.empty()) {
      std::fprintf(stderr, "busiest_level_bench: the floor's frame is not the engine's: %s\n", g_floorProblem.c_str());
      std::exit(1);
    }
    if (g_level.frame.empty()) std::exit(1);
    const double p50 = Percentile(g_level.frame, 0.5), p99 = Percentile(g_level.frame, 0.99), floorP50 = Percentile(g_level.floor, 0.5);
    BenchReport::Ratio("busiest_level_frame_vs_sdl_floor", floorP50 > 0 ? p50 / floorP50 : 0, "<=", 1.5);
    BenchReport::Ratio("busiest_level_frame_p99_ms", p99, "<=", 8);
    BenchReport::Figure("busiest_level.frame_p50_540x960", p50, "ms");
    BenchReport::Figure("busiest_level.frame_p99_540x960", p99, "ms");
    BenchReport::Figure("busiest_level.frame_p99_cpu_540x960", Percentile(g_level.frameCpu, 0.99), "ms");
    BenchReport::Figure("busiest_level.floor_p50_540x960", floorP50, "ms");
    // The same frames drawn with SDL's own copies alone (every tenth frame).
    BenchReport::Figure("busiest_level.sdl_only_p50_540x960", Percentile(g_level.sdlOnly, 0.5), "ms");
    BenchReport::Figure("busiest_level.allocations_per_frame", g_level.allocationsPerFrame, "allocations");
    // The first level ever played: how to play shown over it.
    BenchReport::Figure("busiest_level.with_guide_frame_p50_540x960", Percentile(g_guide.frame, 0.5), "ms");
    BenchReport::Figure("busiest_level.with_guide_frame_p99_540x960", Percentile(g_guide.frame, 0.99), "ms");
    BenchReport::Figure("busiest_level.with_guide_floor_p50_540x960", Percentile(g_guide.floor, 0.5), "ms");
    BenchReport::Figure("busiest_level.with_guide_sdl_only_p50_540x960", Percentile(g_guide.sdlOnly, 0.5), "ms");
  });
}
