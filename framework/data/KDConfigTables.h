// Configuration tables: a JSON text resource holding one array of record objects, read into a
// table keyed by one key, grouped by one key, keyed by two keys, or kept as a list. A record
// type declares its fields once (`void Fields(Vanto::FieldVisitor& v)`), by the JSON keys;
// keys a record does not declare are ignored, missing keys keep the field's default, except
// for fields declared with `v.Required(...)`, whose absence fails the load. Each
// concrete manager is its own singleton (`TipVoCfgMgr::SP()`), filled once by `Init`.
// Formats and messages: docs/save-store.md.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Fields.h"
#include "engine/core/Resources.h"
#include "framework/core/KDSingleton.h"

namespace Kordo {

// Marker of a table record.
class ITabItem {
public:
  virtual ~ITabItem() = default;
};

template <class TKey1>
class ITabItemWith1Key : public ITabItem {
public:
  virtual TKey1 GetKey1() const = 0;
};

template <class TKey1, class TKey2>
class ITabItemWith2Key : public ITabItemWith1Key<TKey1> {
public:
  virtual TKey2 GetKey2() const = 0;
};

class IConfigManager {
public:
  virtual ~IConfigManager() = default;
  // Loads the table from a text resource; a missing resource arrives as null. True when the
  // records were loaded. Text that is not an array of record objects, or a value of the wrong
  // kind for its field, throws Vanto::FormatError naming the resource, record and field.
  virtual bool Init(const std::shared_ptr<Vanto::TextAsset>& text) = 0;
};

namespace detail {

// The engine log messages of the tables; they are written as they stand, nothing filled in.
extern const char* const kTabTextIsNull;
extern const char* const kTabAlreadyInited;
extern const char* const kTabMultiKey;
extern const char* const kTabMultiKey2;

// The common first steps of Init: refuses (logging why) a missing text or a filled table.
bool TabInitAllowed(const Vanto::TextAsset* text, bool filled);
// The resource's path for messages.
std::string TabSourceName(const Vanto::TextAsset& text);
// The text parsed as a JSON array whose elements are objects; anything else throws.
Vanto::Json ParseTabText(const Vanto::TextAsset& text, const std::string& source);

// " (ID \"Level2\")": the first required key the record has, when it is a number or text.
std::string TabRecordLabel(const Vanto::Json& record, const std::vector<std::string>& required,
                           const std::vector<std::string>& missing);
// "missing required key 'ID'" / "missing required keys 'A', 'B'".
std::string TabMissingMessage(const std::vector<std::string>& missing);

// All records of the text, in array order. Nothing is stored before every record has been read,
// so a broken text leaves the table as it was.
template <class TItem>
std::vector<std::shared_ptr<TItem>> ReadTabRecords(const Vanto::TextAsset& text) {
  static_assert(Vanto::detail::HasFields<TItem>, "a table record declares void Fields(Vanto::FieldVisitor&)");
  const std::string source = TabSourceName(text);
  const Vanto::Json doc = ParseTabText(text, source);
  Vanto::ContentContext ctx;
  ctx.file = source;
  std::vector<std::shared_ptr<TItem>> records;
  records.reserve(doc.size());
  for (std::size_t i = 0; i < doc.size(); ++i) {
    ctx.where = "record [" + std::to_string(i) + "]";
    auto item = std::make_shared<TItem>();
    Vanto::FieldVisitor fields(doc[i], ctx);
    fields.DeferRequired();  // so the message can name the record by a key it has
    item->Fields(fields);    // unknown keys are deliberately not checked
    if (!fields.MissingKeys().empty()) {
      ctx.where += TabRecordLabel(doc[i], fields.RequiredKeys(), fields.MissingKeys());
      ctx.Fail(TabMissingMessage(fields.MissingKeys()));
    }
    records.push_back(std::move(item));
  }
  return records;
}

}  // namespace detail

// Sorted map key -> record; the first record of a key wins, later ones are logged and dropped.
template <class TManager, class TKey, class TItem>
class CCfg1KeyMgrTemplate : public KDSingleton<TManager>, public IConfigManager {
public:
  using Record = std::shared_ptr<TItem>;
  using Table = std::map<TKey, Record>;

  const Table& ItemTable() const { return m_ItemTable; }
  // Empties the table, so that a later Init fills it again.
  void Clear() { m_ItemTable.clear(); }

  bool Init(const std::shared_ptr<Vanto::TextAsset>& text) override {
    if (!detail::TabInitAllowed(text.get(), !m_ItemTable.empty())) return false;
    auto records = detail::ReadTabRecords<TItem>(*text);
    m_ItemTable.clear();
    for (auto& record : records) {
      TKey key = record->GetKey1();
      if (!m_ItemTable.emplace(std::move(key), std::move(record)).second) Vanto::Debug::LogError(detail::kTabMultiKey);
    }
    return true;
  }

  // The record, or null.
  virtual Record GetConfig(const TKey& key) const {
    auto it = m_ItemTable.find(key);
    return it == m_ItemTable.end() ? nullptr : it->second;
  }
  virtual bool Has(const TKey& key) const { return m_ItemTable.find(key) != m_ItemTable.end(); }
  Record operator[](const TKey& key) const { return GetConfig(key); }

protected:
  CCfg1KeyMgrTemplate() = default;
  Table m_ItemTable;
};

// Sorted map key -> records of that key in array order.
template <class TManager, class TKey1, class TItem>
class CCfg1GroupMgrTemplate : public KDSingleton<TManager>, public IConfigManager {
public:
  using Record = std::shared_ptr<TItem>;
  using Group = std::vector<Record>;
  using Table = std::map<TKey1, Group>;

  const Table& ItemTable() const { return m_ItemTable; }
  // Empties the table, so that a later Init fills it again.
  void Clear() { m_ItemTable.clear(); }

  bool Init(const std::shared_ptr<Vanto::TextAsset>& text) override {
    if (!detail::TabInitAllowed(text.get(), !m_ItemTable.empty())) return false;
    auto records = detail::ReadTabRecords<TItem>(*text);
    m_ItemTable.clear();
    for (auto& record : records) m_ItemTable[record->GetKey1()].push_back(std::move(record));
    return true;
  }

  // The records of the key, or null.
  virtual const Group* GetGroup(const TKey1& key1) const {
    auto it = m_ItemTable.find(key1);
    return it == m_ItemTable.end() ? nullptr : &it->second;
  }
  const Group* operator[](const TKey1& key1) const { return GetGroup(key1); }

protected:
  CCfg1GroupMgrTemplate() = default;
  Table m_ItemTable;
};

// Sorted map key1 -> (sorted map key2 -> record). A repeated pair of keys stops the load at
// once: Init returns false and keeps what was stored before it.
template <class TManager, class TKey1, class TKey2, class TItem>
class CCfg2KeyMgrTemplate : public KDSingleton<TManager>, public IConfigManager {
public:
  using Record = std::shared_ptr<TItem>;
  using Group = std::map<TKey2, Record>;
  using Table = std::map<TKey1, Group>;

  const Table& ItemTable() const { return m_ItemTable; }
  // Empties the table, so that a later Init fills it again.
  void Clear() { m_ItemTable.clear(); }

  bool Init(const std::shared_ptr<Vanto::TextAsset>& text) override {
    if (!detail::TabInitAllowed(text.get(), !m_ItemTable.empty())) return false;
    auto records = detail::ReadTabRecords<TItem>(*text);
    m_ItemTable.clear();
    for (auto& record : records) {
      Group& group = m_ItemTable[record->GetKey1()];
      TKey2 key2 = record->GetKey2();
      if (!group.emplace(std::move(key2), std::move(record)).second) {
        Vanto::Debug::LogError(detail::kTabMultiKey2);
        return false;
      }
    }
    return true;
  }

  // The record, or null.
  virtual Record GetConfig(const TKey1& key1, const TKey2& key2) const {
    const Group* group = GetGroup(key1);
    if (!group) return nullptr;
    auto it = group->find(key2);
    return it == group->end() ? nullptr : it->second;
  }
  // The records of key1 by key2, or null.
  virtual const Group* GetGroup(const TKey1& key1) const {
    auto it = m_ItemTable.find(key1);
    return it == m_ItemTable.end() ? nullptr : &it->second;
  }
  virtual bool Has(const TKey1& key1, const TKey2& key2) const { return GetConfig(key1, key2) != nullptr; }
  const Group* operator[](const TKey1& key1) const { return GetGroup(key1); }
  // The two-key indexer ([key1, key2] needs C++23).
  Record operator()(const TKey1& key1, const TKey2& key2) const { return GetConfig(key1, key2); }

protected:
  CCfg2KeyMgrTemplate() = default;
  Table m_ItemTable;
};

// The records in array order.
template <class TManager, class TItem>
class CCfgListMgrTemplate : public KDSingleton<TManager>, public IConfigManager {
public:
  using Record = std::shared_ptr<TItem>;
  using Table = std::vector<Record>;

  const Table& ItemTable() const { return m_ItemTable; }
  // Empties the table, so that a later Init fills it again.
  void Clear() { m_ItemTable.clear(); }

  bool Init(const std::shared_ptr<Vanto::TextAsset>& text) override {
    if (!detail::TabInitAllowed(text.get(), !m_ItemTable.empty())) return false;
    auto records = detail::ReadTabRecords<TItem>(*text);
    m_ItemTable = std::move(records);
    return true;
  }

  // An index outside the list throws Vanto::IndexError.
  const Record& operator[](int index) const {
    if (index < 0 || std::size_t(index) >= m_ItemTable.size())
      throw Vanto::IndexError("index " + std::to_string(index) + " is outside the table of " +
                              std::to_string(m_ItemTable.size()) + " records");
    return m_ItemTable[std::size_t(index)];
  }

protected:
  CCfgListMgrTemplate() = default;
  Table m_ItemTable;
};

}  // namespace Kordo
