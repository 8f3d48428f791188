/*
 * Registers and removes the listeners that a fired tag calls. Each registration lives in two
 * places: its target's list owns the entry, and its tag's list holds the copy a delivery reads,
 * found again through the entry's slot. Adding writes both, removing only marks both, and Tick
 * later takes the entry out of both. While m_deliveryDepth is above zero no tag list may shrink or
 * lose its buffer, so append sets old buffers aside and Tick declines to sweep.
 */
#include "framework/core/KDEventManager.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"

namespace Kordo {

namespace {
std::unique_ptr<KDEventManager>& spSlot() {
  static std::unique_ptr<KDEventManager> slot;
  return slot;
}
}  // namespace

KDEventManager::EntryList& KDEventManager::TagTable::Get(KDEventTag tag) {
  if (Bucket* found = Find(tag)) return found->list;
  // An empty table gives 2 > 0 and gets its first 16 slots; with 16 slots the ninth tag gives 18 >
  // 16 and doubles them. The free slots are also what ends the probe loops here and in Find.
  if ((used_ + 1) * 2 > slots_.size()) grow();  // at most half full: probes stay short
  const std::uint64_t h = tag.Hash();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = std::size_t(h) & mask;
  while (slots_[i].bucket) i = (i + 1) & mask;
  slots_[i].hash = h;
  slots_[i].bucket = std::make_unique<Bucket>(Bucket{std::string(tag.Text()), {}});
  ++used_;
  return slots_[i].bucket->list;
}

void KDEventManager::TagTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.clear();
  slots_.resize(old.empty() ? 16 : old.size() * 2);
  const std::size_t mask = slots_.size() - 1;
  // The start position depends on the mask, so buckets are placed anew: hash 20 starts at 4 among
  // 16 slots and at 20 among 32.
  for (Slot& s : old) {
    if (!s.bucket) continue;
    std::size_t i = std::size_t(s.hash) & mask;
    while (slots_[i].bucket) i = (i + 1) & mask;
    slots_[i] = std::move(s);
  }
}

KDEventManager& KDEventManager::SP() {
  auto& slot = spSlot();
  if (!slot) throw Vanto::NullReferenceError("KDEventManager.SP is used before the director created it.");
  return *slot;
}

bool KDEventManager::HasSP() { return spSlot() != nullptr; }

// Destroys the bus installed before, with its entries; a null argument makes SP throw again.
void KDEventManager::ReplaceSP(std::unique_ptr<KDEventManager> bus) { spSlot() = std::move(bus); }

const KDEventArgs& KDEventManager::NoArgs() {
  static const KDEventArgs none;
  return none;
}

// Also returns an entry marked for removal, so callers test isDirty themselves.
KDEventEntry* KDEventManager::findInTarget(const KDTarget& target, std::string_view tag) const {
  auto it = m_targetMaps.find(target);
  if (it == m_targetMaps.end()) return nullptr;
  const auto& list = it->second;
  for (auto r = list.rbegin(); r != list.rend(); ++r)
    if ((*r)->tag == tag) return r->get();
  return nullptr;
}

void KDEventManager::AddEvent(std::string_view tag, const KDEventHandler& handler, const KDTarget& target) {
  auto& targetList = m_targetMaps[target];
  for (auto r = targetList.rbegin(); r != targetList.rend(); ++r) {
    KDEventEntry* e = r->get();
    if (e->tag != tag) continue;
    // An existing listener keeps the handler it was first registered with.
    if (e->isDirty) {
      // Both the mark and the queued removal must go, or the next Tick would sweep the listener
      // just added again.
      setDirty(e, false);
      auto pos = std::find(m_removeList.begin(), m_removeList.end(), e);
      if (pos != m_removeList.end()) m_removeList.erase(pos);
    }
    return;
  }
  auto entry = std::make_unique<KDEventEntry>();
  entry->Init(std::string(tag), target, handler);
  append(m_tagMaps.Get(tag), entry.get());
  targetList.push_back(std::move(entry));
}

void KDEventManager::append(EntryList& list, KDEventEntry* e) {
  if (m_deliveryDepth > 0 && list.size() == list.capacity()) {
    // Growing in place would free the buffer that holds a running handler: copy instead and
    // keep the old buffer until the deliveries end.
    EntryList bigger;
    // The + 1 covers a list without capacity: 0 becomes 1, 4 becomes 9.
    bigger.reserve(list.capacity() * 2 + 1);
    bigger.assign(list.begin(), list.end());
    list.swap(bigger);
    m_outgrown.push_back(std::move(bigger));
  }
  e->slot = list.size();
  list.push_back(Listener{e->func, e, e->isDirty});
}

void KDEventManager::setDirty(KDEventEntry* e, bool on) {
  e->isDirty = on;
  if (TagTable::Bucket* b = m_tagMaps.Find(e->tag)) {
    if (e->slot < b->list.size() && b->list[e->slot].entry == e) b->list[e->slot].dirty = on;
  }
}

// Callers pass only entries that are not dirty yet, so an entry is queued once; a duplicate would
// dangle in Tick after the first was swept.
void KDEventManager::mark(KDEventEntry* e) {
  setDirty(e, true);
  m_removeList.push_back(e);
  m_isRemoveDirty = true;
}

void KDEventManager::RemoveEvent(std::string_view tag, const KDTarget& target) {
  KDEventEntry* e = findInTarget(target, tag);
  if (e && !e->isDirty) mark(e);
}

void KDEventManager::RemoveAllEvent(const KDTarget& target) {
  auto it = m_targetMaps.find(target);
  if (it == m_targetMaps.end()) return;
  auto& list = it->second;
  for (auto r = list.rbegin(); r != list.rend(); ++r)
    if (!(*r)->isDirty) mark(r->get());
}

void KDEventManager::listenerFailed(const std::string& tag) {
  Vanto::Debug::LogException("KDEventManager listener of \"" + tag + "\"", std::current_exception());
}

void KDEventManager::releaseOutgrown() { m_outgrown.clear(); }

void KDEventManager::removeFrom(EntryList& list, KDEventEntry* e) {
  // The same rule as before the index was kept: the last listener moves into the gap.
  const std::size_t at = e->slot;
  if (at >= list.size() || list[at].entry != e) return;
  // Removing B from A B C D leaves A D C, so the next delivery runs C, D, A. The moved listener's
  // slot must follow it, or its own removal would later fail the check above.
  if (at + 1 != list.size()) {
    list[at] = std::move(list.back());
    list[at].entry->slot = at;
  }
  list.pop_back();
}

void KDEventManager::Tick() {
  if (!m_isRemoveDirty) return;
  if (m_deliveryDepth > 0) {
    // The sweep shrinks lists that a delivery is walking by index and frees their entries;
    // the marks wait for the next Tick outside any delivery.
    Vanto::Debug::LogError("KDEventManager: Tick was called during a delivery; the removal pass waits");
    return;
  }
  // The latest mark is swept first; since each sweep moves a last listener, this order shapes the
  // order of those that remain.
  for (auto r = m_removeList.rbegin(); r != m_removeList.rend(); ++r) {
    _runEntry = *r;
    TagTable::Bucket* bucket = m_tagMaps.Find(_runEntry->tag);
    EntryList* tagList = bucket ? &bucket->list : nullptr;
    auto targetIt = m_targetMaps.find(_runEntry->target);
    if (!tagList || targetIt == m_targetMaps.end()) continue;
    auto& owned = targetIt->second;
    auto pos = std::find_if(owned.begin(), owned.end(), [e = _runEntry](const auto& p) { return p.get() == e; });
    if (pos == owned.end()) continue;
    // Keeps the entry alive to the end of this iteration: removeFrom and Destory still use it
    // after its owning element is gone.
    std::unique_ptr<KDEventEntry> keep = std::move(*pos);
    // The same move-last-into-the-gap as the tag's list, so both keep one rule.
    if (owned.size() > 1) *pos = std::move(owned.back());
    owned.pop_back();
    if (owned.empty()) m_targetMaps.erase(targetIt);
    removeFrom(*tagList, _runEntry);
    _runEntry->Destory();
  }
  m_removeList.clear();
  m_isRemoveDirty = false;
  _runEntry = nullptr;
}

// The pointers are borrowed and dangle once Tick sweeps their entries.
std::vector<const KDEventEntry*> KDEventManager::ListenersOf(std::string_view tag) const {
  std::vector<const KDEventEntry*> out;
  if (const TagTable::Bucket* b = m_tagMaps.Find(tag)) {
    out.reserve(b->list.size());
    for (const Listener& l : b->list) out.push_back(l.entry);
  }
  return out;
}

bool KDEventManager::HasListener(std::string_view tag, const KDTarget& target) const {
  const KDEventEntry* e = findInTarget(target, tag);
  return e && !e->isDirty;
}

}  // namespace Kordo
