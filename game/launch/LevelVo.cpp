/*
 * Keeps a second, sorted view of the level table beside the keyed one, and looks up level titles
 * with the id as the last resort.
 */
#include "game/launch/LevelVo.h"

#include <algorithm>

#include "engine/core/Language.h"

namespace Game {

bool LevelVoCfgMgr::Init(const std::shared_ptr<Vanto::TextAsset>& text) {
  if (!CCfg1KeyMgrTemplate::Init(text)) return false;
  // Cleared first so that a repeated load does not list levels twice; a failed load returns
  // earlier and leaves the old list.
  LevelVoLists.clear();
  LevelVoLists.reserve(m_ItemTable.size());
  for (const auto& [id, record] : m_ItemTable) LevelVoLists.push_back(record);
  std::sort(LevelVoLists.begin(), LevelVoLists.end(),
            [](const Record& a, const Record& b) { return a->Order < b->Order; });
  return true;
}

std::string LevelNameVoCfgMgr::TitleOf(const std::string& levelID, const std::string& languageKey) const {
  if (Record name = GetConfig(levelID))
    if (const std::string* title = Vanto::Language::Pick(name->LangTxt, languageKey)) return *title;
  return levelID;
}

}  // namespace Game
