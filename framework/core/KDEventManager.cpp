#include "framework/core/KDEventManager.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"

namespace Kordo {

namespace {
std::unique_ptr<KDEventManager>& spSlot() {
  static std::unique_ptr<KDEventManager> slot;
  return slot;
}
}  // namespace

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
  auto tagIt = m_tagMaps.find(tag);
  if (tagIt == m_tagMaps.end()) tagIt = m_tagMaps.emplace(std::string(tag), EntryList{}).first;
  tagIt->second.push_back(entry.get());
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

void KDEventManager::ExecuteEvent(std::string_view tag, const KDEventArgs& args) {
  auto it = m_tagMaps.find(tag);
  if (it == m_tagMaps.end()) return;
  // The list may grow while listeners run (new ones land behind the walk); it never shrinks
  // during a delivery, so the index stays valid. The vector is re-read at every step.
  EntryList& list = it->second;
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
  for (auto r = m_removeList.rbegin(); r != m_removeList.rend(); ++r) {
    _runEntry = *r;
    auto tagIt = m_tagMaps.find(_runEntry->tag);
    auto targetIt = m_targetMaps.find(_runEntry->target);
    if (tagIt == m_tagMaps.end() || targetIt == m_targetMaps.end()) continue;
    auto& owned = targetIt->second;
    auto pos = std::find_if(owned.begin(), owned.end(), [e = _runEntry](const auto& p) { return p.get() == e; });
    if (pos == owned.end()) continue;
    std::unique_ptr<KDEventEntry> keep = std::move(*pos);
    // The same move-last-into-the-gap as the tag's list, so both keep one rule.
    if (owned.size() > 1) *pos = std::move(owned.back());
    owned.pop_back();
    if (owned.empty()) m_targetMaps.erase(targetIt);
    removeFrom(tagIt->second, _runEntry);
    _runEntry->Destory();
  }
  m_removeList.clear();
  m_isRemoveDirty = false;
  _runEntry = nullptr;
}

std::vector<const KDEventEntry*> KDEventManager::ListenersOf(std::string_view tag) const {
  std::vector<const KDEventEntry*> out;
  auto it = m_tagMaps.find(tag);
  if (it != m_tagMaps.end()) out.assign(it->second.begin(), it->second.end());
  return out;
}

bool KDEventManager::HasListener(std::string_view tag, const KDTarget& target) const {
  const KDEventEntry* e = findInTarget(target, tag);
  return e && !e->isDirty;
}

}  // namespace Kordo
