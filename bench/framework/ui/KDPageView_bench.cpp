// One frame of a masked 10-page pager (each page a card with a picture and a title, dots
// underneath) while it eases from page to page, on the null renderer so the UI work is what
// counts. The baseline is the same panel on a plain scroll view whose content the bench moves
// along the same eased path itself, so the ratio is what the pager adds over the scroll view.
// Nine repetitions of each, interleaved, compared by their medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support/BenchReport.h"
#include "engine/core/App.h"
#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "framework/ui/KDPageView.h"

namespace {

namespace fs = std::filesystem;
using namespace Vanto;

// Each benchmark builds a Scene, which writes a panel template and a dot picture to a temporary
// folder, starts an app on them and finds the view by its place in the panel. The timed loop then
// sets up the movement and steps the app once, so one iteration is one frame. Walk gives both
// loops the same sequence of pages. Page count and width also appear as literals in the template
// (400 and 4000), so a change to these constants must be made there too.
constexpr int kPages = 10;
constexpr float kWidth = 400;
// Only the baseline reads this. The pager's template sets no value of its own, so the two paths
// match only while this equals that default.
constexpr float kDamp = 0.2f;  // the pager's default

std::string Template(bool pager) {
  std::string pages;
  for (int i = 0; i < kPages; ++i) {
    // Page i sits at x = 400 * i, so page 3 starts at 1200. The comma goes before each page but
    // the first, which keeps the JSON array valid.
    pages += std::string(i ? ",\n" : "") + R"({"name": "Page", "transform": {"type": "RectTransform", "fields": {
      "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "anchoredPosition": [)" +
             std::to_string(int(kWidth) * i) + R"(, 0], "sizeDelta": [400, 300]}},
      "children": [{"name": "Card", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-32, -32]}},
        "components": [{"type": "Image", "fields": {"m_Sprite": "UI/Dot", "m_Color": "#E0A040FF", "m_RaycastTarget": false}}],
        "children": [
          {"name": "Picture", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [120, 120]}},
           "components": [{"type": "Image", "fields": {"m_Sprite": "UI/Dot", "m_RaycastTarget": false}}]},
          {"name": "Title", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 44]}},
           "components": [{"type": "Text", "fields": {"m_Text": "Page )" +
             std::to_string(i + 1) + R"(", "m_FontSize": 32, "m_RaycastTarget": false}}]}]}]})";
  }
  // Both views get the same scroll settings, so they differ only in type and in the pager's link
  // to the dots. The refs 2 and 3 must match the ids given to Content and Dots below.
  const std::string view = pager ? R"({"type": "KDPageView", "fields": {"m_Content": {"ref": 2}, "m_Vertical": false,
      "m_MovementType": "Unrestricted", "m_Inertia": false, "pageIndicator": {"ref": 3}}})"
                                 : R"({"type": "ScrollView", "fields": {"m_Content": {"ref": 2}, "m_Vertical": false,
      "m_MovementType": "Unrestricted", "m_Inertia": false}})";
  const std::string dots = pager ? R"({"type": "KDPageIndicator", "fields": {"defaultState": "UI/Dot", "selectedState": "UI/Dot", "space": 14}})"
                                 : R"({"type": "HorizontalLayoutGroup", "fields": {"m_Spacing": 14}})";
  std::string plainDots;  // the baseline's dots, made up front as the indicator makes them
  // For the pager the condition fails at once and the child list stays empty.
  for (int i = 0; !pager && i < kPages; ++i)
    plainDots += std::string(i ? "," : "") +
                 R"({"name": "PageItem", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [20, 20]}},
                     "components": [{"type": "Image", "fields": {"m_Sprite": "UI/Dot"}}]})";
  return R"({"root": {"name": "Panel", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [480, 500]}},
    "children": [
      {"name": "View", "transform": {"type": "RectTransform", "fields": {"anchoredPosition": [0, 60], "sizeDelta": [400, 300]}},
       "components": [{"type": "Image"}, {"type": "RectMask2D"}, )" +
         view + R"(],
       "children": [{"id": 2, "name": "Content", "transform": {"type": "RectTransform", "fields": {
         "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "sizeDelta": [4000, 300]}}, "children": [)" +
         pages + R"(]}]},
      {"id": 3, "name": "Dots", "transform": {"type": "RectTransform", "fields": {"anchoredPosition": [0, -130], "sizeDelta": [400, 20]}},
       "components": [)" +
         dots + R"(], "children": [)" + plainDots + "]}]}}";
}

struct Scene {
  fs::path dir;
  std::unique_ptr<App> app;
  Kordo::KDPageView* pager = nullptr;
  RectTransform* content = nullptr;

  explicit Scene(bool usePager) {
    // The flag becomes 1 or 0 in the name, so the two scenes never share a folder.
    dir = fs::temp_directory_path() / ("kdpageview-bench-" + std::to_string(usePager));
    fs::create_directories(dir / "UI");
    // Both streams are temporaries that close at the end of their statement, so the files are
    // complete before the app starts.
    std::ofstream(dir / "UI/Dot.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><circle cx="10" cy="10" r="9" fill="#ffffff"/></svg>)";
    std::ofstream(dir / "UI/Pager.template.json") << Template(usePager);
    NullPlatform::Options po;
    po.contentRoot = dir.string();
    po.device.screenWidth = 540;
    po.device.screenHeight = 960;
    AppOptions ao;
    ao.platform = std::make_unique<NullPlatform>(po);
    ao.runStartupHooks = false;
    app = std::make_unique<App>(std::move(ao));
    RectTransform* canvas = RectTransform::CreateUIObject("Canvas");
    canvas->GetStagebit()->AddComponent<Canvas>();
    Stagebit* panel = Instantiate("UI/Pager", canvas);
    // View has to stay the first child of Panel in the template, because it is looked up by index.
    Stagebit* view = panel->GetTransform()->GetChild(0)->GetStagebit();
    // Null in the baseline scene, whose loop uses only the content pointer.
    pager = view->GetComponent<Kordo::KDPageView>();
    content = view->GetComponent<ScrollView>()->Content();
    app->Run(3);  // first layout: the pager initialises and builds its dots
  }
  ~Scene() {
    // The app goes first, so nothing in it still uses the folder when it is deleted. The error
    // code form keeps a failed delete from throwing out of the destructor.
    app.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Turns to the neighbouring page whenever the last turn has landed, back and forth.
struct Walk {
  int page = 0, step = 1;
  // Turns around before leaving the range: from page 9 the next would be 10, so the step becomes
  // -1 and the result is 8. The sequence is 1, 2 ... 9, 8 ... 0, 1.
  int Next() {
    if (page + step < 0 || page + step >= kPages) step = -step;
    return page += step;
  }
};

void BM_PagerFrame10(benchmark::State& state) {
  Debug::Echo(false);
  Scene s(true);
  Walk walk;
  for (auto _ : state) {
    // A new turn starts only when the pager is at rest, and before the step, so the walk never
    // cuts a turn short.
    if (!s.pager->isEasing()) s.pager->GotoPage(walk.Next(), true);
    s.app->Step();
  }
}

void BM_ScrollViewFrame10(benchmark::State& state) {
  Debug::Echo(false);
  Scene s(false);
  Walk walk;
  float end = 0;
  for (auto _ : state) {
    Vector2 pos = s.content->AnchoredPosition();
    // The ease covers a fifth of the remaining gap each frame and would only creep towards its
    // end, hence the tolerance of 1. A 400 wide turn goes 400, 320, 256 and so on, and drops to
    // about 0.97 after 27 frames; the next frame snaps to the exact end and picks the next page.
    if (std::fabs(pos.x - end) <= 1) {
      s.content->AnchoredPosition({end, pos.y});
      // Content moves left to show later pages, so page 3 needs x = -1200.
      end = -kWidth * float(walk.Next());
    } else {
      s.content->AnchoredPosition({pos.x + (end - pos.x) * kDamp, pos.y});
    }
    s.app->Step();
  }
}

// The repetition count becomes part of the reported name, so the "/repeats:9" lookups in main must
// change with it.
BENCHMARK(BM_PagerFrame10)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScrollViewFrame10)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results& r) {
    double pager = r.Ns("BM_PagerFrame10/repeats:9") / 1000.0;
    double plain = r.Ns("BM_ScrollViewFrame10/repeats:9") / 1000.0;
    BenchReport::Figure("framework_ui_pageview_frame_10_pages", pager, "us");
    // The units cancel, so 50 us against 40 us gives 1.25, the highest ratio that still meets the
    // limit.
    BenchReport::Ratio("framework_ui_pageview_frame_vs_scrollview_frame", pager / plain, "<=", 1.25);
  });
}
