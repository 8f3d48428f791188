// The owner ("target") of scheduler registrations and bus listeners. A plain object is known by
// its address; an engine object by its generation-checked handle, so that a new object that
// happens to reuse a freed address never inherits the registrations of the old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/core/Object.h"

namespace Kordo {

class KDTarget {
public:
  KDTarget() = default;
  KDTarget(std::nullptr_t) {}  // NOLINT: a target reads like a pointer
  KDTarget(const void* obj)    // NOLINT
      : address_(obj), key_(reinterpret_cast<std::uintptr_t>(obj)) {}
  // Derived-to-base wins over the conversion to void*, so engine objects land here.
  KDTarget(const Vanto::Object* obj)  // NOLINT
      : address_(obj) {
    Vanto::ObjectHandle h = obj ? obj->Handle() : Vanto::ObjectHandle{};
    if (h) {
      isObject_ = true;
      key_ = h.Bits();
    } else {
      key_ = reinterpret_cast<std::uintptr_t>(obj);  // not (or no longer) in an object table
    }
  }

  explicit operator bool() const { return key_ != 0; }
  bool IsEngineObject() const { return isObject_; }
  // The address it was made from; for engine objects use Resolve, which is null once gone.
  const void* Address() const { return address_; }
  Vanto::Object* Resolve() const {
    return isObject_ ? Vanto::detail::ResolveHandle(Vanto::ObjectHandle{std::uint32_t(key_ >> 32), std::uint32_t(key_)})
                     : nullptr;
  }

  friend bool operator==(const KDTarget& a, const KDTarget& b) {
    return a.key_ == b.key_ && a.isObject_ == b.isObject_;
  }
  std::size_t Hash() const { return std::hash<std::uint64_t>()(key_ ^ (isObject_ ? 0x9e3779b97f4a7c15ull : 0)); }

private:
  const void* address_ = nullptr;
  std::uint64_t key_ = 0;
  bool isObject_ = false;
};

struct KDTargetHash {
  std::size_t operator()(const KDTarget& t) const noexcept { return t.Hash(); }
};

}  // namespace Kordo
