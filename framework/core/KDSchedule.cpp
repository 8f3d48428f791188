#include "framework/core/KDSchedule.h"

#include <algorithm>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"

namespace Kordo {

int KDBasicSchedule::Schedule_ID = 0;

namespace {
std::unique_ptr<KDSchedule>& spSlot() {
  static std::unique_ptr<KDSchedule> slot;
  return slot;
}
}  // namespace

KDScheduleTimer::KDScheduleTimer(KDSchedule* owner, const KDLoopHandler& handler, const KDTarget& target,
                                 float interval, float delay, int repeat, int priority, bool paused)
    : KDBasicSchedule(KDScheduleType::TIMER, handler, target, priority, paused), m_owner(owner) {
  ResetTimer(paused, interval, delay, repeat, priority);
}

void KDScheduleTimer::ResetTimer(bool paused, float interval, float delay, int repeat, int priority) {
  m_pasued = paused;
  m_interval = interval;
  m_delay = delay;
  m_repeat = repeat;
  m_priority = priority;
  m_useDelay = delay > 0;
  m_forever = repeat <= 0;
  m_elapsed = 0;
  m_timerExecuted = 0;
}

void KDScheduleTimer::Tick(float dt) {
  m_elapsed += dt;
  if (m_forever && !m_useDelay) {
    if (m_elapsed >= m_interval) {
      m_elapsed = 0;
      m_loopHandler(0.0f);
    }
    return;
  }
  if (m_useDelay) {
    if (m_elapsed >= m_delay) {
      // The interval after the delayed firing counts from the frame before it.
      m_elapsed -= dt;
      ++m_timerExecuted;
      m_useDelay = false;
      m_loopHandler(0.0f);
    }
  } else if (m_elapsed >= m_interval) {
    ++m_timerExecuted;
    m_elapsed = 0;
    m_loopHandler(0.0f);
  }
  // The handler may have removed, re-added or reset this timer; only a timer that is still
  // counted and spent asks for its removal.
  if (!m_forever && m_timerExecuted >= m_repeat && !isDirty && m_owner)
    m_owner->RemoveSchedule(m_loopHandler, m_target);
}

static_assert(sizeof(KDScheduleEntry) == sizeof(KDScheduleRender));

namespace {
std::size_t blockSize(KDScheduleType type) {
  return type == KDScheduleType::TIMER ? sizeof(KDScheduleTimer) : sizeof(KDScheduleEntry);
}
}  // namespace

void KDSchedule::PoolDelete::operator()(KDBasicSchedule* s) const {
  if (!s) return;
  std::size_t size = blockSize(s->m_scheduleType);
  s->~KDBasicSchedule();
  pool->deallocate(s, size, alignof(std::max_align_t));
}

template <class T, class... Args>
KDSchedule::Owned KDSchedule::make(Args&&... args) {
  static_assert(alignof(T) <= alignof(std::max_align_t));
  void* p = m_pool.allocate(sizeof(T), alignof(std::max_align_t));
  try {
    return Owned(new (p) T(std::forward<Args>(args)...), PoolDelete{&m_pool});
  } catch (...) {
    m_pool.deallocate(p, sizeof(T), alignof(std::max_align_t));
    throw;
  }
}

KDSchedule& KDSchedule::SP() {
  auto& slot = spSlot();
  if (!slot) throw Vanto::NullReferenceError("KDSchedule.SP is used before the director created it.");
  return *slot;
}

bool KDSchedule::HasSP() { return spSlot() != nullptr; }

void KDSchedule::ReplaceSP(std::unique_ptr<KDSchedule> schedule) { spSlot() = std::move(schedule); }

KDBasicSchedule* KDSchedule::find(const KDLoopHandler& handler, const KDTarget& target) const {
  auto it = m_Alls.find(target);
  if (it == m_Alls.end()) return nullptr;
  const TargetList& list = it->second;
  for (auto r = list.rbegin(); r != list.rend(); ++r)
    if ((*r)->m_loopHandler == handler) return r->get();
  return nullptr;
}

const KDBasicSchedule* KDSchedule::Find(const KDLoopHandler& handler, const KDTarget& target) const {
  return find(handler, target);
}

void KDSchedule::setPaused(KDBasicSchedule* s, bool on) {
  s->m_pasued = on;
  m_lists[s->m_slot].flags = flagsOf(s);
}

void KDSchedule::setDirty(KDBasicSchedule* s, bool on) {
  s->isDirty = on;
  m_lists[s->m_slot].flags = flagsOf(s);
}

void KDSchedule::reindex(std::size_t from) {
  for (std::size_t i = from; i < m_lists.size(); ++i) m_lists[i].s->m_slot = i;
}

bool KDSchedule::revive(KDBasicSchedule* s) {
  if (!s->isDirty) return false;
  setDirty(s, false);
  auto it = std::find(m_removeLists.begin(), m_removeLists.end(), s);
  if (it != m_removeLists.end()) m_removeLists.erase(it);
  --m_isRemoveDirty;
  return true;
}

void KDSchedule::markForRemoval(KDBasicSchedule* s) {
  setDirty(s, true);
  m_removeLists.push_back(s);
  ++m_isRemoveDirty;
}

void KDSchedule::add(Owned s) {
  KDBasicSchedule* raw = s.get();
  m_Alls[raw->m_target].push_back(std::move(s));
  if (m_inPass && m_lists.size() == m_lists.capacity()) {
    // Growing in place would free the buffer that holds the running handler: copy instead and
    // keep the old buffer until the pass ends.
    std::vector<Slot> bigger;
    bigger.reserve(m_lists.capacity() * 2 + 1);
    bigger.assign(m_lists.begin(), m_lists.end());
    m_lists.swap(bigger);
    m_outgrown.push_back(std::move(bigger));
  }
  raw->m_slot = m_lists.size();
  m_lists.push_back(Slot{raw->m_loopHandler, raw, flagsOf(raw)});
  m_isSort = true;
}

void KDSchedule::AddScheduleEntry(const KDLoopHandler& handler, const KDTarget& target, int priority, bool paused) {
  if (KDBasicSchedule* s = find(handler, target)) {
    revive(s);
    setPaused(s, paused);  // the priority stays as it was
    return;
  }
  add(make<KDScheduleEntry>(handler, target, priority, paused));
}

void KDSchedule::AddScheduleRender(const KDLoopHandler& handler, const KDTarget& target, bool paused) {
  if (KDBasicSchedule* s = find(handler, target)) {
    revive(s);
    setPaused(s, paused);
    return;
  }
  add(make<KDScheduleRender>(handler, target, paused));
}

void KDSchedule::AddScheduleTimer(const KDLoopHandler& handler, const KDTarget& target, float interval, float delay,
                                  int repeat, int priority, bool paused) {
  if (KDBasicSchedule* s = find(handler, target)) {
    if (s->m_scheduleType != KDScheduleType::TIMER) {
      // A pair is registered with one kind only; a timer's settings cannot apply to an entry.
      Vanto::Debug::LogError("KDSchedule: a timer was requested for a handler that is registered as a " +
                             std::string(s->m_scheduleType == KDScheduleType::RENDER ? "render" : "per-frame") +
                             " entry of the same target; the request is ignored");
      return;
    }
    revive(s);
    if (s->m_priority != priority) m_isSort = true;
    static_cast<KDScheduleTimer*>(s)->ResetTimer(paused, interval, delay, repeat, priority);
    setPaused(s, paused);
    return;
  }
  add(make<KDScheduleTimer>(this, handler, target, interval, delay, repeat, priority, paused));
}

void KDSchedule::PauseShcedule(const KDLoopHandler& handler, const KDTarget& target) {
  KDBasicSchedule* s = find(handler, target);
  if (s && !s->isDirty) setPaused(s, true);
}

void KDSchedule::ResumeShcedule(const KDLoopHandler& handler, const KDTarget& target) {
  KDBasicSchedule* s = find(handler, target);
  if (s && !s->isDirty) setPaused(s, false);
}

void KDSchedule::RemoveSchedule(const KDLoopHandler& handler, const KDTarget& target) {
  KDBasicSchedule* s = find(handler, target);
  if (s && !s->isDirty) markForRemoval(s);
}

void KDSchedule::RemoveAllSchedule(const KDTarget& target) {
  auto it = m_Alls.find(target);
  if (it == m_Alls.end()) return;
  TargetList& list = it->second;
  for (auto r = list.rbegin(); r != list.rend(); ++r)
    if (!(*r)->isDirty) markForRemoval(r->get());
}

void KDSchedule::Tick(float dt) {
  if (m_inPass) {
    // A nested pass would reset the shared cursor and could free the registration whose
    // callback is running.
    Vanto::Debug::LogError("KDSchedule: Tick was called from inside a pass; the call is ignored");
    return;
  }
  if (m_isSort) {
    m_isSort = false;
    // Highest priority value first, so the downward walk meets the lowest first. Equal
    // priorities have no defined order. Usually only the registrations appended since the last
    // pass are out of place: sort that tail and merge it in, a walk instead of a full sort.
    // The order is worked out on registration pointers (cheap to move; the priority is read
    // from the registration, where the setter writes it), then the slots follow it in one walk.
    auto byPriority = [](const KDBasicSchedule* a, const KDBasicSchedule* b) { return a->m_priority > b->m_priority; };
    const auto sortedEnd = std::is_sorted_until(m_lists.begin(), m_lists.end(), [&](const Slot& a, const Slot& b) {
      return byPriority(a.s, b.s);
    });
    if (sortedEnd != m_lists.end()) {
      std::vector<KDBasicSchedule*> order;
      order.reserve(m_lists.size());
      for (const Slot& slot : m_lists) order.push_back(slot.s);
      auto tail = order.begin() + (sortedEnd - m_lists.begin());
      std::sort(tail, order.end(), byPriority);
      std::inplace_merge(order.begin(), tail, order.end(), byPriority);
      std::vector<Slot> sorted;
      sorted.reserve(m_lists.capacity());
      for (KDBasicSchedule* r : order) sorted.push_back(std::move(m_lists[r->m_slot]));
      m_lists.swap(sorted);
      reindex();
    }
  }
  m_inPass = true;
  for (std::size_t i = m_lists.size(); i-- > 0;) {
    // Re-read at every step: a callback may add registrations, which can move the list.
    const Slot& slot = m_lists[i];
    const std::uint8_t flags = slot.flags;
    // An error ends that callback only; the pass goes on. Per-frame and render entries call
    // their inline handler copy (no flag set: one test); only timers reach their registration.
    try {
      if (flags == 0) slot.handler(dt);
      else if (!(flags & (kPaused | kDirty))) slot.s->Tick(dt);  // only a timer is left
    } catch (...) {
      Vanto::Debug::LogException("KDSchedule callback", std::current_exception());
    }
  }
  m_inPass = false;
  m_outgrown.clear();
  if (m_isRemoveDirty > 0) removePass();
}

void KDSchedule::removePass() {
  std::vector<Owned> gone;
  gone.reserve(m_removeLists.size());
  for (auto r = m_removeLists.rbegin(); r != m_removeLists.rend(); ++r) {
    KDBasicSchedule* s = *r;
    auto it = m_Alls.find(s->m_target);
    if (it == m_Alls.end()) continue;
    TargetList& list = it->second;
    auto own = std::find_if(list.begin(), list.end(), [s](const auto& p) { return p.get() == s; });
    if (own == list.end()) continue;
    gone.push_back(std::move(*own));
    list.erase(own);
    if (list.empty()) m_Alls.erase(it);
    s->Destroy();
  }
  // Every registration still marked here is one taken out above. One sweep keeps the list's
  // order (and so its sorting) and costs one walk however many were removed.
  if (!gone.empty()) {
    auto isGone = [](const Slot& slot) { return (slot.flags & kDirty) != 0; };
    auto first = std::find_if(m_lists.begin(), m_lists.end(), isGone);
    const std::size_t from = std::size_t(first - m_lists.begin());
    m_lists.erase(std::remove_if(first, m_lists.end(), isGone), m_lists.end());
    reindex(from);
  }
  m_removeLists.clear();
  m_isRemoveDirty = 0;
}

}  // namespace Kordo
