// The tip table ("Configs/TipCfg"): one short tip per answer id. Levels reach it through their
// AnswerID, so several levels may share one tip.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "framework/data/KDConfigTables.h"

namespace Game {

// The text of `texts` for a language key: that key's, else "en", else the first text there.
// The first fallback of a record logs one warning naming the table and the record; `warned`
// is that record's flag. Empty when the record has no text at all.
std::string PickLangTxt(const std::map<std::string, std::string>& texts, const std::string& lang, const char* table,
                        int id, bool& warned);

class TipVo : public Kordo::ITabItemWith1Key<int> {
public:
  static constexpr const char* TableName = "Configs/TipCfg";

  int LevelID = 0;
  std::map<std::string, std::string> LangTxt;

  int GetKey1() const override { return LevelID; }
  std::string GetLang(const std::string& lang) const;

  void Fields(Vanto::FieldVisitor& v) {
    v.Required("LevelID", LevelID);
    v("LangTxt", LangTxt);
  }

private:
  mutable bool warned_ = false;
};

class TipVoCfgMgr : public Kordo::CCfg1KeyMgrTemplate<TipVoCfgMgr, int, TipVo> {
public:
  // Empties the table, for a fresh run in the same process (tools, tests).
  void Clear() { m_ItemTable.clear(); }

private:
  friend class Kordo::KDSingleton<TipVoCfgMgr>;
  TipVoCfgMgr() = default;
};

}  // namespace Game
