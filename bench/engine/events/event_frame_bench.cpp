// The cost of one event-system frame (module update, raycast of every raycaster, merge, press
// and move handling) with a finger held over 200 colliders and 100 UI graphics, against the
// same frame over none: the raycasts and the hit ordering are the part that grows. Nine
// repetitions of each, interleaved, compared by their medians.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchReport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/events/EventHandlers.h"
#include "engine/events/EventSystem.h"
#include "engine/events/Raycaster.h"
#include "engine/events/TouchInputModule.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/render/Camera.h"

namespace {

// Both handlers only bump a counter, so the measured time is the event system's own and not that
// of work done in response to it.
struct Handler : Vanto::Component, Vanto::IPointerDownHandler, Vanto::IPointerEnterHandler {
  int n = 0;
  void OnPointerDown(Vanto::PointerEventData&) override { ++n; }
  void OnPointerEnter(Vanto::PointerEventData&) override { ++n; }
};

void BM_EventFrame(benchmark::State& state) {
  using namespace Vanto;
  Debug::Echo(false);
  auto platform = std::make_unique<NullPlatform>();
  platform->MutableDevice().touchSupported = true;
  // Ownership of the platform moves into the options and then the App, so this raw pointer is kept
  // to send the touch later. It is used only while app is alive.
  NullPlatform* p = platform.get();
  AppOptions o;
  o.runStartupHooks = false;
  o.platform = std::move(platform);
  App app(std::move(o));
  Stagebit* cam = Stagebit::Create("Camera");
  cam->Tag("MainCamera");
  cam->GetTransform()->Position({0, 0, -10});
  Camera* camera = cam->AddComponent<Camera>();
  cam->AddComponent<Physics2DRaycaster>()->MaxRayIntersections(0);
  Stagebit* es = Stagebit::Create("EventSystem");
  auto* system = es->AddComponent<EventSystem>();
  es->AddComponent<TouchInputModule>();
  const int count = int(state.range(0));
  const int graphics = int(state.range(1));
  // The canvas and both raycasters exist even when both counts are 0, so the baseline frame
  // already pays their fixed cost and the ratio shows what the targets add.
  RectTransform* canvas = RectTransform::CreateUIObject("Canvas");
  canvas->GetStagebit()->AddComponent<Canvas>();
  canvas->GetStagebit()->AddComponent<GraphicRaycaster>();
  for (int i = 0; i < graphics; ++i) {
    RectTransform* rt = RectTransform::CreateUIObject("g", canvas);
    rt->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});  // stretched over the screen
    rt->GetStagebit()->AddComponent<Image>();
  }
  for (int i = 0; i < count; ++i) {
    Stagebit* s = Stagebit::Create("c");
    // With 200 colliders x runs only from 0 to 0.199, so they pile up around the origin, where the
    // finger lands. Depth cycles through 0 to 6, which gives the hit ordering both different
    // depths and ties to sort.
    s->GetTransform()->Position({0.001f * float(i), 0, float(i % 7)});
    s->AddComponent<BoxCollider2D>();
    s->AddComponent<Handler>();
  }
  app.Step();
  // The touch goes down at the screen position of the world origin and is never lifted, so the
  // timed updates all see a held finger.
  p->TouchDown(0, camera->WorldToScreenPoint({0, 0, 0}).XY());
  app.Run(3);  // pressed, then held still
  // Only the event system is updated here, not the whole app, which keeps rendering and the other
  // systems out of the figure.
  for (auto _ : state) system->Update();
  state.counters["colliders"] = count;
  state.counters["graphics"] = graphics;
}
// The arguments are colliders, then graphics. They and the repetition count become part of the
// reported name, as in BM_EventFrame/200/100/repeats:9, which main looks up, so change both
// together.
BENCHMARK(BM_EventFrame)->Args({0, 0})->Args({200, 100})->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results& r) {
    double none = r.Ns("BM_EventFrame/0/0/repeats:9");
    double many = r.Ns("BM_EventFrame/200/100/repeats:9");
    BenchReport::Figure("event_frame_nothing_under_the_pointer", none / 1000.0, "us");
    BenchReport::Figure("event_frame_200_colliders_100_graphics", many / 1000.0, "us");
    // Both times are in nanoseconds, so the units cancel: a 1,000 ns baseline allows up to 150,000
    // ns for the full scene.
    BenchReport::Ratio("event_frame_200_colliders_100_graphics_vs_none", many / none, "<=", 150);
  });
}
