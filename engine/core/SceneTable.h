// The app's table of scenes (internal to the engine; scripts use SceneManager and Scene).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace Vanto {

struct SceneTable {
  static constexpr int kSurvivorScene = 1;  // objects that survive scene loads
  static constexpr int kFirstScene = 2;     // the empty scene that is active before any load

  struct Entry {
    int id = 0;
    std::string name;
    bool loaded = false;
  };

  SceneTable() {
    entries.push_back({kSurvivorScene, "DontDestroyOnLoad", true});
    entries.push_back({kFirstScene, "", true});
  }
  const Entry* Find(int id) const {
    for (auto& e : entries)
      if (e.id == id) return &e;
    return nullptr;
  }
  Entry* Find(int id) {
    for (auto& e : entries)
      if (e.id == id) return &e;
    return nullptr;
  }

  std::vector<Entry> entries;
  int activeId = kFirstScene;
  int nextId = kFirstScene + 1;
  std::optional<std::string> pending;
  Event<Scene, Scene> activeSceneChanged;
};

}  // namespace Vanto
