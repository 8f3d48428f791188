// The framework's 2D raycaster over 32 stacked colliders, each carrying two raycast filters
// (the first says no, so both are asked), against the engine's plain 2D raycaster over the same
// colliders. Allocations are counted inside the timed loop by replacing global operator new:
// the filtering must add none to what the physics query itself does.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/support/BenchReport.h"
#include "bench/support/CountingNew.h"
#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/events/EventSystem.h"
#include "engine/events/Raycaster.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/render/Camera.h"
#include "framework/input/IKDRaycastFilter.h"
#include "framework/input/KD2DRaycaster.h"

namespace {

constexpr int kHits = 32;

struct Filter : Vanto::Component, Kordo::IKDRaycastFilter {
  bool valid = true;
  bool IsRaycastValid() override { return valid; }
};

template <bool Framework>
void BM_Raycast(benchmark::State& state) {
  using namespace Vanto;
  Debug::Echo(false);
  AppOptions o;
  o.runStartupHooks = false;
  o.platform = std::make_unique<NullPlatform>();
  App app(std::move(o));
  Stagebit* cam = Stagebit::Create("Camera");
  cam->GetTransform()->Position({0, 0, -10});
  Camera* camera = cam->AddComponent<Camera>();
  Physics2DRaycaster* raycaster =
      Framework ? cam->AddComponent<Kordo::KD2DRaycaster>() : cam->AddComponent<Physics2DRaycaster>();
  raycaster->MaxRayIntersections(kHits);
  Stagebit* es = Stagebit::Create("EventSystem");
  auto* system = es->AddComponent<EventSystem>();
  for (int i = 0; i < kHits; ++i) {
    Stagebit* s = Stagebit::Create("c");
    s->GetTransform()->Position({0, 0, float(i) * 0.1f});
    s->AddComponent<BoxCollider2D>();
    if (Framework) {
      s->AddComponent<Filter>()->valid = false;
      s->AddComponent<Filter>()->valid = true;
    }
  }
  app.Step();
  PointerEventData e(system);
  e.position = camera->WorldToScreenPoint({0, 0, 0}).XY();
  std::vector<RaycastResult> results;
  results.reserve(64);
  raycaster->Raycast(e, results);  // warm: work lists at their size
  if (results.size() != std::size_t(kHits)) state.SkipWithError("expected every hit to be kept");
  results.clear();

  long long before = BenchReport::Allocations();
  for (auto _ : state) {
    raycaster->Raycast(e, results);
    benchmark::DoNotOptimize(results.data());
    results.clear();
  }
  long long allocs = BenchReport::Allocations() - before;
  state.counters["allocs_per_raycast"] = double(allocs) / double(state.iterations());
  state.counters["hits"] = kHits;
}
BENCHMARK_TEMPLATE(BM_Raycast, false)->Name("BM_PlainRaycaster")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Raycast, true)->Name("BM_KD2DRaycaster")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    double plain = r.Ns("BM_PlainRaycaster");
    double kd = r.Ns("BM_KD2DRaycaster");
    double allocs = r.Counter("BM_KD2DRaycaster", "allocs_per_raycast");
    double plainAllocs = r.Counter("BM_PlainRaycaster", "allocs_per_raycast");
    // The physics query below both raycasters allocates on its own; the filtering must add none.
    BenchReport::Figure("kd2d_raycaster_allocations_per_raycast", allocs, "allocations");
    BenchReport::Figure("kd2d_raycaster_plain_allocations_per_raycast", plainAllocs, "allocations");
    BenchReport::Ratio("kd2d_raycaster_filter_allocations_per_raycast", allocs - plainAllocs, "<=", 0);
    BenchReport::Figure("kd2d_raycaster_filter_cost_per_hit", (kd - plain) / kHits, "ns");
    BenchReport::Figure("kd2d_raycaster_cost_per_hit", kd / kHits, "ns");
    // How much the filter step adds to a bare raycast; reported, no goal is set for it.
    BenchReport::Figure("kd2d_raycaster_32_hits_two_filters_vs_plain", kd / plain, "x");
  });
}
