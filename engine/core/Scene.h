// Scenes by name. One scene is active at a time; loading is single mode (it replaces the
// active scene) and takes effect at the start of the next frame. Objects marked to survive
// loads live in a scene of their own that is never unloaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace Vanto {

class Stagebit;

class Scene {
public:
  Scene() = default;
  explicit Scene(int id) : id_(id) {}
  int Handle() const { return id_; }
  bool IsValid() const;
  bool IsLoaded() const;
  std::string Name() const;
  // Root objects in creation order, hidden ones included.
  std::vector<Stagebit*> GetRootStagebits() const;
  friend bool operator==(Scene, Scene) = default;

private:
  int id_ = 0;
};

class SceneManager {
public:
  // Requests a single-mode load of the scene "Scenes/<name>"; it happens at the start of the
  // next frame. A later request in the same frame replaces an earlier one.
  static void LoadScene(std::string_view name);
  static Scene GetActiveScene();
  static bool SceneExists(std::string_view name);
  // Raised after a load with (old active scene, new active scene).
  static Event<Scene, Scene>& ActiveSceneChanged();
};

}  // namespace Vanto
