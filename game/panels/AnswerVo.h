// The answer table ("Configs/AnswerCfg"): the pages of a full answer, several records per
// answer id in table order, each a picture and a text.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "framework/data/KDConfigTables.h"

namespace Game {

class AnswerVo : public Kordo::ITabItemWith1Key<int> {
public:
  static constexpr const char* TableName = "Configs/AnswerCfg";

  int LevelID = 0;
  std::string TipImg;  // a sprite among the app's resources
  std::map<std::string, std::string> LangTxt;

  int GetKey1() const override { return LevelID; }
  std::string GetLang(const std::string& lang) const;

  void Fields(Vanto::FieldVisitor& v) {
    v.Required("LevelID", LevelID);
    v("TipImg", TipImg);
    v("LangTxt", LangTxt);
  }

private:
  mutable bool warned_ = false;
};

class AnswerVoCfgMgr : public Kordo::CCfg1GroupMgrTemplate<AnswerVoCfgMgr, int, AnswerVo> {
public:
  void Clear() { m_ItemTable.clear(); }

private:
  friend class Kordo::KDSingleton<AnswerVoCfgMgr>;
  AnswerVoCfgMgr() = default;
};

}  // namespace Game
