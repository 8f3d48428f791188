// The running app's enabled event systems and raycasters, kept per app so that objects of one
// app are never reached from another.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/App.h"

namespace Vanto {

class BaseRaycaster;
class EventSystem;

namespace detail {

struct EventRegistry : EngineSystem {
  std::vector<BaseRaycaster*> raycasters;  // enable order
  std::vector<EventSystem*> systems;       // enable order; the first is current

  static EventRegistry* Current() {
    App* app = App::Current();
    return app ? app->GetSystem<EventRegistry>() : nullptr;
  }
  template <class T>
  static void Remove(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
  }
};

}  // namespace detail
}  // namespace Vanto
