// Drag and drop of a substitute object (the drag entry) from a source to a drop target. Once a
// drag has started the manager follows the screen on its own every frame: it moves the entry
// under the finger and, when the first touch ends, asks the input module what lay under that
// finger; a DropComponent on that very object judges the drag. At most one drag is current.
#pragma once

#include <any>
#include <memory>

#include "engine/core/Object.h"
#include "framework/core/KDSingleton.h"

namespace Kordo {

class DragEntryComponent;

// The current drag: the entry that follows the finger and the payload for the drop target.
struct DragDataInfo {
  Vanto::Ref<DragEntryComponent> DragEntry;
  std::any Data;

  // The payload as T, or null when it holds something else.
  template <class T>
  T* DataAs() {
    return std::any_cast<T>(&Data);
  }
};

// A drag source: makes the entry and the payload of a new drag.
class IDrag {
public:
  virtual ~IDrag() = default;
  virtual std::shared_ptr<DragDataInfo> StartDrag() = 0;
};

class DragManager : public KDSingleton<DragManager> {
public:
  // Registers the per-frame loop with the scheduler (priority 500, owned by the manager).
  void Init();
  // Makes the record the current drag, replacing any other (which is told nothing).
  void StartDrag(std::shared_ptr<DragDataInfo> info);
  // Ends the current drag without a drop: only the entry's ForceDestroy runs.
  void ForceDestroy();

  const std::shared_ptr<DragDataInfo>& Current() const { return m_DragDataInfo; }

private:
  friend class KDSingleton<DragManager>;
  DragManager() = default;

  void _onLoop(float dlt);
  void FindDropGo(int fingerId);

  std::shared_ptr<DragDataInfo> m_DragDataInfo;
};

}  // namespace Kordo
