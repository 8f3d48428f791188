// Generation-checked handles of engine objects: a handle to a destroyed object never resolves,
// even when its slot has been reused by a newer object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Vanto {

class Object;

struct ObjectHandle {
  std::uint32_t index = 0;       // slot + 1; 0 means no object
  std::uint32_t generation = 0;

  explicit operator bool() const { return index != 0; }
  std::uint64_t Bits() const { return (std::uint64_t(index) << 32) | generation; }
  friend bool operator==(ObjectHandle, ObjectHandle) = default;
};

namespace detail {
// Resolves a handle through the running app's object table; null when gone or no app runs.
Object* ResolveHandle(ObjectHandle handle);
}  // namespace detail

}  // namespace Vanto

template <>
struct std::hash<Vanto::ObjectHandle> {
  std::size_t operator()(Vanto::ObjectHandle h) const noexcept {
    return std::hash<std::uint64_t>()(h.Bits());
  }
};
