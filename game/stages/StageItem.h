// The base of the stage select's items: one level, drawn locked, open or passed, and selected
// or not. The screen that owns the items sets OnSelectedHanld; the item calls it when a tap
// may choose it.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"

namespace Game {

class StageItem;
using StageSelectedHandle = Vanto::Delegate<void(StageItem*)>;

// Lock types, copied from the Type of the level's saved record.
struct StageLockType {
  static constexpr int Locked = 0;
  static constexpr int Open = 1;
  static constexpr int Passed = 2;
};

class StageItem : public Vanto::Component {
public:
  StageSelectedHandle OnSelectedHanld;

  virtual void InitData(const std::string& levelID, int levelNum, int lockType) = 0;
  virtual void SetLevelImg(const std::string& imgUrl) = 0;

  int LockType() const { return m_lockType; }
  // A new value is stored and its look applied; the value already held changes nothing.
  void LockType(int value) {
    if (value == m_lockType) return;
    m_lockType = value;
    applyLock();
  }
  int SelectType() const { return m_selectType; }
  void SelectType(int value) {
    if (value == m_selectType) return;
    m_selectType = value;
    applySelect();
  }
  const std::string& LevelID() const { return m_levelID; }

protected:
  virtual void applyLock() = 0;
  virtual void applySelect() = 0;
  // Hands the item to the owning screen, unless it is locked or nobody owns it.
  void chooseSelf() {
    if (m_lockType != StageLockType::Locked && OnSelectedHanld) OnSelectedHanld(this);
  }

  int m_lockType = StageLockType::Locked;
  int m_selectType = 0;
  std::string m_levelID;
};

}  // namespace Game
