// The framework's scheduler of callbacks that run once per frame outside the engine's own
// notifications: per-frame entries, timers and render entries, each registered for an owner
// (target) and known by the pair (target, handler). One list ordered by priority is walked per
// frame from its end, so lower priorities run first and callbacks may add registrations (they
// land behind the cursor). Removals are only marked during a pass and swept at its end.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include "engine/core/Delegate.h"
#include "framework/core/KDTarget.h"

namespace Kordo {

// A callback with a time in seconds: dt for per-frame and render entries, 0 for timers.
using KDLoopHandler = Vanto::Delegate<void(float)>;

enum class KDScheduleType { SCHEDULE = 0, TIMER = 1, RENDER = 2 };

class KDSchedule;

class KDBasicSchedule {
public:
  virtual ~KDBasicSchedule() = default;
  KDBasicSchedule(const KDBasicSchedule&) = delete;
  KDBasicSchedule& operator=(const KDBasicSchedule&) = delete;

  // Ids come from this counter, pre-incremented: the first registration gets 1.
  static int Schedule_ID;

  int ID() const { return m_id; }
  bool pasued() const { return m_pasued; }
  int priority() const { return m_priority; }
  // Does not re-sort: the new value takes effect at the next sort.
  void priority(int value) { m_priority = value; }
  const KDLoopHandler& loopHandler() const { return m_loopHandler; }
  KDScheduleType type() const { return m_scheduleType; }
  const KDTarget& target() const { return m_target; }
  bool IsDirty() const { return isDirty; }

  void Destroy() {
    m_target = {};
    m_loopHandler = {};
  }
  virtual void Tick(float dt) { m_loopHandler(dt); }

protected:
  KDBasicSchedule(KDScheduleType type, const KDLoopHandler& handler, const KDTarget& target, int priority,
                  bool paused)
      : m_scheduleType(type), m_target(target), m_loopHandler(handler), m_priority(priority),
        m_pasued(paused), m_id(++Schedule_ID) {}

  KDScheduleType m_scheduleType;
  KDTarget m_target;
  KDLoopHandler m_loopHandler;
  int m_priority;
  bool m_pasued;
  int m_id;
  bool isDirty = false;

private:
  friend class KDSchedule;
  // Where the scheduler's walked list holds this registration's copy of the flags.
  std::size_t m_slot = 0;
};

class KDScheduleEntry final : public KDBasicSchedule {
public:
  KDScheduleEntry(const KDLoopHandler& handler, const KDTarget& target, int priority, bool paused)
      : KDBasicSchedule(KDScheduleType::SCHEDULE, handler, target, priority, paused) {}
};

class KDScheduleRender final : public KDBasicSchedule {
public:
  static constexpr int RENDER_PRIORITY = 5000;
  KDScheduleRender(const KDLoopHandler& handler, const KDTarget& target, bool paused)
      : KDBasicSchedule(KDScheduleType::RENDER, handler, target, RENDER_PRIORITY, paused) {}
};

class KDScheduleTimer final : public KDBasicSchedule {
public:
  // `owner` is the scheduler asked to remove the timer after its last firing.
  KDScheduleTimer(KDSchedule* owner, const KDLoopHandler& handler, const KDTarget& target, float interval,
                  float delay, int repeat, int priority, bool paused);

  void ResetTimer(bool paused, float interval, float delay, int repeat, int priority);
  void Tick(float dt) override;

  float interval() const { return m_interval; }
  float delay() const { return m_delay; }
  int repeat() const { return m_repeat; }
  float elapsed() const { return m_elapsed; }
  int timerExecuted() const { return m_timerExecuted; }

private:
  float m_interval = 0;
  float m_delay = 0;
  int m_repeat = 0;
  bool m_useDelay = false;
  bool m_forever = false;
  float m_elapsed = 0;
  int m_timerExecuted = 0;
  KDSchedule* m_owner;
};

class KDSchedule {
public:
  static constexpr int DEFAULT_PRIORITY = 500;
  static constexpr int TIMER_PRIORITY = 1000;

  KDSchedule() = default;
  KDSchedule(const KDSchedule&) = delete;
  KDSchedule& operator=(const KDSchedule&) = delete;

  // The one scheduler, created by the director at start-up. Throws before that.
  static KDSchedule& SP();
  static bool HasSP();
  // Installs the scheduler behind SP (the director's start-up; test fixtures).
  static void ReplaceSP(std::unique_ptr<KDSchedule> schedule);

  void AddScheduleEntry(const KDLoopHandler& handler, const KDTarget& target, bool paused = false) {
    AddScheduleEntry(handler, target, DEFAULT_PRIORITY, paused);
  }
  void AddScheduleEntry(const KDLoopHandler& handler, const KDTarget& target, int priority, bool paused);
  void AddScheduleRender(const KDLoopHandler& handler, const KDTarget& target, bool paused = false);
  void AddScheduleTimer(const KDLoopHandler& handler, const KDTarget& target, float interval, bool paused = false) {
    AddScheduleTimer(handler, target, interval, 0.0f, -1, TIMER_PRIORITY, paused);
  }
  void AddScheduleTimer(const KDLoopHandler& handler, const KDTarget& target, float interval, int priority,
                        bool paused) {
    AddScheduleTimer(handler, target, interval, 0.0f, -1, priority, paused);
  }
  void AddScheduleTimer(const KDLoopHandler& handler, const KDTarget& target, float interval, float delay,
                        int repeat, int priority, bool paused);

  void PauseShcedule(const KDLoopHandler& handler, const KDTarget& target);
  void ResumeShcedule(const KDLoopHandler& handler, const KDTarget& target);
  void RemoveSchedule(const KDLoopHandler& handler, const KDTarget& target);
  void RemoveAllSchedule(const KDTarget& target);

  // One pass. From inside a pass it is refused (logged): the cursor is shared.
  void Tick(float dt);

  // Inspection: the live or marked registration of (handler, target), or null.
  const KDBasicSchedule* Find(const KDLoopHandler& handler, const KDTarget& target) const;
  std::size_t Count() const { return m_lists.size(); }
  bool InPass() const { return m_inPass; }

private:
  // Registrations live in a pool of same-size blocks, so a pass walks memory that lies
  // together instead of one heap block per registration.
  struct PoolDelete {
    std::pmr::memory_resource* pool = nullptr;
    void operator()(KDBasicSchedule* s) const;
  };
  using Owned = std::unique_ptr<KDBasicSchedule, PoolDelete>;
  using TargetList = std::vector<Owned>;

  template <class T, class... Args>
  Owned make(Args&&... args);

  // One element of the walked list: what a pass reads for a per-frame or render entry lies
  // inline (the handler and both flags), so the pass streams one array as a plain loop over
  // the handlers would. The registration keeps the same flags for inspection and for timers;
  // both are written together.
  struct Slot {
    KDLoopHandler handler;
    KDBasicSchedule* s;
    std::uint8_t flags;  // kPaused | kDirty | kTimer
  };
  static constexpr std::uint8_t kPaused = 1, kDirty = 2, kTimer = 4;
  static std::uint8_t flagsOf(const KDBasicSchedule* s) {
    return std::uint8_t((s->m_pasued ? kPaused : 0) | (s->isDirty ? kDirty : 0) |
                        (s->m_scheduleType == KDScheduleType::TIMER ? kTimer : 0));
  }

  KDBasicSchedule* find(const KDLoopHandler& handler, const KDTarget& target) const;
  void setPaused(KDBasicSchedule* s, bool on);
  void setDirty(KDBasicSchedule* s, bool on);
  void reindex(std::size_t from = 0);  // slots at and after `from` moved
  // Revives a marked registration; true when it had been marked.
  bool revive(KDBasicSchedule* s);
  void markForRemoval(KDBasicSchedule* s);
  void add(Owned s);
  void removePass();

  std::pmr::unsynchronized_pool_resource m_pool;  // declared first: destroyed last
  std::unordered_map<KDTarget, TargetList, KDTargetHash> m_Alls;  // owns the registrations
  std::vector<Slot> m_lists;
  // Buffers the walked list outgrew during a pass: the running handler may live in one, so
  // they are freed when the pass ends.
  std::vector<std::vector<Slot>> m_outgrown;
  std::vector<KDBasicSchedule*> m_removeLists;
  bool m_isSort = false;
  int m_isRemoveDirty = 0;
  bool m_inPass = false;
};

}  // namespace Kordo
