// Lists of subscribers. Event is for the main thread; AtomicEvent swaps an immutable list with
// a compare-and-swap so subscribing from any thread never loses a subscriber.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Delegate.h"

namespace Vanto {

template <class... A>
class Event {
public:
  using Handler = Delegate<void(A...)>;

  void Subscribe(const Handler& h) {
    if (h) handlers_.push_back(h);
  }
  // Removes the most recent equal subscription; false when there was none.
  bool Unsubscribe(const Handler& h) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
      if (*it == h) {
        handlers_.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }
  Event& operator+=(const Handler& h) {
    Subscribe(h);
    return *this;
  }
  Event& operator-=(const Handler& h) {
    Unsubscribe(h);
    return *this;
  }
  bool HasSubscribers() const { return !handlers_.empty(); }
  std::size_t Count() const { return handlers_.size(); }
  void Clear() { handlers_.clear(); }

  // Calls every subscriber in subscription order; changes made while raising apply next time.
  void Raise(A... args) const {
    if (handlers_.empty()) return;
    auto snapshot = handlers_;
    for (auto& h : snapshot) h(args...);
  }

private:
  std::vector<Handler> handlers_;
};

// The subscriber list is immutable; a change builds a new list from a snapshot and swaps it in
// only if the list is still that snapshot (compare-and-swap), else it starts again from the
// newer one. The swap itself is guarded by a short lock: the standard library's atomic shared
// pointer of this toolchain publishes with too weak an ordering for the thread checker.
template <class... A>
class AtomicEvent {
public:
  using Handler = Delegate<void(A...)>;
  using List = std::vector<Handler>;

  AtomicEvent() : list_(std::make_shared<const List>()) {}

  void Subscribe(const Handler& h) {
    if (!h) return;
    Update([&](List& l) { l.push_back(h); });
  }
  void Unsubscribe(const Handler& h) {
    Update([&](List& l) {
      for (auto it = l.rbegin(); it != l.rend(); ++it) {
        if (*it == h) {
          l.erase(std::next(it).base());
          return;
        }
      }
    });
  }
  bool HasSubscribers() const { return !Load()->empty(); }
  std::size_t Count() const { return Load()->size(); }
  void Clear() {
    Update([](List& l) { l.clear(); });
  }

  void Raise(A... args) const {
    auto snapshot = Load();
    for (auto& h : *snapshot) h(args...);
  }

private:
  std::shared_ptr<const List> Load() const {
    std::lock_guard lock(mutex_);
    return list_;
  }
  bool CompareAndSwap(const std::shared_ptr<const List>& expected, std::shared_ptr<const List> next) {
    std::lock_guard lock(mutex_);
    if (list_ != expected) return false;
    list_ = std::move(next);
    return true;
  }
  template <class F>
  void Update(F&& change) {
    for (;;) {
      auto current = Load();
      auto next = std::make_shared<List>(*current);
      change(*next);
      if (CompareAndSwap(current, std::move(next))) return;
    }
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_;
};

}  // namespace Vanto
