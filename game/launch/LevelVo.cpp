#include "game/launch/LevelVo.h"

#include <algorithm>

#include "game/launch/LWHelpUtils.h"

namespace Game {

bool LevelVoCfgMgr::Init(const std::shared_ptr<Vanto::TextAsset>& text) {
  if (!CCfg1KeyMgrTemplate::Init(text)) return false;
  LevelVoLists.clear();
  LevelVoLists.reserve(m_ItemTable.size());
  for (const auto& [id, record] : m_ItemTable) LevelVoLists.push_back(record);
  std::sort(LevelVoLists.begin(), LevelVoLists.end(),
            [](const Record& a, const Record& b) { return a->Order < b->Order; });
  return true;
}

std::string LevelNameVoCfgMgr::TitleOf(const std::string& levelID, const std::string& languageKey) const {
  if (Record name = GetConfig(levelID)) {
    auto it = name->LangTxt.find(languageKey);
    if (it != name->LangTxt.end() && !it->second.empty()) return it->second;
    it = name->LangTxt.find(LWHelpUtils::LangEn);
    if (it != name->LangTxt.end() && !it->second.empty()) return it->second;
  }
  return levelID;
}

}  // namespace Game
