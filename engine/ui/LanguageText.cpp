/*
 * Chooses a text for the system language and hands it to the Text on the same object. Each setter
 * stores its values and calls Refresh, as does enabling. Refresh looks in the table when a table
 * name is set and in the component's own map otherwise, and leaves the Text untouched on every
 * failure. Problems go through Warn, which remembers the last line logged, while content mistakes
 * are caught in Fields on reading.
 */
#include "engine/ui/LanguageText.h"

#include <algorithm>
#include <exception>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Language.h"
#include "engine/core/Stagebit.h"
#include "engine/core/TextTable.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

namespace Vanto {

static RegisterComponent<LanguageText> registerLanguageText("LanguageText");

namespace {

// The keys Fields accepts in m_Texts. Its error message spells out the same list, so the two must
// change together.
const char* const kKeys[] = {Language::En, Language::Jp, Language::Ko, Language::ZhCn, Language::ZhHk};

// Walks up the parents, putting each name in front, which gives a path like "Root/Panel/Label" for
// the warning.
std::string PathOf(const Stagebit* s) {
  if (!s) return "?";
  std::string path = s->Name();
  for (Transform* p = s->GetTransform()->Parent(); p; p = p->Parent()) path = p->GetStagebit()->Name() + "/" + path;
  return path;
}

}  // namespace

LanguageText::LanguageText() { RegisterMessage("SetKey", &LanguageText::SetKey); }

void LanguageText::SetTexts(std::map<std::string, std::string> texts) {
  m_Texts = std::move(texts);
  // Refresh prefers the table whenever its name is not empty, so a name left here would hide the
  // new map.
  m_Table.clear();
  m_Key.clear();
  Refresh();
}

void LanguageText::SetKey(std::string key) {
  m_Key = std::move(key);
  Refresh();
}

void LanguageText::SetTable(std::string table, std::string key) {
  m_Table = std::move(table);
  m_Key = std::move(key);
  Refresh();
}

void LanguageText::Warn(const std::string& what) {
  // Once per problem: re-enabling a panel must not repeat the same line.
  std::string line = "LanguageText on '" + PathOf(GetStagebit()) + "': " + what;
  // Only the last line is remembered, so two different problems that alternate are each logged
  // again.
  if (line == lastWarning_) return;
  lastWarning_ = line;
  Debug::LogWarning(line);
}

bool LanguageText::Refresh() {
  const std::string lang = Language::SystemKey();
  const std::string* text = nullptr;
  std::shared_ptr<const TextTable> table;  // keeps the text alive below
  if (m_Table.empty()) {
    // Nothing set yet (a component just added, whose texts come next): nothing to say.
    if (m_Texts.empty()) return false;
    text = Language::Pick(m_Texts, lang);
    if (!text) {
      Warn("no '" + lang + "' or 'en' text in its map");
      return false;
    }
  } else {
    if (m_Key.empty()) return false;
    const std::string where = "table '" + m_Table + "', key '" + m_Key + "'";
    try {
      // A load that throws is turned into a warning here, so a bad table does not stop the caller,
      // for instance OnEnable.
      table = TextTable::Load(m_Table, m_KeyField, m_TextsField);
    } catch (const std::exception& e) {
      Warn(where + ": the table cannot be read: " + e.what());
      return false;
    }
    if (!table) {
      Warn(where + ": no such table");
      return false;
    }
    const TextTable::Texts* texts = table->Find(m_Key);
    if (!texts) {
      Warn(where + ": no such key");
      return false;
    }
    text = Language::Pick(*texts, lang);
    if (!text) {
      Warn(where + ": no '" + lang + "' or 'en' text");
      return false;
    }
  }
  Text* target = GetComponent<Text>();
  if (!target) {
    Warn("no Text beside it");
    return false;
  }
  target->SetText(*text);
  // After a success the same problem may be reported again if it comes back.
  lastWarning_.clear();
  return true;
}

void LanguageText::Fields(FieldVisitor& v) {
  v("m_Texts", m_Texts);
  v("m_Table", m_Table);
  v("m_Key", m_Key);
  v("m_KeyField", m_KeyField);
  v("m_TextsField", m_TextsField);
  if (!v.Reading()) return;
  ContentContext& ctx = v.Context();
  if (!m_Texts.empty() && !m_Table.empty()) ctx.Fail("field 'm_Texts': give either m_Texts or m_Table, not both");
  if (!m_Key.empty() && m_Table.empty()) ctx.Fail("field 'm_Key': a key needs m_Table");
  // A misspelt key ("ja" for "jp") would never be shown.
  for (const auto& entry : m_Texts) {
    const std::string& key = entry.first;  // named: clang before 16 cannot capture a structured binding
    // Comparing a std::string with a char pointer compares the characters, not the addresses.
    if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; }) == std::end(kKeys))
      ctx.Fail("field 'm_Texts': '" + key + "' is not a language key (en, jp, ko, zh-cn, zh-hk)");
  }
}

}  // namespace Vanto
