// The string-keyed event bus. A target has at most one listener per tag; firing a tag calls
// its listeners at once, newest first, with the tag and an array of boxed arguments. Removals
// are only marked and swept by the per-frame Tick, so listeners may add, remove and fire while
// a delivery runs. A sweep moves a list's last listener into the gap, which reorders the
// remaining ones: that order is part of the bus's observable behaviour.
#pragma once

#include <cstdint>
#include <cstring>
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
  // The removal pass. From inside a delivery it is refused (logged) and waits for the next call.
  void Tick();

  // Inspection: listeners of a tag in list order (marked ones included).
  std::vector<const KDEventEntry*> ListenersOf(std::string_view tag) const;
  bool HasListener(std::string_view tag, const KDTarget& target) const;

  static const KDEventArgs& NoArgs();

private:
  using EntryList = std::vector<KDEventEntry*>;

  // The listeners of each tag, found by hash in a power-of-two open-addressing table. Every
  // delivery starts with this lookup; a list, once made, keeps its address while the table
  // grows (a delivery holds on to it while listeners add new tags).
  class TagTable {
  public:
    // Inline: every delivery starts here, and an exported call would go through the PLT.
    EntryList* Find(std::string_view tag) const {
      if (slots_.empty()) return nullptr;
      const std::uint64_t hash = HashOf(tag);
      const std::size_t mask = slots_.size() - 1;
      for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.bucket) return nullptr;
        if (s.hash == hash && s.bucket->tag == tag) return &s.bucket->list;
      }
    }
    EntryList& Get(std::string_view tag);  // creates an empty list when missing

  private:
    struct Bucket {
      std::string tag;
      EntryList list;
    };
    struct Slot {
      std::uint64_t hash = 0;
      std::unique_ptr<Bucket> bucket;
    };
    // Eight bytes per step with one multiply each: tags are short words, and a byte-wise hash
    // is a chain of dependent multiplies that costs more than the delivery it starts.
    static std::uint64_t HashOf(std::string_view s) {
      constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
      std::uint64_t h = s.size() * k;
      const char* p = s.data();
      std::size_t n = s.size();
      while (n > 0) {
        std::uint64_t w = 0;
        const std::size_t take = n < 8 ? n : 8;
        std::memcpy(&w, p, take);
        h = (h ^ w) * k;
        h ^= h >> 32;
        p += take;
        n -= take;
      }
      // The table indexes by the low bits, which a product mixes worst: fold the high half in.
      h *= k;
      return h ^ (h >> 32);
    }
    void grow();
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
  };

  static void removeFrom(EntryList& list, KDEventEntry* e);
  KDEventEntry* findInTarget(const KDTarget& target, std::string_view tag) const;
  void mark(KDEventEntry* e);

  // Owns the entries; the per-target lists are what RemoveAllEvent walks.
  std::unordered_map<KDTarget, std::vector<std::unique_ptr<KDEventEntry>>, KDTargetHash> m_targetMaps;
  TagTable m_tagMaps;
  std::vector<KDEventEntry*> m_removeList;
  bool m_isRemoveDirty = false;
  KDEventEntry* _runEntry = nullptr;
  int m_deliveryDepth = 0;  // deliveries in progress (they nest)
};

}  // namespace Kordo
