#include "engine/core/Object.h"

#include "engine/core/App.h"
#include "engine/core/World.h"

namespace Vanto {

Object::Object() {
  App* app = App::Current();
  if (!app) throw NullReferenceError("Engine objects can only be made while an App is running.");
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

}  // namespace detail
}  // namespace Vanto
