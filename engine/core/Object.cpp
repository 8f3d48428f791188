/*
 * Ties engine objects to the running app's World, which registers, resolves and destroys them;
 * without an app, construction throws, while destruction requests do nothing and handles resolve
 * to null.
 */
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "engine/core/App.h"
#include "engine/core/World.h"

namespace Vanto {

Object::Object() {
  App* app = App::Current();
  if (!app) throw NullReferenceError("Engine objects can only be made while an App is running.");
  // Runs while only the Object part is built, so virtual calls made on the pointer here reach
  // Object's own versions.
  handle_ = app->GetWorld().Register(this);
  instanceId_ = int(handle_.index);
}

Object::~Object() = default;

void Object::Destroy(Object* obj, float delay) {
  if (!obj) return;
  if (App* app = App::Current()) app->GetWorld().RequestDestroy(obj, delay);
}

void Object::DestroyImmediate(Object* obj) {
  if (!obj) return;
  if (App* app = App::Current()) app->GetWorld().DestroyNow(obj);
}

namespace detail {

Object* ResolveHandle(ObjectHandle handle) {
  if (!handle) return nullptr;
  App* app = App::Current();
  return app ? app->GetWorld().Resolve(handle) : nullptr;
}

ObjectHandle HandleOfObject(const Object* obj) { return obj ? obj->Handle() : ObjectHandle{}; }

const char* ReadableTypeName(const std::type_info& type) {
  // The returned pointer lasts until this thread's next call, which overwrites the buffer.
  static thread_local std::string name;
  int status = 0;
  char* out = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  name = status == 0 && out ? out : type.name();
  std::free(out);
  return name.c_str();
}

}  // namespace detail
}  // namespace Vanto
