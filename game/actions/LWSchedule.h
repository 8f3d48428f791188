// Repeating timers for level scripts. LWSchedule starts a timer of the framework's scheduler that
// sends an event to its machine on every tick, registered under a number (ID) in the
// LWScheduleCom of the machine's object, so that LWSchedulePause and LWScheduleResume reach it by
// that number from any machine. A timer goes when its state exits (ExitRemove, the default) or
// when the object that holds the registry is destroyed.
#pragma once

#include <unordered_map>

#include "engine/core/Component.h"

namespace Game {

class ILWSchedule {
public:
  virtual ~ILWSchedule() = default;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Destroy() = 0;
};

class LWScheduleCom : public Vanto::Component {
public:
  // False (with an error) when the ID is taken: the first registration stays.
  bool Schedule(int ID, ILWSchedule* schedule);
  void RemoveSchedule(int ID);
  void Pause(int ID);
  void Resume(int ID);
  bool Has(int ID) const { return m_Maps.count(ID) != 0; }
  // Stops every timer registered here.
  void OnDestroy() override;

private:
  std::unordered_map<int, ILWSchedule*> m_Maps;
};

}  // namespace Game
