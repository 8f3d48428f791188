// The draw cost of a 200-element panel on the software renderer at 540 x 960: 50 cells, each
// an image holding two images and a text (150 quads and 50 texts). Three frames are timed in
// the same run: the panel drawn by the UI pass, the same quads and texts handed straight to
// the render system by a stand-in overlay (rectangles computed once), and an empty frame. The
// figure is the UI frame less the empty one; the ratio shows what the UI pass adds (walking
// the canvas, mapping vertices, masks) over the device calls themselves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchReport.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace {

using namespace Vanto;

enum class Mode { UI, Direct, Empty };

// The panel's draws as plain render-system calls.
struct DirectOverlay : RenderOverlay {
  struct Quad {
    Rect rect;
    Color color;
  };
  struct Label {
    std::string text;
    Rect rect;
    TextStyle style;
  };
  std::shared_ptr<Sprite> white;
  std::vector<Quad> quads;
  std::vector<Label> labels;
  int OverlayOrder() const override { return 1; }
  void DrawOverlay(RenderSystem& rs) override {
    for (const Quad& q : quads) rs.DrawSpriteRect(*white, q.rect, q.color, nullptr);
    for (const Label& l : labels) rs.DrawText(l.text, l.style, l.rect, Color::White());
  }
};

Rect ScreenRect(const RectTransform* rt) {
  Vector3 c[4];
  rt->GetWorldCorners(c);
  return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

struct Panel {
  std::unique_ptr<App> app;
  DirectOverlay direct;

  explicit Panel(Mode mode) {
    NullPlatform::Options po;
    po.device.screenWidth = 540;
    po.device.screenHeight = 960;
    AppOptions ao;
    ao.platform = std::make_unique<NullPlatform>(po);
    ao.runStartupHooks = false;
    app = std::make_unique<App>(std::move(ao));
    SdlRenderDevice::InstallOffscreen(*app);
    RectTransform* canvas = RectTransform::CreateUIObject("Canvas");
    canvas->GetStagebit()->AddComponent<Canvas>();
    RectTransform* panel = RectTransform::CreateUIObject("Panel", canvas);
    panel->SizeDelta({520, 940});
    auto* grid = panel->GetStagebit()->AddComponent<GridLayoutGroup>();
    grid->CellSize({120, 80});
    grid->Spacing({8, 8});
    for (int i = 0; i < 50; ++i) {
      RectTransform* cell = RectTransform::CreateUIObject("Cell", panel);
      cell->GetStagebit()->AddComponent<Image>()->SetColor({0.2f, 0.3f, 0.4f, 1});
      for (int k = 0; k < 2; ++k) {
        RectTransform* dot = RectTransform::CreateUIObject("Dot", cell);
        dot->SetLayout({k * 0.5f, 0}, {k * 0.5f + 0.5f, 0.4f}, {0.5f, 0.5f}, {}, {-6, -6});
        dot->GetStagebit()->AddComponent<Image>()->SetColor({0.9f, 0.6f, 0.2f, 1});
      }
      RectTransform* label = RectTransform::CreateUIObject("Label", cell);
      label->SetLayout({0, 0.4f}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0});
      auto* text = label->GetStagebit()->AddComponent<Text>();
      text->SetText("Level " + std::to_string(i + 1) + " 关");
      text->FontSize(20);
      text->Alignment(TextAnchor::MiddleCenter);
    }
    UISystem::ForceUpdate();
    if (mode == Mode::UI) return;
    if (mode == Mode::Direct) {
      PixelImage img(4, 4);
      std::fill(img.rgba.begin(), img.rgba.end(), std::uint8_t(255));
      direct.white = Sprite::Create(std::make_shared<Texture>(std::move(img)), {0, 0, 4, 4});
      for (Graphic* g : canvas->GetStagebit()->GetComponent<Canvas>()->GraphicsInDrawOrder()) {
        Rect r = ScreenRect(g->GetRectTransform());
        if (auto* t = dynamic_cast<Text*>(g)) direct.labels.push_back({t->GetText(), r, t->StyleAt(1)});
        else direct.quads.push_back({r, g->GetColor()});
      }
      app->GetSystem<RenderSystem>()->AddOverlay(&direct);
    }
    canvas->GetStagebit()->SetActive(false);
  }
  ~Panel() {
    if (auto* rs = app->GetSystem<RenderSystem>()) rs->RemoveOverlay(&direct);
  }
};

void Run(benchmark::State& state, Mode mode) {
  Debug::Echo(false);
  Panel p(mode);
  p.app->Run(5);  // textures uploaded, text blocks cached
  for (auto _ : state) p.app->Step();
}

void BM_UIDraw200(benchmark::State& state) { Run(state, Mode::UI); }
void BM_DirectDraw200(benchmark::State& state) { Run(state, Mode::Direct); }
void BM_EmptyFrame(benchmark::State& state) { Run(state, Mode::Empty); }
BENCHMARK(BM_UIDraw200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectDraw200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    double ui = r.Ns("BM_UIDraw200") / 1000.0, direct = r.Ns("BM_DirectDraw200") / 1000.0;
    double empty = r.Ns("BM_EmptyFrame") / 1000.0;
    BenchReport::Figure("ui_draw_200_elements", ui - empty, "us");
    BenchReport::Figure("ui_draw_200_elements_direct_calls", direct - empty, "us");
    BenchReport::Ratio("ui_draw_vs_direct_device_calls", (ui - empty) / std::max(1.0, direct - empty), "<=", 1.5);
  });
}
