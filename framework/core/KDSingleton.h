// The generic singleton base of the framework's and the game's managers: `T::SP()` is the one
// instance of T, created on first access (thread-safe) with T's parameterless constructor and
// never destroyed.
#pragma once

namespace Kordo {

template <class T>
class KDSingleton {
public:
  static T& SP() {
    // A function-local static is initialised exactly once even under concurrent first use.
    static T* const instance = new T();
    return *instance;
  }

protected:
  KDSingleton() = default;
  KDSingleton(const KDSingleton&) = delete;
  KDSingleton& operator=(const KDSingleton&) = delete;
};

}  // namespace Kordo
