// The item table ("Configs/BagItemCfg", keyed by ID) and the combination table
// ("Configs/BagItemCombineCfg", keyed by ID). The field order is the records' key order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "framework/data/KDConfigTables.h"

namespace Game {

class BagItemVo : public Kordo::ITabItemWith1Key<int> {
public:
  int ID = 0;
  std::string IconUrl;  // sprite name in the loaded atlases
  bool IsUse = false;
  std::vector<std::string> UseTarget;  // scene object names the item can be dropped on
  bool IsShow = false;
  std::string ShowUrl;
  bool IsCanCombine = false;
  int CombineItemID = 0;  // key of a BagItemCombineVo
  bool IsCanDecompose = false;
  int DecomposeItemID = 0;
  bool IsPile = false;
  int NumPile = 0;
  std::string Sound;
  std::string CustomMould;  // drag template path; empty for "DragItem"
  std::optional<std::vector<std::string>> Triggers;  // collider names the dragged item reacts to

  int GetKey1() const override { return ID; }
  // Every field copied; the lists are new lists.
  std::shared_ptr<BagItemVo> Clone() const { return std::make_shared<BagItemVo>(*this); }

  void Fields(Vanto::FieldVisitor& v) {
    v.Required("ID", ID);
    v("IconUrl", IconUrl);
    v("IsUse", IsUse);
    v.Required("UseTarget", UseTarget);
    v("IsShow", IsShow);
    v("ShowUrl", ShowUrl);
    v("IsCanCombine", IsCanCombine);
    v("CombineItemID", CombineItemID);
    v("IsCanDecompose", IsCanDecompose);
    v("DecomposeItemID", DecomposeItemID);
    v("IsPile", IsPile);
    v("NumPile", NumPile);
    v("Sound", Sound);
    v("CustomMould", CustomMould);
    v("Triggers", Triggers);
  }
};

class BagItemVoCfgMgr : public Kordo::CCfg1KeyMgrTemplate<BagItemVoCfgMgr, int, BagItemVo> {
public:
  static constexpr const char* ResourceName = "Configs/BagItemCfg";
  // Empties the table, for a fresh run in the same process (tools, tests).
  void Clear() { m_ItemTable.clear(); }

private:
  friend class Kordo::KDSingleton<BagItemVoCfgMgr>;
  BagItemVoCfgMgr() = default;
};

class BagItemCombineVo : public Kordo::ITabItemWith1Key<int> {
public:
  int ID = 0;
  int ItemID = 0;               // what the combination produces
  std::vector<int> Items;       // what it consumes
  std::vector<int> ItemNums;    // how many of each, index by index with Items

  int GetKey1() const override { return ID; }

  void Fields(Vanto::FieldVisitor& v) {
    v.Required("ID", ID);
    v.Required("ItemID", ItemID);
    v.Required("Items", Items);
    v.Required("ItemNums", ItemNums);
  }
};

class BagItemCombineVoCfgMgr : public Kordo::CCfg1KeyMgrTemplate<BagItemCombineVoCfgMgr, int, BagItemCombineVo> {
public:
  static constexpr const char* ResourceName = "Configs/BagItemCombineCfg";
  // An absent resource is an empty table and one warning, not a failed launch.
  bool LoadResource();
  void Clear() { m_ItemTable.clear(); }

private:
  friend class Kordo::KDSingleton<BagItemCombineVoCfgMgr>;
  BagItemCombineVoCfgMgr() = default;
};

}  // namespace Game
