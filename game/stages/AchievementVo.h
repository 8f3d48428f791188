// The achievement table ("Configs/AchievementCfg"): an id, the name of its picture in the
// loaded atlases, and its title per language.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "framework/data/KDConfigTables.h"

namespace Game {

class AchievementVo : public Kordo::ITabItemWith1Key<int> {
public:
  int ID = 0;
  std::string Path;
  std::map<std::string, std::string> LangTxt;  // title per language key

  int GetKey1() const override { return ID; }

  void Fields(Vanto::FieldVisitor& v) {
    v.Required("ID", ID);
    v("Path", Path);
    v("LangTxt", LangTxt);
  }
};

class AchievementVoCfgMgr : public Kordo::CCfg1KeyMgrTemplate<AchievementVoCfgMgr, int, AchievementVo> {
public:
  static constexpr const char* ResourceName = "Configs/AchievementCfg";

  // Loads the table, then lists every achievement by ID.
  bool Init(const std::shared_ptr<Vanto::TextAsset>& text) override;

  // All achievements, ID ascending.
  std::vector<Record> AchievementVoLists;

  // Empties the table, for a fresh run in the same process (tools, tests).
  void Clear() {
    m_ItemTable.clear();
    AchievementVoLists.clear();
  }

private:
  friend class Kordo::KDSingleton<AchievementVoCfgMgr>;
  AchievementVoCfgMgr() = default;
};

}  // namespace Game
