// The level table ("Configs/LevelCfg") and the level name table ("Configs/LevelNameCfg").
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "framework/data/KDConfigTables.h"

namespace Game {

// One level: its scene, its place in the sequence and the level that follows it.
class LevelVo : public Kordo::ITabItemWith1Key<std::string> {
public:
  std::string ID;
  std::string Path;
  int Order = 0;
  int AnswerID = 0;
  std::string NextID;  // empty for the last level
  std::string Img;

  std::string GetKey1() const override { return ID; }
  std::shared_ptr<LevelVo> Clone() const { return std::make_shared<LevelVo>(*this); }

  void Fields(Vanto::FieldVisitor& v) {
    v.Required("ID", ID);
    v("Path", Path);
    v("Order", Order);
    v("AnswerID", AnswerID);
    v("NextID", NextID);
    v("Img", Img);
  }
};

class LevelVoCfgMgr : public Kordo::CCfg1KeyMgrTemplate<LevelVoCfgMgr, std::string, LevelVo> {
public:
  static constexpr const char* ResourceName = "Configs/LevelCfg";

  // Loads the table, then lists every level by Order.
  bool Init(const std::shared_ptr<Vanto::TextAsset>& text) override;

  // All levels, Order ascending.
  std::vector<Record> LevelVoLists;

  // Empties the table, for a fresh run in the same process (tools, tests).
  void Clear() {
    m_ItemTable.clear();
    LevelVoLists.clear();
  }

private:
  friend class Kordo::KDSingleton<LevelVoCfgMgr>;
  LevelVoCfgMgr() = default;
};

// A level's title per language key.
class LevelNameVo : public Kordo::ITabItemWith1Key<std::string> {
public:
  std::string ID;
  std::map<std::string, std::string> LangTxt;

  std::string GetKey1() const override { return ID; }

  void Fields(Vanto::FieldVisitor& v) {
    v.Required("ID", ID);
    v("LangTxt", LangTxt);
  }
};

class LevelNameVoCfgMgr : public Kordo::CCfg1KeyMgrTemplate<LevelNameVoCfgMgr, std::string, LevelNameVo> {
public:
  static constexpr const char* ResourceName = "Configs/LevelNameCfg";

  // The title of a level in a language: that language's text, else the "en" text, else the
  // level id itself (incomplete content still shows something readable).
  std::string TitleOf(const std::string& levelID, const std::string& languageKey) const;

  void Clear() { m_ItemTable.clear(); }

private:
  friend class Kordo::KDSingleton<LevelNameVoCfgMgr>;
  LevelNameVoCfgMgr() = default;
};

}  // namespace Game
