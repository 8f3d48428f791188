// The scene object: name, tag, layer, active flag, a transform with parent and ordered
// children, and components. Created through Stagebit::Create or from content; owned by the
// running app's object table.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Boxed.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/RememberedCast.h"
#include "engine/core/Scene.h"

namespace Vanto {

class Transform;

class Stagebit final : public Object {
public:
  static Stagebit* Create(std::string name = "New Stagebit", Transform* parent = nullptr);
  // The same with another transform class (a UI rectangle, say) as its transform.
  template <class TTransform>
  static Stagebit* CreateWith(std::string name, Transform* parent = nullptr) {
    static_assert(std::is_base_of_v<Transform, TTransform>);
    return CreateWithTransform(std::move(name), parent, [] { return static_cast<Transform*>(new TTransform()); });
  }

  using Object::Name;
  void Name(std::string name) override;

  Transform* GetTransform() const { return transform_; }

  const std::string& Tag() const { return tag_; }
  void Tag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void Layer(int layer) { layer_ = layer; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Left out of hierarchy listings (not of searches).
  bool Hidden() const { return hidden_; }
  void Hidden(bool hidden) { hidden_ = hidden; }
  bool SurvivesSceneLoad() const;

  Scene GetScene() const;
  // Built by a loader and not yet part of a scene: no notifications, not found by searches.
  bool IsStaged() const { return staged_; }

  // Components. The transform is always the first component.
  template <class T>
  T* AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    T* c = new T();
    Attach(c);
    return c;
  }
  // By registered class name; throws ArgumentError for an unknown name.
  Component* AddComponent(std::string_view className);

  template <class T>
  T* GetComponent() const {
    for (Component* c : components_)
      if (auto* t = detail::RememberedCast<T>(c)) return t;
    return nullptr;
  }
  Component* GetComponent(std::string_view className) const;
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = detail::RememberedCast<T>(c)) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<Component*>& Components() const { return components_; }

  // Calls the named message on every component of this object that has it (object active).
  // With requireReceiver, a message nobody handles is logged as an error.
  bool SendMessage(std::string_view message, const Boxed& arg = {}, bool requireReceiver = true);
  // The same on this object, then on each parent up to the root.
  bool SendMessageUpwards(std::string_view message, const Boxed& arg = {}, bool requireReceiver = true);
  // The same on this object and all its descendants.
  bool BroadcastMessage(std::string_view message, const Boxed& arg = {}, bool requireReceiver = true);

  // Searches over the active objects of all loaded scenes.
  static Stagebit* FindWithTag(std::string_view tag);
  static std::vector<Stagebit*> FindStagebitsWithTag(std::string_view tag);
  // By name, or by path "Root/Child/Leaf" from a root object.
  static Stagebit* Find(std::string_view nameOrPath);

  // Moves a root object (or the root of the given object) into the scene that survives loads.
  static void DontDestroyOnLoad(Object* obj);

private:
  friend class World;
  friend class Transform;
  friend class ContentBuilder;
  Stagebit();
  // The object is made before its transform, so ids follow the order of the objects.
  static Stagebit* CreateWithTransform(std::string name, Transform* parent, Transform* (*makeTransform)());
  void Attach(Component* c);

  Transform* transform_ = nullptr;
  std::vector<Component*> components_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  int sceneId_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool hidden_ = false;
  bool staged_ = false;  // built by a loader but not yet part of a scene
};

}  // namespace Vanto

#include "engine/core/Transform.h"

namespace Vanto {

template <class T>
T* Component::GetComponent() const {
  return stagebit_ ? stagebit_->GetComponent<T>() : nullptr;
}

template <class T>
T* Stagebit::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || activeInHierarchy_)
    if (T* t = GetComponent<T>()) return t;
  T* found = nullptr;
  std::vector<const Stagebit*> stack{this};
  while (!stack.empty() && !found) {
    const Stagebit* s = stack.back();
    stack.pop_back();
    Transform* tr = s->transform_;
    for (int i = tr->ChildCount() - 1; i >= 0; --i) stack.push_back(tr->GetChild(i)->GetStagebit());
    if (s == this) continue;
    if (!includeInactive && !s->ActiveInHierarchy()) continue;
    found = s->GetComponent<T>();
  }
  return found;
}

template <class T>
std::vector<T*> Stagebit::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::vector<const Stagebit*> stack{this};
  while (!stack.empty()) {
    const Stagebit* s = stack.back();
    stack.pop_back();
    if (!includeInactive && !s->ActiveInHierarchy()) continue;
    for (auto* c : s->GetComponents<T>()) out.push_back(c);
    Transform* tr = s->transform_;
    for (int i = tr->ChildCount() - 1; i >= 0; --i) stack.push_back(tr->GetChild(i)->GetStagebit());
  }
  return out;
}

template <class T>
T* Stagebit::GetComponentInParent() const {
  for (const Stagebit* s = this; s;) {
    if (T* t = s->GetComponent<T>()) return t;
    Transform* p = s->transform_->Parent();
    s = p ? p->GetStagebit() : nullptr;
  }
  return nullptr;
}

}  // namespace Vanto
