// Records awarded achievements: an id the player does not have yet is saved and held as the
// pending one until an achievement card shows it. Listens to the game event "Achievement".
#pragma once

#include <memory>
#include <string>

#include "framework/core/KDEventManager.h"
#include "framework/core/KDSingleton.h"
#include "game/stages/AchievementVo.h"

namespace Game {

class AchievementMgr : public Kordo::KDSingleton<AchievementMgr> {
public:
  // Subscribes to "Achievement"; once per run (a second call changes nothing).
  void Init();
  // The pending record (or null), which is then cleared.
  std::shared_ptr<AchievementVo> GetAchievementVo();
  void ResetAchievementVo() { m_CurAchievementVo.reset(); }
  // The pending record without taking it.
  const std::shared_ptr<AchievementVo>& PendingAchievementVo() const { return m_CurAchievementVo; }

private:
  friend class Kordo::KDSingleton<AchievementMgr>;
  AchievementMgr() = default;

  void onAchievement(const std::string& tag, const Kordo::KDEventArgs& args);

  std::shared_ptr<AchievementVo> m_CurAchievementVo;
};

}  // namespace Game
