// The names of the UI events on the event bus. Panels are never called directly: code sends
// one of these tags with a UI id, and the UI manager forwards it to the panel's controller.
#pragma once

namespace Kordo {

struct KDUIEvent {
  static constexpr const char* UICreate = "KDUICreate";          // (id) load without showing
  static constexpr const char* UIShow = "KDUIShow";              // (id) show, loading first if needed
  static constexpr const char* UIHide = "KDUIHide";              // (id)
  static constexpr const char* UIDestory = "KDUIDestory";        // (id)
  static constexpr const char* UIDestoryAll = "UIDestoryAll";    // () every registered panel
  static constexpr const char* UIAddCanvas = "KDUIAddCanvas";    // (view) the canvas adopts it
  static constexpr const char* UIRemoveCanvas = "UIRemoveCanvas";  // (view) the canvas drops it
  static constexpr const char* UIUserData = "KDUIUserData";      // (id, object) data for the next show
};

}  // namespace Kordo
