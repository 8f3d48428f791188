#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"

namespace Vanto {
namespace {

struct RegisterUISystem {
  RegisterUISystem() {
    RegisterSystemFactory([](App& app) -> std::unique_ptr<EngineSystem> { return std::make_unique<UISystem>(app); });
  }
} registerUISystem;

int Depth(const Component* c) {
  int d = 0;
  for (const Transform* t = c->GetTransform(); t; t = t->Parent()) ++d;
  return d;
}

template <class T>
void Prune(std::vector<Ref<T>>& v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](const Ref<T>& r) { return !r; }), v.end());
}

}  // namespace

UISystem* UISystem::Current() {
  App* app = App::Current();
  return app ? app->GetSystem<UISystem>() : nullptr;
}

void UISystem::ForceUpdate() {
  if (UISystem* s = Current()) s->Update();
}

int UISystem::SortingLayerValue(const std::string& name) { return SortingLayer::GetLayerValueFromName(name); }

void UISystem::Render() {
  if (!overlayHost_) {
    overlayHost_ = app_.GetSystem<RenderSystem>();
    if (overlayHost_) overlayHost_->AddOverlay(this);
  }
  Update();
}

void UISystem::DrawOverlay(RenderSystem& rs) {
  SortedCanvases(drawCanvases_);
  for (Canvas* canvas : drawCanvases_) {
    // One guard per canvas: a graphic that throws costs the rest of its canvas this frame.
    Guarded([&] { return "drawing canvas '" + canvas->GetStagebit()->Name() + "'"; }, [&] {
      Camera* cam = canvas->EventCamera();
      canvas->GraphicsInDrawOrder(drawGraphics_, drawStack_);
      for (Graphic* g : drawGraphics_) {
        UIDrawContext ctx;
        ctx.map = g->ScreenMap(cam);
        ctx.clipped = RectMask2D::ClipRectFor(g->GetTransform(), ctx.clip);
        g->DrawGraphic(rs, ctx);
      }
    });
  }
}

void UISystem::AddCanvas(Canvas* c) {
  for (auto& r : canvases_)
    if (r.Get() == c) return;
  canvases_.emplace_back(c);
}

void UISystem::RemoveCanvas(Canvas* c) {
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [c](const Ref<Canvas>& r) { return !r || r.Get() == c; }),
                  canvases_.end());
}

std::vector<Canvas*> UISystem::SortedCanvases() const {
  std::vector<Canvas*> out;
  SortedCanvases(out);
  return out;
}

void UISystem::SortedCanvases(std::vector<Canvas*>& out) const {
  out.clear();
  for (auto& r : canvases_)
    if (Canvas* c = r.Get(); c && c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
  const auto before = [](Canvas* a, Canvas* b) {
    int la = SortingLayerValue(a->SortingLayerName()), lb = SortingLayerValue(b->SortingLayerName());
    if (la != lb) return la < lb;
    return a->SortingOrder() < b->SortingOrder();
  };
  // Usually in order already; a stable sort takes a buffer from the heap each time.
  if (!std::is_sorted(out.begin(), out.end(), before)) std::stable_sort(out.begin(), out.end(), before);
}

std::vector<Graphic*> UISystem::GraphicsAt(Vector2 screen) const {
  std::vector<Graphic*> hits;
  auto canvases = SortedCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    auto drawn = (*it)->GraphicsInDrawOrder();
    for (auto g = drawn.rbegin(); g != drawn.rend(); ++g)
      if ((*g)->Raycast(screen)) {
        Rect clip;
        if (RectMask2D::ClipRectFor((*g)->GetTransform(), clip) && !clip.Contains(screen)) continue;
        hits.push_back(*g);
      }
  }
  return hits;
}

// Each queue keeps a set of what it holds: a screen that builds hundreds of widgets at once
// would otherwise scan the whole queue for every one.
void UISystem::QueueLayout(Component* participant) {
  if (!participant || !layoutQueued_.insert(participant->Handle()).second) return;
  layoutQueue_.emplace_back(participant);
}

void UISystem::QueueGraphic(Graphic* g) {
  if (!g || !graphicQueued_.insert(g->Handle()).second) return;
  graphicQueue_.emplace_back(g);
}

void UISystem::Update() {
  Prune(canvases_);
  // A copy: placing a canvas may add or remove canvases. An update from inside one (a forced
  // update) takes a copy of its own.
  auto place = [](const std::vector<Ref<Canvas>>& canvases) {
    for (auto& r : canvases)
      if (Canvas* c = r.Get(); c && c->IsActiveAndEnabled() && c->IsRootCanvas()) c->UpdateRect();
  };
  if (updating_ == 0) {
    struct Inside {
      int& depth;
      ~Inside() { --depth; }
    } inside{++updating_};
    updateCanvases_.assign(canvases_.begin(), canvases_.end());
    place(updateCanvases_);
  } else {
    place(std::vector<Ref<Canvas>>(canvases_));
  }
  RunLayout();
  RunGraphics();
}

void UISystem::RunLayout() {
  // A rebuild may queue more work (a grid sizes a cell whose own group must then lay out);
  // a few rounds settle nested layouts within one frame, and anything left waits a frame.
  for (int round = 0; round < 8 && !layoutQueue_.empty(); ++round) {
    std::vector<Ref<Component>> batch;
    batch.swap(layoutQueue_);
    layoutQueued_.clear();
    Prune(batch);
    std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
      return Depth(a.Get()) < Depth(b.Get());
    });
    inLayout_ = true;
    for (LayoutStep step : {LayoutStep::Prelayout, LayoutStep::Layout, LayoutStep::PostLayout})
      for (auto& r : batch) {
        Component* c = r.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (auto* p = dynamic_cast<LayoutParticipant*>(c))
          Guarded([&] { return c->ClassName() + " layout on '" + c->GetStagebit()->Name() + "'"; }, [&] { p->Rebuild(step); });
      }
    for (auto& r : batch)
      if (Component* c = r.Get(); c && c->IsActiveAndEnabled())
        if (auto* p = dynamic_cast<LayoutParticipant*>(c)) p->LayoutComplete();
    inLayout_ = false;
  }
}

void UISystem::RunGraphics() {
  std::vector<Ref<Graphic>> batch;
  batch.swap(graphicQueue_);
  graphicQueued_.clear();
  for (auto& r : batch)
    if (Graphic* g = r.Get(); g && g->IsActiveAndEnabled())
      Guarded([&] { return g->ClassName() + " rebuild on '" + g->GetStagebit()->Name() + "'"; }, [&] { g->RebuildGraphic(); });
}

}  // namespace Vanto
