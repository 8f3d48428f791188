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
  if (EntryList* found = Find(tag)) return *found;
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

void KDEventManager::ReplaceSP(std::unique_ptr<KDEventManager> bus) { spSlot() = std::move(bus); }

const KDEventArgs& KDEventManager::NoArgs() {
  static const KDEventArgs none;
  return none;
}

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
      e->isDirty = false;
      auto pos = std::find(m_removeList.begin(), m_removeList.end(), e);
      if (pos != m_removeList.end()) m_removeList.erase(pos);
    }
    return;
  }
  auto entry = std::make_unique<KDEventEntry>();
  entry->Init(std::string(tag), target, handler);
  m_tagMaps.Get(tag).push_back(entry.get());
  targetList.push_back(std::move(entry));
}

void KDEventManager::mark(KDEventEntry* e) {
  e->isDirty = true;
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

void KDEventManager::ExecuteEvent(KDEventTag tag, const KDEventArgs& args) {
  EntryList* found = m_tagMaps.Find(tag);
  if (!found) return;
  // The list may grow while listeners run (new ones land behind the walk); it never shrinks
  // during a delivery, so the index stays valid. The vector is re-read at every step.
  EntryList& list = *found;
  ++m_deliveryDepth;
  for (std::size_t i = list.size(); i-- > 0;) {
    KDEventEntry* e = list[i];
    if (e->isDirty) continue;
    try {
      e->Execute(args);
    } catch (...) {
      // An error ends that listener only; the delivery goes on.
      Vanto::Debug::LogException("KDEventManager listener of \"" + e->tag + "\"", std::current_exception());
    }
  }
  --m_deliveryDepth;
}

void KDEventManager::removeFrom(EntryList& list, KDEventEntry* e) {
  if (list.size() == 1) {
    list.clear();
    return;
  }
  auto pos = std::find(list.begin(), list.end(), e);
  if (pos == list.end()) return;
  *pos = list.back();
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
  for (auto r = m_removeList.rbegin(); r != m_removeList.rend(); ++r) {
    _runEntry = *r;
    EntryList* tagList = m_tagMaps.Find(_runEntry->tag);
    auto targetIt = m_targetMaps.find(_runEntry->target);
    if (!tagList || targetIt == m_targetMaps.end()) continue;
    auto& owned = targetIt->second;
    auto pos = std::find_if(owned.begin(), owned.end(), [e = _runEntry](const auto& p) { return p.get() == e; });
    if (pos == owned.end()) continue;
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

std::vector<const KDEventEntry*> KDEventManager::ListenersOf(std::string_view tag) const {
  std::vector<const KDEventEntry*> out;
  if (const EntryList* list = m_tagMaps.Find(tag)) out.assign(list->begin(), list->end());
  return out;
}

bool KDEventManager::HasListener(std::string_view tag, const KDTarget& target) const {
  const KDEventEntry* e = findInTarget(target, tag);
  return e && !e->isDirty;
}

}  // namespace Kordo
