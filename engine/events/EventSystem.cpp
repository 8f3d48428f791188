/*
 * Chooses which input module drives events and merges raycast hits into one order. Enabling puts
 * the system in the app's registry, and only the system at the front of that list does work in
 * Update. Modules trigger UpdateModules when they are enabled or disabled; Update then picks from
 * the collected list and runs the active one. RaycastAll lets the raycasters fill one list and
 * sorts it with the same rule that RaycastComparer exposes.
 */
#include "engine/events/EventSystem.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/events/BaseInputModule.h"
#include "engine/events/EventRegistry.h"
#include "engine/events/Raycaster.h"
#include "engine/render/Camera.h"

namespace Vanto {

static RegisterComponent<EventSystem> registerEventSystem("EventSystem");

EventSystem* EventSystem::Current() {
  auto* reg = detail::EventRegistry::Current();
  return reg && !reg->systems.empty() ? reg->systems.front() : nullptr;
}

BaseInputModule* EventSystem::CurrentInputModule() const { return currentModule_.Get(); }

void EventSystem::OnEnable() {
  // The flag keeps a repeated enable from listing the system twice. Without a running app it stays
  // unregistered, and Current cannot return it.
  if (auto* reg = detail::EventRegistry::Current(); reg && !registered_) {
    reg->systems.push_back(this);
    registered_ = true;
  }
  if (App* app = App::Current()) focused_ = app->Focused();
  UpdateModules();
}

void EventSystem::OnDisable() {
  if (BaseInputModule* m = currentModule_.Get()) {
    // Guarded so that a throwing module cannot keep the system from leaving the registry below.
    Guarded([&] { return m->ClassName() + ".DeactivateModule"; }, [&] { m->DeactivateModule(); });
  }
  currentModule_ = nullptr;
  if (registered_)
    if (auto* reg = detail::EventRegistry::Current()) detail::EventRegistry::Remove(reg->systems, this);
  registered_ = false;
}

// The registry holds plain pointers, so a system destroyed while still registered must take itself
// out or leave a dangling entry.
EventSystem::~EventSystem() {
  if (registered_)
    if (auto* reg = detail::EventRegistry::Current()) detail::EventRegistry::Remove(reg->systems, this);
}

// The order in which GetComponents returns the modules is their precedence in Update.
void EventSystem::UpdateModules() {
  modules_.clear();
  if (Stagebit* s = GetStagebit())
    for (BaseInputModule* m : s->GetComponents<BaseInputModule>())
      if (m->IsActiveAndEnabled()) modules_.emplace_back(m);
  BaseInputModule* cur = currentModule_.Get();
  if (cur && std::find(modules_.begin(), modules_.end(), Ref<BaseInputModule>(cur)) == modules_.end()) {
    // The active module went away (disabled or destroyed): it is deactivated first.
    currentModule_ = nullptr;
    Guarded([&] { return cur->ClassName() + ".DeactivateModule"; }, [&] { cur->DeactivateModule(); });
  }
}

void EventSystem::ChangeEventModule(BaseInputModule* module) {
  if (currentModule_.Get() == module) return;
  // The old module is shut down before the new one starts, and CurrentInputModule still names the
  // old one during both calls.
  if (BaseInputModule* old = currentModule_.Get()) old->DeactivateModule();
  if (module) module->ActivateModule();
  currentModule_ = module;
}

void EventSystem::Update() {
  if (Current() != this) return;
  // A copy is walked because a module's update may enable or disable modules, which rebuilds
  // modules_ in the middle of the loop. The handles are checked again at each step for the same
  // reason.
  std::vector<Ref<BaseInputModule>> modules = modules_;
  for (auto& ref : modules)
    if (BaseInputModule* m = ref.Get(); m && m->IsActiveAndEnabled()) m->UpdateModule();

  for (auto& ref : modules) {
    BaseInputModule* m = ref.Get();
    if (!m || !m->IsActiveAndEnabled()) continue;
    // The first willing module wins even over the current one. When none is willing, the current
    // module stays.
    if (m->IsModuleSupported() && m->ShouldActivateModule()) {
      ChangeEventModule(m);
      break;
    }
  }
  // With no current module, the first supported one is taken even though it did not ask to be
  // active.
  if (!currentModule_) {
    for (auto& ref : modules) {
      BaseInputModule* m = ref.Get();
      if (m && m->IsActiveAndEnabled() && m->IsModuleSupported()) {
        ChangeEventModule(m);
        break;
      }
    }
  }
  // The module also processes the frame in which it became active, so the press that woke it
  // is not lost.
  if (BaseInputModule* m = currentModule_.Get()) m->Process();
}

void EventSystem::SetSelectedStagebit(Stagebit* s, BaseEventData* /*pointer*/) {
  if (selecting_) {
    Debug::LogError("Attempting to select " + (s ? s->Name() : std::string("nothing")) +
                    " while already selecting an object.");
    return;
  }
  selecting_ = true;
  currentSelected_ = s;
  selecting_ = false;
}

namespace {

// What the merge order needs of a result's raycaster. Resolving the handle and asking for the
// camera cost a cast each, so the sort looks them up once per result, not per comparison.
struct RaycastKey {
  BaseRaycaster* module = nullptr;
  int priority = 0;
  Camera* camera = nullptr;
  float cameraDepth = 0;
  explicit RaycastKey(const RaycastResult& r) : module(r.module.Get()) {
    // A result without a raycaster keeps priority 0 and no camera; Before then skips the raycaster
    // rules for it.
    if (!module) return;
    priority = module->Priority();
    camera = module->EventCamera();
    if (camera) cameraDepth = camera->Depth();
  }
};

bool Before(const RaycastKey& ka, const RaycastResult& a, const RaycastKey& kb, const RaycastResult& b) {
  // Priority and camera matter only between different raycasters. A hit of priority 2 precedes one
  // of priority 1 even when their sorting layers are 0 and 5.
  if (ka.module != kb.module && ka.module && kb.module) {
    if (ka.priority != kb.priority) return ka.priority > kb.priority;
    // Camera depth decides only if both raycasters have a camera; otherwise the sorting layer is
    // next.
    if (ka.camera && kb.camera && ka.camera != kb.camera && ka.cameraDepth != kb.cameraDepth)
      return ka.cameraDepth > kb.cameraDepth;
  }
  if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  // Depths are compared only within one raycaster; between two, distance decides instead.
  if (ka.module == kb.module && a.depth != b.depth) return a.depth > b.depth;
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.index < b.index;
}

// Stable sort by the merge order; the scratch buffers keep their room from frame to frame.
void SortRaycastResults(std::vector<RaycastResult>& results) {
  if (results.size() < 2) return;
  static thread_local std::vector<RaycastKey> keys;
  static thread_local std::vector<std::uint32_t> order;
  static thread_local std::vector<RaycastResult> sorted;
  keys.clear();
  order.clear();
  for (std::uint32_t i = 0; i < results.size(); ++i) {
    keys.emplace_back(results[i]);
    order.push_back(i);
  }
  // Sorting indices leaves keys and results in place, so both can be read by the same number. If
  // the order becomes 2, 0, 1, the loop below moves out results 2, 0 and 1 in turn. Full ties keep
  // the order in which the hits were added.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t x, std::uint32_t y) { return Before(keys[x], results[x], keys[y], results[y]); });
  sorted.clear();
  for (std::uint32_t i : order) sorted.push_back(std::move(results[i]));
  // The caller gets the sorted list, and its old buffer, now full of moved-from entries, stays as
  // scratch until the next clear.
  results.swap(sorted);
}

}  // namespace

bool EventSystem::RaycastComparer(const RaycastResult& a, const RaycastResult& b) {
  return Before(RaycastKey(a), a, RaycastKey(b), b);
}

void EventSystem::RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results) {
  results.clear();
  for (BaseRaycaster* r : BaseRaycaster::All()) {
    if (!r->IsActiveAndEnabled()) continue;
    // Guarded per raycaster, so one that throws does not stop the others or the sort.
    Guarded([&] { return r->ClassName() + ".Raycast"; }, [&] { r->Raycast(eventData, results); });
  }
  SortRaycastResults(results);
}

bool EventSystem::IsPointerOverStagebit(int pointerId) const {
  BaseInputModule* m = currentModule_.Get();
  return m && m->IsPointerOverStagebit(pointerId);
}

// Visits the three settings only; selection, focus and the active module are runtime state and are
// left out.
void EventSystem::Fields(FieldVisitor& v) {
  v("m_FirstSelected", m_FirstSelected);
  v("m_sendNavigationEvents", m_sendNavigationEvents);
  v("m_DragThreshold", m_DragThreshold);
}

}  // namespace Vanto
