// The cost of one layout rebuild of a 200-element panel: a grid of 50 cells, each a
// horizontal row holding three stretched children, laid out again after the panel is resized.
// The baseline re-places the same 200 rectangles by their anchors alone (a resize without
// layout groups), so the ratio shows what the groups add.
#include <benchmark/benchmark.h>

#include "bench/support/BenchReport.h"
#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace {

using namespace Vanto;

RectTransform* Rect(Transform* parent, Vector2 size) {
  RectTransform* rt = RectTransform::CreateUIObject("e", parent);
  rt->SizeDelta(size);
  return rt;
}

// 50 cells + 150 children = 200 elements under the panel.
RectTransform* BuildPanel(bool groups) {
  RectTransform* canvasRt = RectTransform::CreateUIObject("Canvas");
  canvasRt->GetStagebit()->AddComponent<Canvas>();
  RectTransform* panel = Rect(canvasRt, {600, 1000});
  if (groups) {
    auto* grid = panel->GetStagebit()->AddComponent<GridLayoutGroup>();
    grid->CellSize({110, 60});
    grid->Spacing({8, 8});
  }
  for (int i = 0; i < 50; ++i) {
    RectTransform* cell = Rect(panel, {110, 60});
    if (groups) {
      auto* row = cell->GetStagebit()->AddComponent<HorizontalLayoutGroup>();
      row->m_ChildControlWidth = row->m_ChildControlHeight = true;
      row->Spacing(4);
    } else {
      cell->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-10, -10});
    }
    for (int k = 0; k < 3; ++k) {
      RectTransform* c = Rect(cell, {30, 50});
      if (!groups) c->SetLayout({k / 3.0f, 0}, {(k + 1) / 3.0f, 1}, {0.5f, 0.5f}, {}, {-4, 0});
    }
  }
  UISystem::ForceUpdate();
  return panel;
}

void Run(benchmark::State& state, bool groups) {
  Debug::Echo(false);
  AppOptions o;
  o.runStartupHooks = false;
  App app(std::move(o));
  RectTransform* panel = BuildPanel(groups);
  auto* grid = panel->GetStagebit()->GetComponent<GridLayoutGroup>();
  bool wide = false;
  for (auto _ : state) {
    // Every one of the 200 rectangles changes size in each rebuild, in both cases.
    wide = !wide;
    panel->SizeDelta({wide ? 640.0f : 600.0f, 1000});
    if (grid) grid->CellSize({wide ? 120.0f : 110.0f, 60});
    UISystem::ForceUpdate();
  }
}

void BM_LayoutRebuild200(benchmark::State& state) { Run(state, true); }
void BM_AnchorsOnly200(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_LayoutRebuild200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnchorsOnly200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    double layout = r.Ns("BM_LayoutRebuild200") / 1000.0;
    double anchors = r.Ns("BM_AnchorsOnly200") / 1000.0;
    BenchReport::Figure("ui_layout_rebuild_200_elements", layout, "us");
    BenchReport::Figure("ui_anchor_relayout_200_elements", anchors, "us");
    BenchReport::Ratio("ui_layout_rebuild_vs_anchor_relayout", layout / anchors, "<=", 10);
  });
}
