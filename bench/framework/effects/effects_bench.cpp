// Cost of the blur image step at 540 x 960 on the software renderer, against a plain copy blit
// of the same frame measured in the same run, their repetitions interleaved and compared by
// medians. Only the image step is timed, not the frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/support/BenchReport.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "framework/effects/BlurryEffect.h"

namespace {

using namespace Vanto;

// The camera's only image step: runs the blur (or a plain copy) and keeps how long it took.
class TimedStep : public Component {
public:
  bool HasImageStep() const override { return true; }
  void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
    auto t0 = std::chrono::steady_clock::now();
    if (blur) blur->OnRenderImage(src, dst);
    else Graphics::Blit(src, dst);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Kordo::BlurryEffect* blur = nullptr;
  double seconds = 0;
};

struct BenchScene {
  std::unique_ptr<App> app;
  TimedStep* step = nullptr;
  explicit BenchScene(bool blur, int fastFilter = 2) {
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
    step = cs->AddComponent<TimedStep>();
    if (blur) {
      // On an object without a camera it starts like any effect but is run only by the timer.
      step->blur = Stagebit::Create("blur")->AddComponent<Kordo::BlurryEffect>();
      step->blur->FastFilter = fastFilter;
    }
    app->Run(3);
  }
};

void Run(benchmark::State& state, BenchScene& scene) {
  for (auto _ : state) {
    scene.app->Step();
    state.SetIterationTime(scene.step->seconds);
  }
}

void BM_CopyStep(benchmark::State& state) {
  BenchScene scene(false);
  Run(state, scene);
}

void BM_BlurStep(benchmark::State& state) {
  BenchScene scene(true, int(state.range(0)));
  Run(state, scene);
}

BENCHMARK(BM_CopyStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BlurStep)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results& r) {
    double copy = r.Ns("BM_CopyStep/repeats:9/manual_time");
    for (const char* filter : {"1", "2"}) {
      double blur = r.Ns(std::string("BM_BlurStep/") + filter + "/repeats:9/manual_time");
      BenchReport::Figure(std::string("effects.blur_step_fastfilter") + filter + "_540x960", blur / 1e6, "ms");
    }
    // The default divisor (2) is what scenes use; full size is the worst case, shown as a figure.
    BenchReport::Ratio("effects.blur_step_fastfilter2_vs_copy_blit", r.Ns("BM_BlurStep/2/repeats:9/manual_time") / copy, "<=", 20);
  });
}
