// A unique address per type, usable as a cheap type identity across the layers' libraries.
#pragma once

namespace Vanto {

template <class T>
struct TypeTag {
  static inline const char id = 0;
};

template <class T>
constexpr const void* TagOf() {
  return &TypeTag<T>::id;
}

}  // namespace Vanto
