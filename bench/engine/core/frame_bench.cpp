// The cost of one frame step per object for scenes of 1,000 and 10,000 objects with a trivial
// Update: the per-object cost must not grow with the count.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchReport.h"
#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/platform/null/NullPlatform.h"

namespace {

struct Trivial : Vanto::Component {
  int n = 0;
  void Update() override { ++n; }
};

void BM_FrameStep(benchmark::State& state) {
  Vanto::Debug::Echo(false);
  Vanto::AppOptions o;
  o.runStartupHooks = false;
  Vanto::App app(std::move(o));
  const int count = int(state.range(0));
  for (int i = 0; i < count; ++i) Vanto::Stagebit::Create("o")->AddComponent<Trivial>();
  app.Step();
  for (auto _ : state) app.Step();
  state.counters["ns_per_object"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    double small = r.Ns("BM_FrameStep/1000") / 1000.0;
    double large = r.Ns("BM_FrameStep/10000") / 10000.0;
    BenchReport::Figure("frame_step_per_object_1k", small, "ns");
    BenchReport::Figure("frame_step_per_object_10k", large, "ns");
    BenchReport::Ratio("frame_step_per_object_10k_vs_1k", large / small, "<=", 1.3);
  });
}
