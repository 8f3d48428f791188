/*
 * Adopts panel views sent over the event bus and stacks them by layer order. init subscribes the
 * two handlers; an added view becomes a child of the canvas and enters m_Views, which is then
 * sorted and copied onto the sibling order. The entries are checked handles, so views destroyed
 * elsewhere read as null and are dropped at the next adoption.
 */
#include "framework/ui/KDUICanvas.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"
#include "framework/core/KDEngineConfig.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUIBaseView.h"
#include "framework/ui/KDUIEvent.h"

namespace Kordo {

static Vanto::RegisterComponent<KDUICanvas> registerCanvas("KDUICanvas");

void KDUICanvas::init() {
  if (Vanto::Canvas* c = Canvas()) c->SetRenderMode(Vanto::RenderMode::ScreenSpaceCamera);
  auto& bus = KDEventManager::SP();
  bus.AddEvent(KDUIEvent::UIAddCanvas, KDEventHandler::From<&KDUICanvas::onAddCanvas>(this), this);
  bus.AddEvent(KDUIEvent::UIRemoveCanvas, KDEventHandler::From<&KDUICanvas::onRemoveCanvas>(this), this);
}

Vanto::Canvas* KDUICanvas::Canvas() {
  if (!m_Canvas) m_Canvas = GetComponent<Vanto::Canvas>();
  return m_Canvas.Get();
}

Vanto::Camera* KDUICanvas::Camera() {
  Vanto::Canvas* c = Canvas();
  return c ? c->WorldCamera() : nullptr;
}

void KDUICanvas::Camera(Vanto::Camera* camera) {
  Vanto::Canvas* c = Canvas();
  // Setting the same camera again returns here, so a change to SortingLayer takes effect only when
  // the camera changes too.
  if (!c || c->WorldCamera() == camera) return;
  c->WorldCamera(camera);
  const std::string& layer = SortingLayer;
  // A value of 0 is taken to mean that the layer name is unknown.
  if (Vanto::UISystem::SortingLayerValue(layer) != 0) {
    c->SortingLayerName(layer);
  } else {
    // Without the UI layer the canvas still has to draw above everything in "Default".
    c->SortingLayerName("Default");
    // The largest value a signed 32-bit integer can hold.
    c->SortingOrder(2147483647);
  }
}

std::vector<KDUIBaseView*> KDUICanvas::Views() const {
  std::vector<KDUIBaseView*> out;
  for (auto& v : m_Views)
    if (KDUIBaseView* view = v.Get()) out.push_back(view);
  return out;
}

void KDUICanvas::onAddCanvas(const std::string&, const std::vector<Vanto::Boxed>& args) {
  KDUIBaseView* view = args.empty() ? nullptr : args[0].AsObject<KDUIBaseView>();
  if (!view) return;
  view->GetStagebit()->GetTransform()->SetParent(GetStagebit()->GetTransform(), false);
  // Views freed with their scene (a linked panel) leave dead entries; drop them here.
  std::erase_if(m_Views, [](const Vanto::Ref<KDUIBaseView>& r) { return !r.Get(); });
  if (std::find(m_Views.begin(), m_Views.end(), Vanto::Ref<KDUIBaseView>(view)) == m_Views.end())
    m_Views.emplace_back(view);
  // The comparator dereferences the handles, so dead ones must be gone by now. Equal orders keep
  // their adoption order: A with 5, B with 1 and C with 5 end as B, A, C.
  std::stable_sort(m_Views.begin(), m_Views.end(),
                   [](const Vanto::Ref<KDUIBaseView>& a, const Vanto::Ref<KDUIBaseView>& b) { return a->Oder() < b->Oder(); });
  for (int i = 0; i < int(m_Views.size()); ++i) m_Views[i]->GetStagebit()->GetTransform()->SetSiblingIndex(i);
}

// Only the list entry goes; the object stays a child of the canvas until its controller destroys
// it.
void KDUICanvas::onRemoveCanvas(const std::string&, const std::vector<Vanto::Boxed>& args) {
  KDUIBaseView* view = args.empty() ? nullptr : args[0].AsObject<KDUIBaseView>();
  if (!view) return;
  auto it = std::find(m_Views.begin(), m_Views.end(), Vanto::Ref<KDUIBaseView>(view));
  if (it != m_Views.end()) m_Views.erase(it);
}

}  // namespace Kordo
