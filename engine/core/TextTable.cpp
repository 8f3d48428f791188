/*
 * Turns a JSON array of records into a map from key text to language texts. Load checks the path,
 * then asks the running app's cache, and parses only on a miss; the finished table goes into the
 * cache and is handed out as const, so callers share one instance. Find then answers lookups from
 * that map alone.
 */
#include "engine/core/TextTable.h"

#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/Errors.h"
#include "engine/core/Fields.h"
#include "engine/core/ResourceCache.h"

namespace Vanto {
namespace {

// The record's key as text: a text as it is, a whole number in decimal.
bool KeyText(const nlohmann::json& v, std::string& out) {
  if (v.is_string()) out = v.get<std::string>();
  else if (v.is_number_integer()) out = std::to_string(v.get<long long>());
  else if (v.is_number_unsigned()) out = std::to_string(v.get<unsigned long long>());
  else return false;
  return true;
}

}  // namespace

std::shared_ptr<const TextTable> TextTable::Load(std::string_view path, std::string_view keyField,
                                                 std::string_view textsField) {
  Resources::CheckPath(path);
  // One cache entry per way of reading the file; NUL cannot occur in a path.
  std::string cacheKey = std::string(path);
  cacheKey.push_back('\0');
  cacheKey.append(keyField);
  cacheKey.push_back('\0');
  cacheKey.append(textsField);
  ResourceCache& cache = App::Require().Cache();
  const auto slot = std::make_pair(TagOf<TextTable>(), cacheKey);
  // The type tag is half of the slot, so whatever is found here was stored as a TextTable and the
  // static cast holds.
  if (auto it = cache.assets.find(slot); it != cache.assets.end())
    return std::static_pointer_cast<const TextTable>(it->second);

  std::shared_ptr<TextAsset> text = Resources::LoadText(path);
  // Returning before the cache is written means a missing text is looked for again on the next
  // call.
  if (!text) return nullptr;
  const std::string where = std::string(path) + ": text table: ";
  // Depth-capped: the records are walked recursively when copied and freed.
  const nlohmann::json j = ParseJson(text->Bytes(), std::string(path) + ": text table");
  if (!j.is_array()) throw FormatError(where + "expected an array of records");

  auto table = std::make_shared<TextTable>();
  const std::string keyName(keyField), textsName(textsField);
  for (const nlohmann::json& record : j) {
    if (!record.is_object()) continue;
    auto k = record.find(keyName);
    std::string key;
    if (k == record.end() || !KeyText(*k, key)) continue;
    Texts texts;
    if (auto t = record.find(textsName); t != record.end() && t->is_object())
      for (auto& [lang, value] : t->items())
        if (value.is_string()) texts.emplace(lang, value.get<std::string>());
    // A record without a texts object still gets an entry, so Find gives an empty map for it
    // rather than null.
    table->records_.emplace(std::move(key), std::move(texts));
  }
  cache.assets[slot] = table;
  return table;
}

const TextTable::Texts* TextTable::Find(std::string_view key) const {
  auto it = records_.find(key);
  return it == records_.end() ? nullptr : &it->second;
}

}  // namespace Vanto
