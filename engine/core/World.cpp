/*
 * Owns the app's objects in a slot table and takes components through their lifecycle, frame
 * updates, routines and destruction. Register hands out a handle of slot and generation, and Free
 * voids it, so a kept handle can be tested by Resolve. Activation paths set flags first and then
 * call Awake and OnEnable; RunStarts must come before a component gets Update or LateUpdate.
 * RequestDestroy only queues, and ProcessDestructions carries the queue out through DestroyNow.
 * Callbacks may add or destroy objects during a pass, so loops go by index, by copied lists or by
 * Ref.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"

namespace Vanto {
namespace {

std::string Describe(const Component* c, const char* what) {
  return c->ClassName() + "." + what + " on '" + c->Name() + "'";
}

}  // namespace

World::World() {
  static std::atomic<std::uint32_t> nextBase{0};
  // Each World takes the next value of the upper 16 bits: the first starts at 1, the second at
  // 65537.
  firstGeneration_ = (nextBase.fetch_add(1) << 16) | 1u;
}

World::~World() { DestroyAll(); }

ObjectHandle World::Register(Object* obj) {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slots_.push_back({nullptr, firstGeneration_});
    index = std::uint32_t(slots_.size() - 1);
  }
  slots_[index].obj = obj;
  ++live_;
  // Handle indices are one above the slot index, which leaves 0 to mean no object.
  return {index + 1, slots_[index].generation};
}

void World::Free(Object* obj) {
  ObjectHandle h = obj->Handle();
  if (!h || Resolve(h) != obj) return;
  Slot& s = slots_[h.index - 1];
  s.obj = nullptr;
  ++s.generation;  // stale handles to this slot never resolve again
  freeSlots_.push_back(h.index - 1);
  --live_;
  if (auto* c = dynamic_cast<Component*>(obj)) {
    if (c->updateIndex_ < components_.size() && components_[c->updateIndex_] == c) {
      // The entry is nulled, not erased, because an update loop may be walking the list by index;
      // Compact closes the gaps later.
      components_[c->updateIndex_] = nullptr;
      ++freedComponents_;
    }
  }
  delete obj;
}

bool World::IsLiveAndActive(const Component* c) const {
  const Stagebit* s = c->stagebit_;
  return c->enabled_ && s && s->activeInHierarchy_ && !s->staged_;
}

void World::Awaken(Component* c) {
  if (c->awoken_) return;
  // Set before the call, so that an Awake which re-enters activation does not run twice.
  c->awoken_ = true;
  Guarded([&] { return Describe(c, "Awake"); }, [&] { c->Awake(); });
}

void World::NotifyEnable(Component* c) {
  if (c->enableNotified_) return;
  c->enableNotified_ = true;
  Guarded([&] { return Describe(c, "OnEnable"); }, [&] { c->OnEnable(); });
}

void World::NotifyDisable(Component* c) {
  // Pairs the calls: OnDisable runs only after an OnEnable that has not been answered yet.
  if (!c->enableNotified_) return;
  c->enableNotified_ = false;
  Guarded([&] { return Describe(c, "OnDisable"); }, [&] { c->OnDisable(); });
}

void World::Attached(Component* c) {
  c->updateIndex_ = components_.size();
  components_.push_back(c);
  Stagebit* s = c->stagebit_;
  if (s->staged_ || !s->activeInHierarchy_) return;
  // Awake may destroy the component, so it is checked through the Ref before anything else is read
  // from it.
  Ref<Component> keep(c);
  Awaken(c);
  if (keep && c->enabled_ && s->activeInHierarchy_) NotifyEnable(c);
}

void World::CollectTree(Stagebit* root, std::vector<Stagebit*>& out) const {
  std::vector<Stagebit*> stack{root};
  while (!stack.empty()) {
    Stagebit* s = stack.back();
    stack.pop_back();
    out.push_back(s);
    Transform* t = s->transform_;
    // Pushed in reverse so children come out in order, with parents before their children: a root
    // with A (holding A1) and B gives root, A, A1, B.
    for (int i = t->ChildCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i)->GetStagebit());
  }
}

void World::ActivateStaged(Stagebit* root) {
  std::vector<Stagebit*> tree;
  CollectTree(root, tree);
  for (Stagebit* s : tree) s->staged_ = false;
  // Flags first, then notifications, so every object sees a settled hierarchy.
  for (Stagebit* s : tree) {
    // Relies on the tree order: the parent's flag has been settled by the time a child reads it.
    Transform* p = s->transform_->Parent();
    s->activeInHierarchy_ = s->activeSelf_ && (!p || p->GetStagebit()->activeInHierarchy_);
  }
  std::vector<Ref<Stagebit>> refs(tree.begin(), tree.end());
  for (auto& r : refs) {
    Stagebit* s = r.Get();
    if (!s || !s->activeInHierarchy_) continue;
    // A copy, because Awake may add components; Attached wakes those itself, as the flags are
    // already set.
    auto comps = s->components_;
    for (Component* c : comps) {
      Ref<Component> keep(c);
      if (!keep) continue;
      Awaken(c);
      if (keep && c->enabled_ && s->activeInHierarchy_) NotifyEnable(c);
    }
  }
}

void World::HierarchyActivationChanged(Stagebit* root) {
  if (root->staged_) return;
  std::vector<Stagebit*> tree;
  CollectTree(root, tree);
  std::vector<std::pair<Ref<Stagebit>, bool>> changed;
  for (Stagebit* s : tree) {
    Transform* p = s->transform_->Parent();
    bool now = s->activeSelf_ && (!p || p->GetStagebit()->activeInHierarchy_);
    // Only real changes are notified: a child switched off by itself stays silent when its parent
    // goes inactive.
    if (now != s->activeInHierarchy_) {
      s->activeInHierarchy_ = now;
      changed.emplace_back(s, now);
    }
  }
  for (auto& [r, active] : changed) {
    Stagebit* s = r.Get();
    if (!s || s->activeInHierarchy_ != active) continue;  // changed again by a notification
    auto comps = s->components_;
    for (Component* c : comps) {
      Ref<Component> keep(c);
      if (!keep) continue;
      if (active) {
        Awaken(c);
        if (keep && c->enabled_ && s->activeInHierarchy_) NotifyEnable(c);
      } else {
        // Deactivating the object ends its routines for good, whereas disabling just the component
        // leaves them running.
        StopRoutinesOf(c);
        NotifyDisable(c);
      }
    }
  }
}

void World::ComponentEnabledChanged(Component* c) {
  Stagebit* s = c->stagebit_;
  if (!s || s->staged_ || !s->activeInHierarchy_) return;
  if (c->enabled_) {
    Awaken(c);
    NotifyEnable(c);
  } else {
    NotifyDisable(c);
  }
}

void World::RequestDestroy(Object* obj, float delay) {
  double now = App::Require().GetClock().time;
  if (delay <= 0) obj->destroyRequested_ = true;
  // The delay counts game time: 2.5 asked for at time 10 falls due at 12.5, and a negative delay
  // counts as 0.
  pendingDestroy_.push_back({obj->Handle(), now + std::max(0.0f, delay)});
}

void World::DestroyNow(Object* obj, bool notify) {
  if (!obj) return;
  if (auto* c = dynamic_cast<Component*>(obj)) {
    // The object and CollectTree rely on the transform, so it goes only together with its object.
    if (dynamic_cast<Transform*>(c) && c->stagebit_ && c->stagebit_->transform_ == c) {
      Debug::LogError("The transform of '" + c->Name() + "' cannot be destroyed on its own; destroy the object.");
      return;
    }
    Ref<Component> keep(c);
    c->destroyRequested_ = true;
    if (notify) {
      NotifyDisable(c);
      // OnDestroy goes only to components that had their Awake, and once.
      if (keep && c->awoken_ && !c->destroyNotified_) {
        c->destroyNotified_ = true;
        Guarded([&] { return Describe(c, "OnDestroy"); }, [&] { c->OnDestroy(); });
      }
    }
    if (!keep) return;
    StopRoutinesOf(c);
    if (Stagebit* s = c->stagebit_) {
      auto& list = s->components_;
      list.erase(std::remove(list.begin(), list.end(), c), list.end());
    }
    Free(c);
    return;
  }
  auto* root = dynamic_cast<Stagebit*>(obj);
  if (!root) {
    Free(obj);
    return;
  }
  std::vector<Stagebit*> tree;
  CollectTree(root, tree);
  std::vector<Ref<Stagebit>> refs(tree.begin(), tree.end());
  for (Stagebit* s : tree) s->destroyRequested_ = true;
  if (notify) {
    // Two passes, so the whole tree gets OnDisable before the first OnDestroy.
    for (auto& r : refs) {
      Stagebit* s = r.Get();
      if (!s) continue;
      auto comps = s->components_;
      for (Component* c : comps)
        if (Ref<Component>(c)) NotifyDisable(c);
    }
    for (auto& r : refs) {
      Stagebit* s = r.Get();
      if (!s) continue;
      auto comps = s->components_;
      for (Component* c : comps) {
        Ref<Component> keep(c);
        c->destroyRequested_ = true;
        if (keep && c->awoken_ && !c->destroyNotified_) {
          c->destroyNotified_ = true;
          Guarded([&] { return Describe(c, "OnDestroy"); }, [&] { c->OnDestroy(); });
        }
      }
    }
  }
  // Notifications may have moved objects; free what is still part of the tree.
  Stagebit* r = refs.front().Get();
  if (!r) return;
  tree.clear();
  CollectTree(r, tree);
  if (r->transform_->Parent()) r->transform_->DetachFromParent();
  else RemoveRoot(r);
  for (Stagebit* s : tree) {
    for (Component* c : s->components_) StopRoutinesOf(c);
  }
  // Children first, so no freed parent is reachable from a living child.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    Stagebit* s = *it;
    auto comps = s->components_;
    // Emptied before the components are freed, so the object holds no pointers to freed ones.
    s->components_.clear();
    for (Component* c : comps) Free(c);
    Free(s);
  }
}

void World::DestroySceneObjects(int sceneId) {
  // Copied as Refs, because DestroyNow edits roots_ and a callback may destroy another root.
  std::vector<Ref<Stagebit>> roots;
  for (Stagebit* s : roots_)
    if (s->sceneId_ == sceneId && !s->staged_) roots.emplace_back(s);
  for (auto& r : roots)
    if (r) DestroyNow(r.Get());
}

void World::DestroyAll() {
  // Routine frames go first, while the objects they may use still exist.
  for (auto& e : routines_)
    if (e->frame) detail::DestroyRoutine(e->frame);
  routines_.clear();
  // Tear-down without notifications: the app is going away with everything it held.
  std::vector<Ref<Stagebit>> roots(roots_.begin(), roots_.end());
  for (auto& r : roots)
    if (r) DestroyNow(r.Get(), false);
  for (auto& s : slots_)
    if (s.obj) Free(s.obj);
  roots_.clear();
  components_.clear();
}

void World::AddRoot(Stagebit* s) { roots_.push_back(s); }

void World::RemoveRoot(Stagebit* s) {
  auto it = std::find(roots_.begin(), roots_.end(), s);
  if (it != roots_.end()) roots_.erase(it);
}

void World::RunStarts() {
  ++updateDepth_;
  // Components added by a Start start in this same step.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c || c->started_ || !c->awoken_ || c->destroyRequested_ || !IsLiveAndActive(c)) continue;
    c->started_ = true;
    Guarded([&] { return Describe(c, "Start"); }, [&] { c->Start(); });
  }
  --updateDepth_;
}

void World::RunUpdates() {
  ++updateDepth_;
  // The count is fixed up front, so components added during the pass wait for a later one.
  // Compact, which would shift the indices, is held back by updateDepth_.
  for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
    Component* c = components_[i];
    if (!c || !c->started_ || !IsLiveAndActive(c)) continue;
    Guarded([&] { return Describe(c, "Update"); }, [&] { c->Update(); });
  }
  --updateDepth_;
}

void World::RunLateUpdates() {
  ++updateDepth_;
  for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
    Component* c = components_[i];
    if (!c || !c->started_ || !IsLiveAndActive(c)) continue;
    Guarded([&] { return Describe(c, "LateUpdate"); }, [&] { c->LateUpdate(); });
  }
  --updateDepth_;
}

void World::ProcessDestructions() {
  App& app = App::Require();
  double now = app.GetClock().time;
  // OnDestroy may ask for more destructions; those due now are carried out in this frame too.
  for (int round = 0; round < 64 && !pendingDestroy_.empty(); ++round) {
    std::vector<ObjectHandle> due;
    auto keepIt = std::stable_partition(pendingDestroy_.begin(), pendingDestroy_.end(),
                                        [&](const PendingDestroy& p) { return p.dueTime > now; });
    for (auto it = keepIt; it != pendingDestroy_.end(); ++it) due.push_back(it->handle);
    // Taken out of the queue before anything is destroyed, since OnDestroy may push new requests
    // onto it. What is still due after 64 rounds waits for the next call.
    pendingDestroy_.erase(keepIt, pendingDestroy_.end());
    if (due.empty()) break;
    // Resolved one at a time: an object queued twice, or freed along with its parent, gives null
    // and is passed over.
    for (ObjectHandle h : due)
      if (Object* o = Resolve(h)) DestroyNow(o);
  }
  // Compacts when more than 64 entries and over half the list are null: 100 of 180 is enough, 100
  // of 300 is not.
  if (updateDepth_ == 0 && freedComponents_ > 64 && freedComponents_ * 2 > components_.size()) Compact();
}

void World::Compact() {
  std::size_t w = 0;
  for (std::size_t r = 0; r < components_.size(); ++r) {
    Component* c = components_[r];
    if (!c) continue;
    // Free finds the entry through this index, so it must follow the move.
    c->updateIndex_ = w;
    components_[w++] = c;
  }
  components_.resize(w);
  freedComponents_ = 0;
}

// Routines ---------------------------------------------------------------------------------------

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
  if (!routine.Valid()) return {};
  Stagebit* s = owner->stagebit_;
  if (!s || !s->activeInHierarchy_ || s->staged_) {
    Debug::LogError("A routine could not be started on '" + owner->Name() + "': the object is inactive.");
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId_++;
  entry->owner = owner->Handle();
  entry->frame = routine.Release();
  RoutineHandle handle{entry->id};
  // The entry lives on the heap, so this pointer holds even if the first step starts more routines
  // and routines_ grows.
  RoutineEntry* e = entry.get();
  routines_.push_back(std::move(entry));
  // The first step runs at once, inside this call; a routine that ends here is flagged and swept
  // by ResumeRoutines.
  if (StepEntry(*e)) e->stopped = true;
  return handle;
}

bool World::StepEntry(RoutineEntry& e) {
  e.running = true;
  bool done = true;
  try {
    done = detail::StepRoutine(e.frame);
  } catch (...) {
    Object* o = Resolve(e.owner);
    Debug::LogException("Routine on '" + (o ? o->Name() : std::string("?")) + "'", std::current_exception());
    done = true;
  }
  e.running = false;
  // True when the routine finished, threw or was stopped during its own step.
  return done || e.stopped;
}

void World::StopRoutine(RoutineHandle h) {
  // Only flags the entry, since a routine may stop itself while its frame is running.
  for (auto& e : routines_)
    if (e->id == h.id) e->stopped = true;
}

void World::StopRoutinesOf(const Component* owner) {
  ObjectHandle oh = owner->Handle();
  for (auto& e : routines_)
    if (e->owner == oh) e->stopped = true;
}

std::size_t World::RoutineCount() const {
  std::size_t n = 0;
  for (auto& e : routines_)
    if (!e->stopped) ++n;
  return n;
}

void World::ResumeRoutines(bool endOfFrame) {
  const Clock& clock = App::Require().GetClock();
  // Routines started during the pass are left out; they have already had their first step.
  for (std::size_t i = 0, n = routines_.size(); i < n; ++i) {
    RoutineEntry* e = routines_[i].get();
    if (e->stopped) continue;
    auto* owner = static_cast<Component*>(Resolve(e->owner));
    // An inactive owner ends the routine rather than pausing it.
    if (!owner || !owner->stagebit_ || !owner->stagebit_->activeInHierarchy_) {
      e->stopped = true;
      continue;
    }
    const auto& w = detail::CurrentWait(e->frame);
    bool due = false;
    if (endOfFrame) {
      due = w.wait == WaitKind::EndOfFrame;
    } else {
      // Even a wait of zero seconds lasts into a later frame: with w.frame at 7, it is not due
      // until frameCount is 8.
      bool later = clock.frameCount > w.frame;
      switch (w.wait) {
        case WaitKind::Frame: due = later; break;
        case WaitKind::Seconds: due = later && clock.time >= w.until; break;
        case WaitKind::Realtime: due = later && clock.realtimeSinceStartup >= w.until; break;
        default: break;
      }
    }
    if (due && StepEntry(*e)) e->stopped = true;
  }
  // Sweep finished and stopped routines.
  auto it = std::remove_if(routines_.begin(), routines_.end(), [](const std::unique_ptr<RoutineEntry>& e) {
    // A stopped routine still inside its step keeps its frame until a later sweep.
    if (!e->stopped || e->running) return false;
    if (e->frame) detail::DestroyRoutine(e->frame);
    return true;
  });
  routines_.erase(it, routines_.end());
}

}  // namespace Vanto
