// The achievement table and its list in id order.
#include "game/stages/AchievementVo.h"

namespace Game {

bool AchievementVoCfgMgr::Init(const std::shared_ptr<Vanto::TextAsset>& text) {
  if (!CCfg1KeyMgrTemplate::Init(text)) return false;
  AchievementVoLists.clear();
  AchievementVoLists.reserve(m_ItemTable.size());
  // The table is keyed by a sorted map, so its walk is already in id order.
  for (const auto& [id, record] : m_ItemTable) AchievementVoLists.push_back(record);
  return true;
}

}  // namespace Game
