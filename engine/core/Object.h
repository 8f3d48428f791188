// Engine objects (scene objects and components) and weak handles to them. The running app's
// object table owns every object; a Ref reads as null once its object has been destroyed, and
// never revives when the slot is reused (each slot carries a generation count).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Errors.h"
#include "engine/core/Handle.h"

namespace Vanto {

class Stagebit;
class Transform;

class Object {
public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  const std::string& Name() const { return name_; }
  virtual void Name(std::string name) { name_ = std::move(name); }
  int GetInstanceID() const { return instanceId_; }
  ObjectHandle Handle() const { return handle_; }
  // True from the moment a destruction is due until the object is freed at the end of the frame.
  bool IsDestroyRequested() const { return destroyRequested_; }

  // Destroys at the end of the frame (after `delay` seconds of game time); a scene object goes
  // with its children.
  static void Destroy(Object* obj, float delay = 0.0f);
  // Destroys now. Meant for tools and tear-down; scripts use Destroy.
  static void DestroyImmediate(Object* obj);

protected:
  Object();

private:
  friend class World;
  std::string name_;
  ObjectHandle handle_{};
  int instanceId_ = 0;
  bool destroyRequested_ = false;
};

template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* obj) : handle_(obj ? static_cast<const Object*>(obj)->Handle() : ObjectHandle{}) {}  // NOLINT
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT

  // The object, or null once it is destroyed.
  T* Get() const {
    Object* o = detail::ResolveHandle(handle_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const {
    T* p = Get();
    if (!p) throw NullReferenceError("The object of type " + std::string(TypeName()) +
                                     " has been destroyed or was never set.");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  ObjectHandle Handle() const { return handle_; }

  friend bool operator==(const Ref& a, const Ref& b) {
    T* pa = a.Get();
    T* pb = b.Get();
    return pa == pb;
  }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
  static const char* TypeName();
  ObjectHandle handle_{};
};

namespace detail {
// A readable class name for messages.
const char* ReadableTypeName(const std::type_info& type);
}  // namespace detail

template <class T>
const char* Ref<T>::TypeName() {
  return detail::ReadableTypeName(typeid(T));
}

}  // namespace Vanto
