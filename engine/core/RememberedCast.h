// dynamic_cast<T*>(p), remembered per most-derived class. A failed step of dynamic_cast
// compares type names with strcmp, and component and system look-ups run per hit, per object
// and per frame; the answer for one class never changes, so a small table per T and thread,
// keyed by the class's type_info, keeps the offset from the Base part to the T part (or "not
// a T"). Only pointers to classes, never the objects, are kept, so nothing goes stale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace Vanto::detail {

template <class T, class Base>
T* RememberedCast(Base* p) {
  if constexpr (std::is_base_of_v<T, Base>) {
    return p;
  } else {
    struct Slot {
      const std::type_info* type = nullptr;
      std::ptrdiff_t offset = 0;
      bool is = false;
    };
    static thread_local Slot slots[64];
    const std::type_info* type = &typeid(*p);
    Slot& slot = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
    if (slot.type != type) {
      T* t = dynamic_cast<T*>(p);
      slot = {type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(p) : 0, t != nullptr};
      return t;
    }
    return slot.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(p) + slot.offset) : nullptr;
  }
}

}  // namespace Vanto::detail
