// Sets the Text beside it to the text for the device's language key (Language::SystemKey),
// falling back to "en": either from its own map of language key to text, or from a record of
// a text table (TextTable) chosen by a key. It sets the text when it is enabled and whenever
// the key or the map is changed from code. Without a text to show (no such table or record,
// no text for the language nor for "en") the Text keeps what it has and one warning names
// the object, the table and the key.
#pragma once

#include <map>
#include <string>

#include "engine/core/Component.h"

namespace Vanto {

class Text;

class LanguageText : public Component {
public:
  LanguageText();

  // Switches to the map and shows its text now.
  void SetTexts(std::map<std::string, std::string> texts);
  // Chooses the record of the table and shows its text now (message "SetKey").
  void SetKey(std::string key);
  // Switches to a record of another table (read with the current field names) and shows it.
  void SetTable(std::string table, std::string key);
  const std::string& Key() const { return m_Key; }
  const std::string& Table() const { return m_Table; }

  // Sets the Text again for the current language; true when a text was found (an empty key
  // of a table is nothing to show yet: false, without a warning).
  bool Refresh();

  void OnEnable() override { Refresh(); }
  void Fields(FieldVisitor& v) override;

  // Language key to text; used when no table is given.
  std::map<std::string, std::string> m_Texts;
  // A text resource path ("Configs/LevelNameCfg"), the record's key, and the names of the
  // record's key field and of its map of language key to text.
  std::string m_Table;
  std::string m_Key;
  std::string m_KeyField = "ID";
  std::string m_TextsField = "LangTxt";

private:
  void Warn(const std::string& what);
  std::string lastWarning_;
};

}  // namespace Vanto
