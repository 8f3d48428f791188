// The running app's objects: the handle table that owns them, the update list in creation
// order, the lifecycle (awake, enable, start, disable, destroy) and the deferred destructions,
// and the routines. One World per App; reached through App::Current().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace Vanto {

class Component;
class Object;
class Stagebit;
class Transform;

class World {
public:
  World();
  ~World();

  // The handle table. Register takes ownership.
  ObjectHandle Register(Object* obj);
  Object* Resolve(ObjectHandle h) const {
    if (h.index == 0 || h.index > slots_.size()) return nullptr;
    const Slot& s = slots_[h.index - 1];
    return s.generation == h.generation ? s.obj : nullptr;
  }
  std::size_t LiveObjectCount() const { return live_; }

  // Lifecycle.
  void Attached(Component* c);           // a component was added to an object
  void ActivateStaged(Stagebit* root);   // a loaded tree joins its scene: Awake and OnEnable
  void HierarchyActivationChanged(Stagebit* root);  // after SetActive or re-parenting
  void ComponentEnabledChanged(Component* c);
  void RequestDestroy(Object* obj, float delay);
  void DestroyNow(Object* obj, bool notify = true);
  void DestroySceneObjects(int sceneId);
  void DestroyAll();

  // Roots of every scene, in creation order.
  const std::vector<Stagebit*>& Roots() const { return roots_; }
  void AddRoot(Stagebit* s);
  void RemoveRoot(Stagebit* s);

  // Frame steps.
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void ResumeRoutines(bool endOfFrame);
  void ProcessDestructions();
  template <class F>
  void ForEachActiveComponent(F&& f) {
    for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
      Component* c = components_[i];
      if (c && IsLiveAndActive(c)) f(c);
    }
  }

  // Routines.
  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopRoutinesOf(const Component* owner);
  std::size_t RoutineCount() const;

private:
  struct Slot {
    Object* obj = nullptr;
    std::uint32_t generation = 1;
  };
  struct RoutineEntry {
    std::uint64_t id = 0;
    ObjectHandle owner{};
    Routine::Handle frame{};
    bool stopped = false;
    bool running = false;
  };

  bool IsLiveAndActive(const Component* c) const;
  void Awaken(Component* c);
  void NotifyEnable(Component* c);
  void NotifyDisable(Component* c);
  void CollectTree(Stagebit* root, std::vector<Stagebit*>& out) const;
  void Free(Object* obj);
  bool StepEntry(RoutineEntry& e);
  void Compact();

  std::vector<Slot> slots_;
  // New slots start at a generation no earlier World used, so a handle kept from an app that
  // is gone never resolves in a later one.
  std::uint32_t firstGeneration_ = 1;
  std::vector<std::uint32_t> freeSlots_;
  std::size_t live_ = 0;
  std::vector<Component*> components_;  // creation order; null where freed until compaction
  std::size_t freedComponents_ = 0;
  std::vector<Stagebit*> roots_;
  struct PendingDestroy {
    ObjectHandle handle;
    double dueTime;
  };
  std::vector<PendingDestroy> pendingDestroy_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;  // stable: a routine may start others
  std::uint64_t nextRoutineId_ = 1;
  int updateDepth_ = 0;
};

}  // namespace Vanto
