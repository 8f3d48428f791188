/*
 * Builds scene objects, attaches their components, delivers named messages and searches the
 * hierarchy. Creation registers objects and components with the app's World, whose root list is
 * where the searches begin. The three send methods share SendTo, which delivers to one active
 * object, and differ only in which objects they visit. Handlers may change the hierarchy, so the
 * upward and broadcast sends hold Refs between deliveries, while the searches walk plain pointers
 * because they only compare names and tags.
 */
#include "engine/core/Stagebit.h"

#include "engine/core/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneTable.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Vanto {

Stagebit::Stagebit() = default;

Stagebit* Stagebit::Create(std::string name, Transform* parent) {
  return CreateWithTransform(std::move(name), parent, [] { return new Transform(); });
}

Stagebit* Stagebit::CreateWithTransform(std::string name, Transform* parent, Transform* (*makeTransform)()) {
  App& app = App::Require();
  auto* s = new Stagebit();
  s->Name(std::move(name));
  // A child takes its parent's scene, not the active one, so an object made under a survivor has
  // the survivor id from the start.
  s->sceneId_ = parent ? parent->GetStagebit()->sceneId_ : app.Scenes().activeId;
  // Every object begins as a root. Attach has to come before SetParent, as transform_ is null
  // until then.
  app.GetWorld().AddRoot(s);
  s->Attach(makeTransform());
  if (parent) s->transform_->SetParent(parent, false);
  return s;
}

void Stagebit::Name(std::string name) {
  // Components keep a copy of the object's name, so a rename reaches them too. The string is moved
  // only after the loop, once no copy is needed.
  for (Component* c : components_) c->Object::Name(name);
  Object::Name(std::move(name));
}

void Stagebit::Attach(Component* c) {
  c->stagebit_ = this;
  c->Object::Name(Name());
  if (auto* t = dynamic_cast<Transform*>(c)) {
    if (!transform_) {
      transform_ = t;
      // The transform goes to the front even when other components came first: [A, B] becomes
      // [transform, A, B]. A second one is appended like any component, and transform_ keeps
      // pointing to the first.
      components_.insert(components_.begin(), c);
    } else {
      components_.push_back(c);
      Debug::LogError("'" + Name() + "' has a transform already; a second one does nothing.");
    }
  } else {
    components_.push_back(c);
  }
  // Comes last, so the World sees a component whose owner, name and place in the list are already
  // set.
  App::Require().GetWorld().Attached(c);
}

Component* Stagebit::AddComponent(std::string_view className) {
  auto make = ComponentRegistry::Find(className);
  if (!make) throw ArgumentError("Unknown component class \"" + std::string(className) + "\".");
  Component* c = make();
  Attach(c);
  return c;
}

Component* Stagebit::GetComponent(std::string_view className) const {
  // Compares the exact class name, so asking for a base class does not find a derived one. With
  // duplicates, the first in list order wins.
  for (Component* c : components_)
    if (c->ClassName() == className) return c;
  return nullptr;
}

void Stagebit::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  App::Require().GetWorld().HierarchyActivationChanged(this);
}

bool Stagebit::SurvivesSceneLoad() const { return sceneId_ == SceneTable::kSurvivorScene; }

Scene Stagebit::GetScene() const { return Scene(sceneId_); }

namespace {

bool SendTo(Stagebit* s, std::string_view message, const Boxed& arg) {
  // Checked once per object: if a handler deactivates it, the remaining components still get the
  // message.
  if (!s->ActiveInHierarchy()) return false;
  bool handled = false;
  // Components added by a handler are not in this copy and miss the current message.
  auto comps = s->Components();  // a message may add or remove components
  for (Component* c : comps) {
    Ref<Component> keep(c);
    if (!keep || !c->HasMessage(message)) continue;
    // Set before the call, so having the message counts as handling it, however the call ends.
    handled = true;
    Guarded([&] { return c->ClassName() + "." + std::string(message) + " on '" + s->Name() + "'"; },
            [&] { c->Invoke(message, arg); });
  }
  return handled;
}

void NoReceiver(const Stagebit* s, std::string_view message) {
  Debug::LogError("SendMessage " + std::string(message) + " has no receiver on '" + s->Name() + "'.");
}

}  // namespace

bool Stagebit::SendMessage(std::string_view message, const Boxed& arg, bool requireReceiver) {
  bool handled = SendTo(this, message, arg);
  if (!handled && requireReceiver) NoReceiver(this, message);
  return handled;
}

bool Stagebit::SendMessageUpwards(std::string_view message, const Boxed& arg, bool requireReceiver) {
  bool handled = false;
  for (Ref<Stagebit> s(this); s;) {
    handled |= SendTo(s.Get(), message, arg);
    // The parent is read after the handlers have run, so a reparented object continues up its new
    // chain, and a destroyed one ends the climb. An inactive object receives nothing, but the
    // climb goes on past it.
    Transform* p = s && s->transform_ ? s->transform_->Parent() : nullptr;
    s = p ? p->GetStagebit() : nullptr;
  }
  if (!handled && requireReceiver) NoReceiver(this, message);
  return handled;
}

bool Stagebit::BroadcastMessage(std::string_view message, const Boxed& arg, bool requireReceiver) {
  bool handled = false;
  std::vector<Ref<Stagebit>> order;
  std::vector<Stagebit*> stack{this};
  while (!stack.empty()) {
    Stagebit* s = stack.back();
    stack.pop_back();
    order.emplace_back(s);
    // Children are pushed last to first so that they pop in order: a root with A (child A1) and B
    // gives root, A, A1, B. The list is complete before the first send, so objects created by
    // handlers are left out.
    for (int i = s->transform_->ChildCount() - 1; i >= 0; --i) stack.push_back(s->transform_->GetChild(i)->GetStagebit());
  }
  for (auto& r : order)
    if (r) handled |= SendTo(r.Get(), message, arg);
  if (!handled && requireReceiver) NoReceiver(this, message);
  return handled;
}

namespace {

// Visits active objects depth first, parents before children and roots in list order, until f
// returns false.
template <class F>
void ForEachSearchable(F&& f) {
  App& app = App::Require();
  std::vector<Stagebit*> stack;
  for (Stagebit* root : app.GetWorld().Roots()) {
    if (root->IsStaged() || root->IsDestroyRequested()) continue;
    stack.push_back(root);
    while (!stack.empty()) {
      Stagebit* s = stack.back();
      stack.pop_back();
      // Skips the whole subtree, because the children are pushed only further down.
      if (!s->ActiveInHierarchy()) continue;
      // Ends the search across all roots, not just this tree.
      if (!f(s)) return;
      Transform* t = s->GetTransform();
      for (int i = t->ChildCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i)->GetStagebit());
    }
  }
}

}  // namespace

Stagebit* Stagebit::FindWithTag(std::string_view tag) {
  Stagebit* found = nullptr;
  ForEachSearchable([&](Stagebit* s) {
    if (s->tag_ == tag) found = s;
    return found == nullptr;
  });
  return found;
}

std::vector<Stagebit*> Stagebit::FindStagebitsWithTag(std::string_view tag) {
  std::vector<Stagebit*> out;
  ForEachSearchable([&](Stagebit* s) {
    if (s->tag_ == tag) out.push_back(s);
    return true;
  });
  return out;
}

Stagebit* Stagebit::Find(std::string_view nameOrPath) {
  auto slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    // "Root/Child/Leaf" splits into the root name "Root" and "Child/Leaf", which is looked up
    // below that root. When the rest is missing or inactive there, the next root of the same name
    // is tried. A name without a slash can match at any depth.
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (Stagebit* root : App::Require().GetWorld().Roots()) {
      if (root->IsStaged() || !root->ActiveInHierarchy() || root->Name() != rootName) continue;
      if (Transform* t = root->GetTransform()->Find(nameOrPath.substr(slash + 1)))
        if (t->GetStagebit()->ActiveInHierarchy()) return t->GetStagebit();
    }
    return nullptr;
  }
  Stagebit* found = nullptr;
  ForEachSearchable([&](Stagebit* s) {
    if (s->Name() == nameOrPath) found = s;
    return found == nullptr;
  });
  return found;
}

void Stagebit::DontDestroyOnLoad(Object* obj) {
  Stagebit* s = dynamic_cast<Stagebit*>(obj);
  // A component stands for its owner; null or another kind of object is ignored.
  if (!s)
    if (auto* c = dynamic_cast<Component*>(obj)) s = c->GetStagebit();
  if (!s) return;
  Transform* root = s->GetTransform()->Root();
  std::vector<Stagebit*> stack{root->GetStagebit()};
  while (!stack.empty()) {
    Stagebit* x = stack.back();
    stack.pop_back();
    // The whole tree changes scene, siblings of the given object included. A load destroys by the
    // active scene's id, which these objects no longer carry.
    x->sceneId_ = SceneTable::kSurvivorScene;
    for (int i = 0; i < x->transform_->ChildCount(); ++i) stack.push_back(x->transform_->GetChild(i)->GetStagebit());
  }
}

}  // namespace Vanto
