/*
 * Finds a record's text for a language, falling back until some text is found, and lets TipVo
 * apply this to its own map.
 */
#include "game/panels/TipVo.h"

#include "engine/core/Debug.h"
#include "engine/core/Language.h"

namespace Game {

std::string PickLangTxt(const std::map<std::string, std::string>& texts, const std::string& lang, const char* table,
                        int id, bool& warned) {
  // An entry that is present but empty counts as missing, here and in the fallbacks.
  if (auto it = texts.find(lang); it != texts.end() && !it->second.empty()) return it->second;
  const std::string* found = nullptr;
  if (auto it = texts.find(Vanto::Language::En); it != texts.end() && !it->second.empty()) found = &it->second;
  // The map is sorted by key, so a record with only "fr" and "de" texts shows "de".
  for (auto it = texts.begin(); !found && it != texts.end(); ++it)
    if (!it->second.empty()) found = &it->second;
  if (!warned) {
    // Once a record: the panels ask again on every show.
    warned = true;
    Vanto::Debug::LogWarning(std::string(table) + ": record LevelID " + std::to_string(id) + " has no \"" + lang +
                             "\" text; " + (found ? "showing another language" : "it has no text at all"));
  }
  return found ? *found : std::string();
}

// warned_ is mutable so that this const getter can set it.
std::string TipVo::GetLang(const std::string& lang) const { return PickLangTxt(LangTxt, lang, TableName, LevelID, warned_); }

}  // namespace Game
