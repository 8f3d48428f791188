/*
 * Answers questions about scenes and carries out requested loads. A Scene is just an id looked up
 * in the current app's SceneTable on each call, so it may outlive its scene and then reads as
 * invalid with an empty name. LoadScene only stores a name in the table; ProcessSceneLoad takes
 * it, builds the new objects, removes the old scene's, switches the table, activates the new roots
 * and then notifies.
 */
#include "engine/core/Scene.h"

#include "engine/core/App.h"
#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneTable.h"
#include "engine/core/Stagebit.h"
#include "engine/core/World.h"

namespace Vanto {

bool Scene::IsValid() const {
  App* app = App::Current();
  return app && app->Scenes().Find(id_) != nullptr;
}

bool Scene::IsLoaded() const {
  App* app = App::Current();
  const SceneTable::Entry* e = app ? app->Scenes().Find(id_) : nullptr;
  return e && e->loaded;
}

std::string Scene::Name() const {
  App* app = App::Current();
  const SceneTable::Entry* e = app ? app->Scenes().Find(id_) : nullptr;
  return e ? e->name : std::string();
}

std::vector<Stagebit*> Scene::GetRootStagebits() const {
  std::vector<Stagebit*> out;
  App* app = App::Current();
  if (!app) return out;
  // Staged roots are left out, and so are surviving objects when the active scene is asked for,
  // since those carry the survivor id.
  for (Stagebit* s : app->GetWorld().Roots())
    if (!s->IsStaged() && s->GetScene().Handle() == id_) out.push_back(s);
  return out;
}

void SceneManager::LoadScene(std::string_view name) { App::Require().Scenes().pending = std::string(name); }

Scene SceneManager::GetActiveScene() { return Scene(App::Require().Scenes().activeId); }

bool SceneManager::SceneExists(std::string_view name) { return Resources::Exists<SceneAsset>("Scenes/" + std::string(name)); }

Event<Scene, Scene>& SceneManager::ActiveSceneChanged() { return App::Require().Scenes().activeSceneChanged; }

void App::ProcessSceneLoad() {
  SceneTable& table = *scenes_;
  if (!table.pending) return;
  std::string name = std::move(*table.pending);
  // Cleared before the work starts, so a LoadScene called while the new objects wake up stays
  // pending as a fresh request.
  table.pending.reset();
  std::string path = "Scenes/" + name;
  std::string file = path + ".scene.json";
  // Only borrowed until the build succeeds: a failed load leaves nextId as it was. The first
  // successful load gets id 3.
  int newId = table.nextId;
  std::vector<Stagebit*> roots;
  // Build first: a scene that cannot be read leaves the current one as it is.
  try {
    auto asset = Resources::Load<SceneAsset>(path);
    if (!asset) {
      Debug::LogError("Scene \"" + name + "\" could not be loaded: there is no " + file + ".");
      return;
    }
    roots = detail::BuildScene(*asset, file, newId);
  } catch (const std::exception& e) {
    Debug::LogError("Scene \"" + name + "\" could not be loaded: " + std::string(e.what()));
    return;
  }
  ++table.nextId;
  Scene old(table.activeId);
  world_->DestroySceneObjects(table.activeId);
  if (auto* e = table.Find(table.activeId)) e->loaded = false;
  // Drops the old entry; the survivor entry stays because it is never marked unloaded. After the
  // first load the ids are 1 and 3.
  std::erase_if(table.entries, [](const SceneTable::Entry& e) { return !e.loaded; });
  table.entries.push_back({newId, name, true});
  table.activeId = newId;
  // Activating one root may destroy another, so each is checked again through its Ref just before
  // its turn.
  std::vector<Ref<Stagebit>> refs(roots.begin(), roots.end());
  for (auto& r : refs)
    if (r) world_->ActivateStaged(r.Get());
  for (auto& s : systems_) s->SceneLoaded();
  Scene next(newId);
  // Handlers run with the new scene already active; the old handle still compares by id, but
  // IsValid() is false for it.
  Guarded("active scene changed", [&] { table.activeSceneChanged.Raise(old, next); });
  // The old scene's pictures and sounds go with it; what is still shown or held stays.
  const bool released = Resources::ReleaseUnused() > 0;
  // Pictures the new scene has not drawn by a few frames later lose their rasterisations then.
  sceneLoadFrame_ = clock_.frameCount;
  releaseCopiesAt_ = clock_.frameCount + kCopiesGraceFrames;
  if (released) TrimHeap();
}

}  // namespace Vanto
