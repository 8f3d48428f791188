// Script components: code attached to a scene object, notified through the fixed lifecycle of
// the frame loop (see docs/architecture.md). Components declare their content fields once in
// Fields() and may register named messages that SendMessage and content call lists reach.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Boxed.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Vanto {

class FieldVisitor;
class Collider2D;
class RenderTexture;
class Stagebit;
class Transform;

class Component : public Object {
public:
  ~Component() override;

  Stagebit* GetStagebit() const { return stagebit_; }
  Transform* GetTransform() const;

  bool Enabled() const { return enabled_; }
  void Enabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return started_; }

  // The class name the component is registered under (its C++ name when unregistered).
  std::string ClassName() const;

  template <class T>
  T* GetComponent() const;

  // Lifecycle notifications, in the order the frame loop calls them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
  // Two solid (non-trigger) colliders began or ended touching; other is the collider touched.
  virtual void OnCollisionEnter2D(Collider2D* /*other*/) {}
  virtual void OnCollisionExit2D(Collider2D* /*other*/) {}
  // Image step of a camera's components: called after the camera rendered, src to dst.
  virtual void OnRenderImage(RenderTexture* /*src*/, RenderTexture* /*dst*/) {}
  // Whether this component takes part in the image steps (avoids a virtual call per frame).
  virtual bool HasImageStep() const { return false; }

  // Declares the fields that content sets, once for reading and writing.
  virtual void Fields(FieldVisitor& /*v*/) {}

  // Routines run on this component and stop when its object is destroyed or deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Named messages. Returns false when this component has no message of that name.
  bool Invoke(std::string_view message, const Boxed& arg = {});
  bool HasMessage(std::string_view message) const;

protected:
  Component();

  template <class T>
  void RegisterMessage(std::string name, void (T::*fn)()) {
    messages_.push_back({std::move(name), [this, fn](const Boxed&) { (static_cast<T*>(this)->*fn)(); }});
  }
  template <class T, class Arg>
  void RegisterMessage(std::string name, void (T::*fn)(Arg)) {
    messages_.push_back({std::move(name), [this, fn](const Boxed& b) {
                           (static_cast<T*>(this)->*fn)(ArgFrom<std::decay_t<Arg>>(b));
                         }});
  }

private:
  friend class World;
  friend class Stagebit;

  // A message argument from a boxed value; none gives the type's default value.
  template <class T>
  static T ArgFrom(const Boxed& b) {
    if constexpr (std::is_same_v<T, Boxed>) return b;
    else {
      if (b.IsNone()) return T{};
      if constexpr (std::is_same_v<T, int>) return b.AsInt();
      else if constexpr (std::is_same_v<T, float>) return b.AsFloat();
      else if constexpr (std::is_same_v<T, bool>) return b.AsBool();
      else if constexpr (std::is_same_v<T, std::string>) return b.AsString();
      else if constexpr (std::is_pointer_v<T>) return b.template AsObject<std::remove_pointer_t<T>>();
      else static_assert(sizeof(T) == 0, "unsupported message argument type");
    }
  }

  struct Message {
    std::string name;
    std::function<void(const Boxed&)> call;
  };

  Stagebit* stagebit_ = nullptr;
  std::vector<Message> messages_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableNotified_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool destroyNotified_ = false;
  std::size_t updateIndex_ = static_cast<std::size_t>(-1);  // place in the world's update list
};

}  // namespace Vanto
