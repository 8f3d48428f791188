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
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Boxed.h"
#include "engine/core/Delegate.h"
#include "framework/core/KDTarget.h"

namespace Kordo {

using KDEventArgs = std::vector<Vanto::Boxed>;
using KDEventHandler = Vanto::Delegate<void(const std::string& tag, const KDEventArgs& args)>;

// A tag text with its hash. Every delivery starts with finding the tag's listeners; the tag
// tables are constants, so building the tag where the text is a literal lets the compiler
// hash it at compile time. Converts implicitly from any string, so call sites stay plain text.
class KDEventTag {
public:
  constexpr KDEventTag(std::string_view text) : text_(text), hash_(HashOf(text)) {}  // NOLINT
  constexpr KDEventTag(const char* text) : KDEventTag(std::string_view(text)) {}      // NOLINT
  KDEventTag(const std::string& text) : KDEventTag(std::string_view(text)) {}         // NOLINT

  constexpr std::string_view Text() const { return text_; }
  constexpr std::uint64_t Hash() const { return hash_; }

  // Eight bytes per step, one multiply each: a byte-wise hash is a chain of dependent
  // multiplies that costs more than the delivery it starts.
  static constexpr std::uint64_t HashOf(std::string_view s) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = s.size() * k;
    for (std::size_t at = 0; at < s.size(); at += 8) {
      h = (h ^ Word(s, at)) * k;
      h ^= h >> 32;
    }
    // Tables index by the low bits, which a product mixes worst: fold the high half in.
    h *= k;
    return h ^ (h >> 32);
  }
  // Bytes at..at+7 of s (zeros past its end) as a little-endian word.
  static constexpr std::uint64_t Word(std::string_view s, std::size_t at) {
    const std::size_t n = s.size() - at < 8 ? s.size() - at : 8;
    if (!std::is_constant_evaluated() && n == 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + at, 8);
      return w;
    }
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return w;
  }
  // Equal texts, compared a word at a time (tags are short; a library call costs more).
  static bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); at += 8)
      if (Word(a, at) != Word(b, at)) return false;
    return true;
  }

private:
  std::string_view text_;
  std::uint64_t hash_;
};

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

private:
  friend class KDEventManager;
  std::size_t slot = 0;  // where the tag's list holds this listener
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
  // Inline, like the tag lookup: an exported call would go through the PLT, and a literal
  // tag's hash and text compare fold into the caller.
  void ExecuteEvent(KDEventTag tag, const KDEventArgs& args) {
    TagTable::Bucket* found = m_tagMaps.Find(tag);
    if (!found) return;
    // The list may grow while listeners run (new ones land behind the walk); it never shrinks
    // during a delivery, so the index stays valid. The vector is re-read at every step.
    const std::string& text = found->tag;
    EntryList& list = found->list;
    ++m_deliveryDepth;
    for (std::size_t i = list.size(); i-- > 0;) {
      const Listener& l = list[i];
      if (l.dirty) continue;
      try {
        l.func(text, args);
      } catch (...) {
        // An error ends that listener only; the delivery goes on.
        listenerFailed(text);
      }
    }
    if (--m_deliveryDepth == 0 && !m_outgrown.empty()) releaseOutgrown();
  }
  void ExecuteEvent(KDEventTag tag) { ExecuteEvent(tag, NoArgs()); }
  // The removal pass. From inside a delivery it is refused (logged) and waits for the next call.
  void Tick();

  // Inspection: listeners of a tag in list order (marked ones included).
  std::vector<const KDEventEntry*> ListenersOf(std::string_view tag) const;
  bool HasListener(std::string_view tag, const KDTarget& target) const;

  static const KDEventArgs& NoArgs();

private:
  // One element of a tag's list: what a delivery reads lies inline (the handler and the mark),
  // so the walk streams one array as a plain loop over the delegates would. The entry keeps
  // the same mark for inspection; both are written together.
  struct Listener {
    KDEventHandler func;
    KDEventEntry* entry;
    bool dirty;
  };
  using EntryList = std::vector<Listener>;

  // The listeners of each tag, found by hash in a power-of-two open-addressing table. Every
  // delivery starts with this lookup; a list, once made, keeps its address while the table
  // grows (a delivery holds on to it while listeners add new tags).
  class TagTable {
  public:
    // Inline: every delivery starts here, and an exported call would go through the PLT.
    struct Bucket {
      std::string tag;
      EntryList list;
    };
    Bucket* Find(KDEventTag tag) const {
      if (slots_.empty()) return nullptr;
      const std::size_t mask = slots_.size() - 1;
      for (std::size_t i = std::size_t(tag.Hash()) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.bucket) return nullptr;
        if (s.hash == tag.Hash() && KDEventTag::SameText(s.bucket->tag, tag.Text())) return s.bucket.get();
      }
    }
    EntryList& Get(KDEventTag tag);  // creates an empty list when missing

  private:
    struct Slot {
      std::uint64_t hash = 0;
      std::unique_ptr<Bucket> bucket;
    };
    void grow();
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
  };

  static void removeFrom(EntryList& list, KDEventEntry* e);
  KDEventEntry* findInTarget(const KDTarget& target, std::string_view tag) const;
  void mark(KDEventEntry* e);
  // Called from inside the handler of a listener's error: logs the error in flight.
  static void listenerFailed(const std::string& tag);
  void releaseOutgrown();
  void setDirty(KDEventEntry* e, bool on);
  void append(EntryList& list, KDEventEntry* e);

  // Owns the entries; the per-target lists are what RemoveAllEvent walks.
  std::unordered_map<KDTarget, std::vector<std::unique_ptr<KDEventEntry>>, KDTargetHash> m_targetMaps;
  TagTable m_tagMaps;
  std::vector<KDEventEntry*> m_removeList;
  bool m_isRemoveDirty = false;
  KDEventEntry* _runEntry = nullptr;
  int m_deliveryDepth = 0;  // deliveries in progress (they nest)
  // Buffers a tag's list outgrew during a delivery: a running handler may live in one, so they
  // are freed when the outermost delivery ends.
  std::vector<EntryList> m_outgrown;
};

}  // namespace Kordo
