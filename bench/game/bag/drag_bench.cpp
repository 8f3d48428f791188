// One frame of the game while a bag item is dragged over a level with 50 drop targets and 20
// trigger colliders that the item reacts to, against the same frame with the finger moving the
// same way over the same level and nothing dragged; a drag of an item on the standard template
// (no trigger) is measured beside them. Both run the started game (director,
// launch, input module, 2D raycaster, drag manager, physics) on the null renderer, so the
// ratio is what a drag adds to a frame. Allocations are counted inside the timed loop by a
// replaced global operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/support/BenchReport.h"
#include "bench/support/CountingNew.h"
#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/data/KDSaveData.h"
#include "framework/input/DragManager.h"
#include "framework/ui/KDUIMananger.h"
#include "game/bag/BagItem.h"
#include "game/bag/BagPanel.h"
#include "game/bag/LWItemDrag.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWHelpUtils.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"

namespace {

namespace fs = std::filesystem;
using Vanto::Vector2;

constexpr int kTargets = 50;
constexpr int kTriggers = 20;
constexpr int kKey = 1;  // the standard drag template, no physics
constexpr int kGem = 2;  // its drag template reacts to colliders named "Lamp"  // its drag template reacts to colliders named "Lamp"

fs::path ContentRoot() { return fs::path(__FILE__).parent_path() / "../../../content"; }

struct Level {
  fs::path data;
  Vanto::NullPlatform* platform = nullptr;
  std::unique_ptr<Vanto::App> app;
  Vanto::Camera* camera = nullptr;

  Level() {
    data = fs::temp_directory_path() / "drag-bench-data";
    fs::create_directories(data);
    Kordo::KDSaveData::SP().Directory(data.string());
    Game::LevelVoCfgMgr::SP().Clear();
    Vanto::NullPlatform::Options po;
    po.contentRoot = fs::weakly_canonical(ContentRoot()).string();
    po.device.screenWidth = 640;
    po.device.screenHeight = 1136;
    po.device.touchSupported = true;
    auto p = std::make_unique<Vanto::NullPlatform>(po);
    platform = p.get();
    Vanto::AppOptions ao;
    ao.platform = std::move(p);
    app = std::make_unique<Vanto::App>(std::move(ao));
    app->Start();

    auto* canvas = Kordo::KDDirector::SP().UICanvas()->GetStagebit()->GetTransform();
    Vanto::RectTransform* hud = Vanto::RectTransform::CreateUIObject("HUD", canvas);
    hud->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0});
    Game::LWHelpUtils::ItemDragLayer = hud;
    Kordo::KDDirector::SP().LoadScene("Tests/Bag");
    app->Run(2);
    camera = Kordo::KDDirector::SP().MainCamera();

    // A grid of drop targets over the stage, and trigger colliders among them.
    for (int i = 0; i < kTargets; ++i) {
      Vanto::Stagebit* go = Vanto::Stagebit::Create("Target" + std::to_string(i));
      go->GetTransform()->Position({-2.5f + float(i % 10) * 0.55f, -1.5f + float(i / 10) * 0.9f, 0});
      go->AddComponent<Vanto::BoxCollider2D>()->Size({0.5f, 0.5f});
      go->AddComponent<Game::LWItemDropComponent>();
    }
    for (int i = 0; i < kTriggers; ++i) {
      Vanto::Stagebit* go = Vanto::Stagebit::Create("Lamp");
      go->GetTransform()->Position({-2.2f + float(i % 10) * 0.55f, -1.1f + float(i / 10) * 1.8f, 0});
      go->AddComponent<Vanto::BoxCollider2D>()->Size({0.4f, 0.4f});
    }
    // The gem in the bag, confirmed as the item panel would.
    Kordo::KDEventManager& bus = Kordo::KDEventManager::SP();
    for (int id : {kKey, kGem}) {
      bus.ExecuteEvent(Game::LWEvent::PickUpItem, Kordo::KDEventArgs{id});
      app->Run(2);
      bus.ExecuteEvent(Game::LWEvent::BagAddItem, {});
      bus.ExecuteEvent("KDUIHide", Kordo::KDEventArgs{Game::LWUIConfig::BagItemPanel});
      app->Run(3);
    }
  }
  ~Level() {
    Game::LWHelpUtils::ItemDragLayer = nullptr;
    app.reset();
    Kordo::KDSaveData::SP().Directory("");
    std::error_code ec;
    fs::remove_all(data, ec);
  }

  Vector2 Screen(float x, float y) const { return camera->WorldToScreenPoint({x, y, 0}).XY(); }
  Vector2 SlotCentre(int id) const {
    auto* ctrl = dynamic_cast<Game::BagPanelCtrl*>(Kordo::KDUIMananger::SP().GetUICtrl(Game::LWUIConfig::BagPanel));
    Game::BagItem* slot = ctrl ? ctrl->ItemOf(id) : nullptr;
    if (!slot) return {};
    Vanto::Vector3 c[4];
    slot->GetStagebit()->GetComponent<Vanto::RectTransform>()->GetWorldCorners(c);
    return slot->GetStagebit()->GetComponent<Vanto::RectTransform>()->WorldToScreen(
        {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, c[0].z});
  }
};

// A loop over the targets and triggers, one point a frame.
Vector2 PathPoint(const Level& l, int frame) {
  const float t = float(frame % 240) / 240.0f * 6.2831853f;
  return l.Screen(2.2f * std::cos(t), -0.2f + 1.6f * std::sin(t));
}

// item: the bag item dragged, or 0 for none.
void Run(benchmark::State& state, int item) {
  const bool drag = item != 0;
  Vanto::Debug::Echo(false);
  Level l;
  Vector2 finger = drag ? l.SlotCentre(item) : l.Screen(0, 4.5f);
  l.platform->TouchDown(0, finger);
  l.app->Step();
  if (drag) {
    finger.y += 15;
    l.platform->TouchMove(0, finger);
    l.app->Step();
    finger.y += 60;
    l.platform->TouchMove(0, finger);
    l.app->Step();
    if (!Kordo::DragManager::SP().Current()) state.SkipWithError("the item was not pulled out of the bag");
  }
  int frame = 0;
  for (int i = 0; i < 240; ++i) {  // warm: one loop, every pair of colliders met once
    l.platform->TouchMove(0, PathPoint(l, frame++));
    l.app->Step();
  }
  const long long before = BenchReport::Allocations();
  for (auto _ : state) {
    l.platform->TouchMove(0, PathPoint(l, frame++));
    l.app->Step();
  }
  const long long allocs = BenchReport::Allocations() - before;
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
  if (drag && !Kordo::DragManager::SP().Current()) state.SkipWithError("the drag ended");
  l.platform->TouchUp(0);
  l.app->Step();
}

void BM_DragFrame(benchmark::State& state) { Run(state, kGem); }
void BM_PlainDragFrame(benchmark::State& state) { Run(state, kKey); }
void BM_NoDragFrame(benchmark::State& state) { Run(state, 0); }
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainDragFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_NoDragFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results& r) {
    const double drag = r.Ns("BM_DragFrame/repeats:9");
    const double plain = r.Ns("BM_NoDragFrame/repeats:9");
    const double plainDrag = r.Ns("BM_PlainDragFrame/repeats:9");
    const double plainDragAllocs = r.Counter("BM_PlainDragFrame/repeats:9", "allocs_per_frame");
    const double dragAllocs = r.Counter("BM_DragFrame/repeats:9", "allocs_per_frame");
    const double plainAllocs = r.Counter("BM_NoDragFrame/repeats:9", "allocs_per_frame");
    BenchReport::Figure("bag_drag_frame", drag / 1000, "us");
    BenchReport::Figure("bag_no_drag_frame", plain / 1000, "us");
    BenchReport::Figure("bag_drag_frame_allocations", dragAllocs, "per frame");
    BenchReport::Figure("bag_no_drag_frame_allocations", plainAllocs, "per frame");
    BenchReport::Figure("bag_plain_drag_frame", plainDrag / 1000, "us");
    BenchReport::Figure("bag_trigger_drag_allocations_added", dragAllocs - plainAllocs, "per frame");
    BenchReport::Ratio("bag_plain_drag_allocations_added_per_frame", plainDragAllocs - plainAllocs, "<=", 0);
    BenchReport::Ratio("bag_drag_frame_vs_no_drag", drag / plain, "<=", 1.5);
  });
}
