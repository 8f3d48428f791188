/*
 * Holds the non-template steps that ReadTabRecords and each manager's Init share: deciding whether
 * a load may start, parsing the text into checked records, and wording the errors. TabInitAllowed
 * comes first and refuses with a log line and false, whereas ParseTabText throws on broken
 * content. The last two helpers serve the failure path for a record that lacks a required key.
 */
#include "framework/data/KDConfigTables.h"

#include <algorithm>

namespace Kordo::detail {

const char* const kTabTextIsNull = "[ERROR] Failed to init TabManager:{0}, text is null";
const char* const kTabAlreadyInited = "[ERROR] Failed to init TabManager:{0}, already inited";
const char* const kTabMultiKey = "[ERROR] Failed to init TabManager:{0}, multi key:{1}, line:{2}";
const char* const kTabMultiKey2 = "[ERROR] Failed to init TabManager:{0}, multi key1:{1}, key2:{2}, line:{2}";

bool TabInitAllowed(const Vanto::TextAsset* text, bool filled) {
  if (!text) {
    Vanto::Debug::LogError(kTabTextIsNull);
    return false;
  }
  // Tested after null, so a missing text is logged as null even when the table is filled.
  if (filled) {
    Vanto::Debug::LogError(kTabAlreadyInited);
    return false;
  }
  return true;
}

std::string TabSourceName(const Vanto::TextAsset& text) {
  if (!text.Path().empty()) return "table \"" + text.Path() + "\"";
  return "table text";
}

Vanto::Json ParseTabText(const Vanto::TextAsset& text, const std::string& source) {
  const auto& bytes = text.Bytes();
  Vanto::Json doc = Vanto::ParseJson(bytes, source + ": not valid JSON");
  if (!doc.is_array()) throw Vanto::FormatError(source + ": expected an array of records, got " + doc.type_name());
  // An empty array passes, leaving a table that a later Init may still fill.
  for (std::size_t i = 0; i < doc.size(); ++i)
    if (!doc[i].is_object())
      throw Vanto::FormatError(source + ": record [" + std::to_string(i) + "]: expected an object, got " +
                               doc[i].type_name());
  return doc;
}

std::string TabRecordLabel(const Vanto::Json& record, const std::vector<std::string>& required,
                           const std::vector<std::string>& missing) {
  for (const std::string& key : required) {
    if (std::find(missing.begin(), missing.end(), key) != missing.end()) continue;
    auto it = record.find(key);
    // A null, boolean or nested value makes a poor label, so the next required key is tried.
    if (it != record.end() && (it->is_string() || it->is_number())) return " (" + key + " " + it->dump() + ")";
  }
  return "";
}

std::string TabMissingMessage(const std::vector<std::string>& missing) {
  std::string text = missing.size() == 1 ? "missing required key " : "missing required keys ";
  for (std::size_t i = 0; i < missing.size(); ++i) text += (i ? ", '" : "'") + missing[i] + "'";
  return text;
}

}  // namespace Kordo::detail
