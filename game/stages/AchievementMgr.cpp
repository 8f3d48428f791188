// The achievement manager.
#include "game/stages/AchievementMgr.h"

#include "engine/core/Debug.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"

namespace Game {

// Turns award events into saved progress and a single pending record. Init connects onAchievement
// to the event bus, and GetAchievementVo later moves the record out, so a second call returns null
// until another new award arrives.
void AchievementMgr::Init() {
  auto& bus = Kordo::KDEventManager::SP();
  // A second listener would deliver each award twice.
  if (bus.HasListener(LWEvent::Achievement, this)) return;
  bus.AddEvent(LWEvent::Achievement, Kordo::KDEventHandler::From<&AchievementMgr::onAchievement>(this), this);
}

std::shared_ptr<AchievementVo> AchievementMgr::GetAchievementVo() {
  auto vo = std::move(m_CurAchievementVo);
  m_CurAchievementVo.reset();
  return vo;
}

void AchievementMgr::onAchievement(const std::string& tag, const Kordo::KDEventArgs& args) {
  if (args.empty()) {
    Vanto::Debug::LogWarning("AchievementMgr: \"" + tag + "\" came without an achievement id");
    return;
  }
  const int id = args[0].AsInt();
  LWUserDataManager& data = LWUserDataManager::SP();
  // An id that is already saved stops here, before the pending slot is touched, so a repeated
  // award leaves a waiting record in place.
  if (data.IsAchievement(id)) return;
  data.SetAchievement(id);
  // There is one slot: a new award replaces a record that no card has taken yet, though both ids
  // are saved.
  m_CurAchievementVo = AchievementVoCfgMgr::SP().GetConfig(id);
  if (!m_CurAchievementVo)
    Vanto::Debug::LogWarning("AchievementMgr: achievement " + std::to_string(id) +
                             " is not in Configs/AchievementCfg; it is saved but no card shows it");
}

}  // namespace Game
