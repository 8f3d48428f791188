// A table of per-language texts read from a JSON text resource: an array of records, each
// found by the text of its key field and holding a map of language key to text, e.g.
//   [{"ID": "Level1", "LangTxt": {"en": "The Locked Door", "jp": "閉ざされた扉"}}, ...]
// Parsed once per app, path and pair of field names, and kept like any loaded resource.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Resources.h"

namespace Vanto {

class TextTable : public Asset {
public:
  using Texts = std::map<std::string, std::string>;

  // The table in the text resource at path (as Resources::LoadText finds it), or null when
  // there is no such text. Throws FormatError naming the file when it is not an array of
  // records. Records whose key is not a text or a whole number, and texts that are not texts,
  // are left out; of two records with one key the first counts.
  static std::shared_ptr<const TextTable> Load(std::string_view path, std::string_view keyField = "ID",
                                               std::string_view textsField = "LangTxt");

  // The texts of a record, or null when no record has that key.
  const Texts* Find(std::string_view key) const;
  std::size_t Size() const { return records_.size(); }

private:
  std::map<std::string, Texts, std::less<>> records_;
};

}  // namespace Vanto
