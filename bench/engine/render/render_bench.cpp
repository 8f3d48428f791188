// Frame time of the software renderer at 540 x 960 drawing 200 sprites and 20 texts, and the
// resident memory with the sample content loaded. The baseline is the floor: each frame's draws
// made again by plain calls from the textures already made, right after the frame itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/BenchReport.h"
#include "bench/support/SdlFloor.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using namespace Vanto;

struct BenchScene {
  std::unique_ptr<App> app;
  std::vector<SpriteRenderer*> sprites;
  explicit BenchScene(bool content) {
    NullPlatform::Options po;
    po.device.screenWidth = 540;
    po.device.screenHeight = 960;
    AppOptions ao;
    ao.platform = std::make_unique<NullPlatform>(po);
    ao.runStartupHooks = false;
    app = std::make_unique<App>(std::move(ao));
    SdlRenderDevice::InstallOffscreen(*app);
    auto* cs = Stagebit::Create("cam");
    cs->Tag("MainCamera");
    cs->GetTransform()->Position({0, 0, -10});
    cs->AddComponent<Camera>()->OrthographicSize(4.8f);
    if (!content) return;
    auto atlas = Resources::Load<SpriteAtlas>("Sprites/Sample");
    std::vector<std::string> names = atlas ? atlas->SpriteNames() : std::vector<std::string>{};
    for (int i = 0; i < 200 && !names.empty(); ++i) {
      auto* s = Stagebit::Create("s");
      s->GetTransform()->Position({float(i % 10) * 0.5f - 2.5f, float(i / 10) * 0.45f - 4.5f, float(i % 7)});
      s->GetTransform()->LocalScale({0.5f, 0.5f, 1});
      auto* r = s->AddComponent<SpriteRenderer>();
      r->sprite(atlas->GetSprite(names[std::size_t(i) % names.size()]));
      r->sortingOrder(i % 5);
      sprites.push_back(r);
    }
    for (int i = 0; i < 20; ++i) {
      auto* s = Stagebit::Create("t");
      s->GetTransform()->Position({0, float(i) * 0.45f - 4.3f, -1});
      auto* t = s->AddComponent<TextRenderer>();
      t->m_Text = i % 2 ? "Level " + std::to_string(i) + " 关卡" : "Score 得分 " + std::to_string(i * 10);
      t->m_FontSize = 28;
      t->m_Size = {5, 0.45f};
    }
  }
};

std::vector<double> g_full, g_fullCpu, g_floor, g_sdlOnly, g_empty;

// This thread's CPU time: a frame's own cost, without the time a loaded machine gives to others.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
std::string g_floorProblem;

void Turn(BenchScene& scene, int f) {
  // Sprites move every frame; texts stay, so they come from the cache.
  for (std::size_t i = 0; i < scene.sprites.size(); i += 3) scene.sprites[i]->GetTransform()->LocalEulerAngles({0, 0, float(f)});
}

// Each frame and then its floor, so a burst of load on the machine falls on both.
void BM_Frame200Sprites20Texts(benchmark::State& state) {
  BenchScene scene(true);
  scene.app->Run(5);  // uploads and text blocks made
  BenchFloor::SdlFloor floor(*scene.app);
  for (int f = 0; f < 3; ++f) {
    Turn(scene, 1000 + f * 17);
    floor.Capture();
    scene.app->Step();
    if (std::string problem = floor.Check(); !problem.empty() && g_floorProblem.empty()) g_floorProblem = problem;
  }
  for (auto _ : state) {
    g_full.clear();
    g_fullCpu.clear();
    g_floor.clear();
    g_sdlOnly.clear();
    for (int f = 0; f < 600; ++f) {
      Turn(scene, f);
      floor.Capture();
      const double cpu0 = ThreadMs();
      auto t0 = std::chrono::steady_clock::now();
      scene.app->Step();
      g_full.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      g_fullCpu.push_back(ThreadMs() - cpu0);
      g_floor.push_back(floor.Replay());
      if (f % 10 == 0) g_sdlOnly.push_back(floor.ReplayWithSdlOnly());
    }
  }
}

void BM_FrameEmpty(benchmark::State& state) {
  BenchScene scene(false);
  scene.app->Run(5);
  for (auto _ : state) {
    g_empty.clear();
    for (int f = 0; f < 600; ++f) {
      auto t0 = std::chrono::steady_clock::now();
      scene.app->Step();
      g_empty.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
}
BENCHMARK(BM_FrameEmpty)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame200Sprites20Texts)->Iterations(1)->Unit(benchmark::kMillisecond);

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

double ResidentMiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results&) {
    if (!g_floorProblem.empty()) {
      // A floor that draws other pixels measures something else: no ratio from it.
      std::fprintf(stderr, "render_bench: the floor's frame is not the engine's: %s\n", g_floorProblem.c_str());
      std::exit(1);
    }
    double p50 = Percentile(g_full, 0.5), p99 = Percentile(g_full, 0.99), empty = Percentile(g_empty, 0.5);
    double floorP50 = Percentile(g_floor, 0.5);
    // The scene blends about six screens of pixels a frame (0.8 M of them rotated and filtered);
    // what the engine adds to that is its scene walk, sorting, culling and the draws' set-up.
    BenchReport::Ratio("render_frame_p50_vs_sdl_floor", floorP50 > 0 ? p50 / floorP50 : 0, "<=", 1.3);
    BenchReport::Ratio("render_frame_p99_ms", p99, "<=", 8);
    BenchReport::Figure("render.frame_p50_200sprites_20texts_540x960", p50, "ms");
    BenchReport::Figure("render.floor_p50_200sprites_20texts_540x960", floorP50, "ms");
    // The same frames drawn with SDL's own copies alone (every tenth frame).
    BenchReport::Figure("render.sdl_only_p50_200sprites_20texts_540x960", Percentile(g_sdlOnly, 0.5), "ms");
    BenchReport::Figure("render.frame_p99_200sprites_20texts_540x960", p99, "ms");
    BenchReport::Figure("render.frame_p99_cpu_200sprites_20texts_540x960", Percentile(g_fullCpu, 0.99), "ms");
    BenchReport::Figure("render.frame_p50_empty_540x960", empty, "ms");
    BenchScene loaded(true);
    loaded.app->Run(2);
    BenchReport::Figure("render.resident_memory_sample_content", ResidentMiB(), "MiB");
  });
}
