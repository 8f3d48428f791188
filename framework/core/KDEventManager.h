// The string-keyed event bus. A target has at most one listener per tag; firing a tag calls
// its listeners at once, newest first, with the tag and an array of boxed arguments. Removals
// are only marked and swept by the per-frame Tick, so listeners may add, remove and fire while
// a delivery runs. A sweep moves a list's last listener into the gap, which reorders the
// remaining ones: that order is part of the bus's observable behaviour.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Boxed.h"
#include "engine/core/Delegate.h"
#include "framework/core/KDTarget.h"

namespace Kordo {

using KDEventArgs = std::vector<Vanto::Boxed>;
using KDEventHandler = Vanto::Delegate<void(const std::string& tag, const KDEventArgs& args)>;

class KDEventEntry {
public:
  std::string tag;
  KDTarget target;
  KDEventHandler func;
  bool isDirty = false;

  void Init(std::string Tag, const KDTarget& Target, const KDEventHandler& Handler) {
    tag = std::move(Tag);
    target = Target;
    func = Handler;
  }
  void Destory() {
    func = {};
    isDirty = false;
  }
  void Execute(const KDEventArgs& args) const { func(tag, args); }
};

class KDEventManager {
public:
  KDEventManager() = default;
  KDEventManager(const KDEventManager&) = delete;
  KDEventManager& operator=(const KDEventManager&) = delete;

  // The one bus, created by the director at start-up. Throws before that.
  static KDEventManager& SP();
  static bool HasSP();
  // Installs the bus behind SP (the director's start-up; test fixtures).
  static void ReplaceSP(std::unique_ptr<KDEventManager> bus);

  void AddEvent(std::string_view tag, const KDEventHandler& handler, const KDTarget& target);
  void RemoveEvent(std::string_view tag, const KDTarget& target);
  void RemoveAllEvent(const KDTarget& target);
  void ExecuteEvent(std::string_view tag, const KDEventArgs& args);
  void ExecuteEvent(std::string_view tag) { ExecuteEvent(tag, NoArgs()); }
  // The removal pass; never from inside a delivery.
  void Tick();

  // Inspection: listeners of a tag in list order (marked ones included).
  std::vector<const KDEventEntry*> ListenersOf(std::string_view tag) const;
  bool HasListener(std::string_view tag, const KDTarget& target) const;

  static const KDEventArgs& NoArgs();

private:
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
  };
  using EntryList = std::vector<KDEventEntry*>;

  static void removeFrom(EntryList& list, KDEventEntry* e);
  KDEventEntry* findInTarget(const KDTarget& target, std::string_view tag) const;
  void mark(KDEventEntry* e);

  // Owns the entries; the per-target lists are what RemoveAllEvent walks.
  std::unordered_map<KDTarget, std::vector<std::unique_ptr<KDEventEntry>>, KDTargetHash> m_targetMaps;
  std::unordered_map<std::string, EntryList, StringHash, std::equal_to<>> m_tagMaps;
  std::vector<KDEventEntry*> m_removeList;
  bool m_isRemoveDirty = false;
  KDEventEntry* _runEntry = nullptr;
};

}  // namespace Kordo
