// The UI's part of the frame: after LateUpdate and before anything is drawn, the canvases take
// the screen's size, dirty layouts are rebuilt (top-down, in three steps: pre-layout, layout
// and the post-layout step in which scroll views measure their content), then dirty graphics
// rebuild their vertices and materials. Code that needs a settled layout at once calls
// UISystem::ForceUpdate (Canvas::ForceUpdateCanvases). It is also the render system's overlay
// that draws the canvases after the cameras, untouched by the scene's ambient colour.
#pragma once

#include <unordered_set>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/RenderSystem.h"

namespace Vanto {

class Canvas;
class Component;
class Graphic;

enum class LayoutStep { Prelayout, Layout, PostLayout };

// Something that takes part in the layout rebuild. Implemented by UI components.
class LayoutParticipant {
public:
  virtual ~LayoutParticipant() = default;
  virtual void Rebuild(LayoutStep step) = 0;
  // After all steps have run for every queued participant.
  virtual void LayoutComplete() {}
};

class UISystem final : public EngineSystem, public RenderOverlay {
public:
  explicit UISystem(App& app) : app_(app) {}
  // The running app's UI system (null outside an app).
  static UISystem* Current();

  // Before the render system (100), so drawing sees this frame's layout.
  int Order() const override { return 50; }
  void Render() override;
  void Update();

  // Draws the root canvases in SortedCanvases() order, each one's graphics in sibling order.
  void DrawOverlay(RenderSystem& rs) override;

  static void ForceUpdate();

  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);
  // Active root canvases in drawing order: sorting layer, then sorting order, then creation.
  std::vector<Canvas*> SortedCanvases() const;
  void SortedCanvases(std::vector<Canvas*>& out) const;

  // Raycast-target graphics under a screen point, the top-most first: later canvases before
  // earlier ones, later siblings before earlier ones, children before their parents.
  std::vector<Graphic*> GraphicsAt(Vector2 screen) const;

  // Queues a component for the next layout rebuild (once, however often it is asked).
  void QueueLayout(Component* participant);
  void QueueGraphic(Graphic* g);
  bool IsRebuildingLayout() const { return inLayout_; }

  // The renderer's value of a sorting layer (unknown names count as "Default").
  static int SortingLayerValue(const std::string& name);

private:
  void RunLayout();
  void RunGraphics();

  App& app_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Ref<Component>> layoutQueue_;
  std::vector<Ref<Graphic>> graphicQueue_;
  std::unordered_set<ObjectHandle> layoutQueued_, graphicQueued_;
  bool inLayout_ = false;
  // Kept from frame to frame, so drawing and updating take no memory from the heap.
  std::vector<Canvas*> drawCanvases_;
  std::vector<Graphic*> drawGraphics_;
  std::vector<Transform*> drawStack_;
  std::vector<Ref<Canvas>> updateCanvases_;
  int updating_ = 0;
  // The render system and this system live and go with the app, and nothing is drawn once
  // the app is being destroyed, so the overlay is never taken back.
  RenderSystem* overlayHost_ = nullptr;
};

}  // namespace Vanto
