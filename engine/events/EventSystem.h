// The event system: one per app is current. Each frame (in its Update) it lets every input
// module update, picks the active module (the first that is supported and wants to be active),
// and runs that module's Process. It keeps the selection, the navigation switch, the drag
// threshold and whether the application has focus, and merges the hits of all raycasters.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/events/EventData.h"

namespace Vanto {

class BaseInputModule;

class EventSystem : public Component {
public:
  // The first enabled event system of the running app, or null.
  static EventSystem* Current();

  Stagebit* FirstSelectedStagebit() const { return m_FirstSelected.Get(); }
  void FirstSelectedStagebit(Stagebit* s) { m_FirstSelected = s; }
  Stagebit* CurrentSelectedStagebit() const { return currentSelected_.Get(); }
  bool AlreadySelecting() const { return selecting_; }
  // Selects s (or nothing); a selection made while one is under way is refused with an error.
  void SetSelectedStagebit(Stagebit* s, BaseEventData* pointer = nullptr);

  bool SendNavigationEvents() const { return m_sendNavigationEvents; }
  void SendNavigationEvents(bool on) { m_sendNavigationEvents = on; }
  // Pixels a pointer must move from its press before a drag begins.
  int PixelDragThreshold() const { return m_DragThreshold; }
  void PixelDragThreshold(int px) { m_DragThreshold = px; }
  bool IsFocused() const { return focused_; }

  BaseInputModule* CurrentInputModule() const;
  // Collects the enabled input modules on this object again.
  void UpdateModules();

  // All hits under the pointer, best first.
  void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results);
  // The merge order: higher raycaster priority (UI above scene), then higher camera depth,
  // higher sorting layer, higher sorting order, higher depth, nearer, and the raycaster's own
  // order.
  static bool RaycastComparer(const RaycastResult& a, const RaycastResult& b);
  // Whether the pointer with that id (a finger id, or -1 for the left mouse button) is over
  // an object, as the current module knows it.
  bool IsPointerOverStagebit(int pointerId = -1) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnApplicationFocus(bool focused) override { focused_ = focused; }
  void Fields(FieldVisitor& v) override;
  ~EventSystem() override;

  Ref<Stagebit> m_FirstSelected;
  bool m_sendNavigationEvents = true;
  int m_DragThreshold = 10;

private:
  void ChangeEventModule(BaseInputModule* module);

  std::vector<Ref<BaseInputModule>> modules_;
  Ref<BaseInputModule> currentModule_;
  Ref<Stagebit> currentSelected_;
  bool selecting_ = false;
  bool focused_ = true;
  bool registered_ = false;
};

}  // namespace Vanto
