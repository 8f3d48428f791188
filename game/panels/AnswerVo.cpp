/*
 * Picks a page's text through PickLangTxt, handing it the record's own warned_ flag.
 */
#include "game/panels/AnswerVo.h"

#include "game/panels/TipVo.h"

namespace Game {

std::string AnswerVo::GetLang(const std::string& lang) const {
  return PickLangTxt(LangTxt, lang, TableName, LevelID, warned_);
}

}  // namespace Game
