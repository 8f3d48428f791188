// The text for the device language on a Text: from a map in content or from a text table, the
// "en" fallback, what happens when there is nothing to show, changing the key from code, and
// content that could never show a text.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Stagebit.h"
#include "engine/core/TextTable.h"
#include "engine/ui/LanguageText.h"
#include "engine/ui/Text.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

// The records differ on purpose: Door has a text in five languages, Well has an empty Japanese
// text, and Tower has Korean but no English to fall back on.
const char* kTable = R"([
  {"ID": "Door", "LangTxt": {"en": "The Door", "jp": "扉", "ko": "문", "zh-cn": "门", "zh-hk": "門"}},
  {"ID": "Well", "LangTxt": {"en": "The Well", "jp": ""}},
  {"ID": "Tower", "LangTxt": {"ko": "탑"}}])";

// A label whose Text starts as "Before", with a LanguageText of the given fields.
std::string Label(const std::string& fields) {
  // `fields` is pasted in unescaped, so it must be a complete JSON object, braces included.
  return R"({"root": {"name": "Panel", "children": [{"name": "Label", "transform": {"type": "RectTransform"},
    "components": [{"type": "Text", "fields": {"m_Text": "Before"}},
                   {"type": "LanguageText", "fields": )" + fields + "}]}]}}";
}

// Plain pointers to the built objects, owning nothing. `text` and `lang` sit on the child label,
// while `root` is the panel that tests switch off and on.
struct Shown {
  Stagebit* root;
  Text* text;
  LanguageText* lang;
};

// Writes the template and instantiates it at once, so device language and table files must be set
// up before the call. A second call in the same app overwrites the same template file.
Shown Build(VantoTest::TestApp& t, const std::string& fields) {
  t.content().Write("Label.template.json", Label(fields));
  Stagebit* root = Instantiate("Label");
  Stagebit* label = root->GetTransform()->GetChild(0)->GetStagebit();
  return {root, label->GetComponent<Text>(), label->GetComponent<LanguageText>()};
}

// Adds one for every captured warning whose message contains the fragment. A broad fragment such
// as the component's name therefore also reveals warnings a test did not expect.
std::size_t Warnings(const std::string& fragment) {
  std::size_t n = 0;
  for (const LogEntry& e : Debug::Captured()) n += e.level == LogLevel::Warning && e.message.find(fragment) != std::string::npos;
  return n;
}

}  // namespace

TEST(LanguageText, FromAMapInTheDeviceLanguageElseEnglish) {
  const char* fields = R"({"m_Texts": {"en": "Start", "jp": "スタート", "ko": "", "zh-hk": "開始"}})";
  struct Case {
    const char* locale;
    const char* shown;
  };
  // Locales are matched to content keys rather than compared literally: "ja-JP" finds "jp" and
  // "zh-Hant" finds "zh-hk". Simplified Chinese does not borrow the "zh-hk" text but goes to
  // English.
  const Case cases[] = {{"en-GB", "Start"}, {"ja-JP", "スタート"}, {"zh-Hant", "開始"},
                        {"ko", "Start"},     // an empty text: English
                        {"zh-CN", "Start"},  // no text: English
                        {"de", "Start"}};
  for (const Case& c : cases) {
    // A fresh app per case, with the language set before the label is built, because the text is
    // chosen during the build.
    VantoTest::TestApp t;
    t.platform().MutableDevice().language = c.locale;
    Shown s = Build(t, fields);
    // Stops here if the component was not created, since the later checks would say little without
    // it.
    ASSERT_TRUE(s.lang);
    EXPECT_EQ(s.text->GetText(), c.shown) << c.locale;
  }
}

TEST(LanguageText, FromATableRecordByKey) {
  struct Case {
    const char* locale;
    const char* key;
    const char* shown;
  };
  // Covers script and region forms of Chinese: "zh-Hans" picks the zh-cn text and "zh-HK" the
  // zh-hk one. "Well" in Japanese has an empty string, which counts as no text, and so shows
  // English.
  const Case cases[] = {{"en", "Door", "The Door"}, {"ja", "Door", "扉"},       {"ko-KR", "Door", "문"},
                        {"zh-Hans", "Door", "门"},  {"zh-HK", "Door", "門"},     {"ja", "Well", "The Well"},
                        {"zh-TW", "Well", "The Well"}, {"ko", "Tower", "탑"}};
  for (const Case& c : cases) {
    VantoTest::TestApp t;
    t.platform().MutableDevice().language = c.locale;
    t.content().Write("Configs/Names.json", kTable);
    // The key goes into the JSON as it is, which works because these keys contain no quotes or
    // backslashes.
    Shown s = Build(t, std::string(R"({"m_Table": "Configs/Names", "m_Key": ")") + c.key + "\"}");
    EXPECT_EQ(s.text->GetText(), c.shown) << c.locale << " " << c.key;
  }
}

TEST(LanguageText, OtherFieldNamesAndOneParsePerTable) {
  VantoTest::TestApp t;
  t.platform().MutableDevice().language = "ja";
  // The record holds the number 12 while the label asks for the string "12", so the match must
  // bridge the two types. Both field names also differ from the defaults used by the other tables
  // here.
  t.content().Write("Configs/Tips.json", R"([{"Name": 12, "Texts": {"en": "Tap the door", "jp": "扉をタップ"}}])");
  Shown a = Build(t, R"({"m_Table": "Configs/Tips", "m_Key": "12", "m_KeyField": "Name", "m_TextsField": "Texts"})");
  EXPECT_EQ(a.text->GetText(), "扉をタップ");
  // A second label of the same table reads the parsed table, not the file again.
  t.content().Write("Configs/Tips.json", R"([{"Name": 12, "Texts": {"en": "changed", "jp": "changed"}}])");
  Shown b = Build(t, R"({"m_Table": "Configs/Tips", "m_Key": "12", "m_KeyField": "Name", "m_TextsField": "Texts"})");
  EXPECT_EQ(b.text->GetText(), "扉をタップ");
}

TEST(LanguageText, NothingToShowKeepsTheTextAndWarnsOnceNamingObjectTableAndKey) {
  struct Case {
    const char* what;
    const char* fields;
    const char* warning;
  };
  // Each expected message carries the object's path and, for table lookups, the table and key, so
  // that a content author can find the place. The language appears as the content key 'jp', not as
  // the device's "ja".
  const Case cases[] = {
      {"missing key", R"({"m_Table": "Configs/Names", "m_Key": "Gate"})",
       "LanguageText on 'Panel/Label': table 'Configs/Names', key 'Gate': no such key"},
      {"missing table", R"({"m_Table": "Configs/None", "m_Key": "Door"})",
       "LanguageText on 'Panel/Label': table 'Configs/None', key 'Door': no such table"},
      {"no English in the record", R"({"m_Table": "Configs/Names", "m_Key": "Tower"})",
       "LanguageText on 'Panel/Label': table 'Configs/Names', key 'Tower': no 'jp' or 'en' text"},
      {"no English in the map", R"({"m_Texts": {"ko": "시작"}})",
       "LanguageText on 'Panel/Label': no 'jp' or 'en' text in its map"},
      {"broken table", R"({"m_Table": "Configs/Broken", "m_Key": "Door"})",
       "LanguageText on 'Panel/Label': table 'Configs/Broken', key 'Door': the table cannot be read: Configs/Broken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantoTest::TestApp t;
    t.platform().MutableDevice().language = "ja";
    t.content().Write("Configs/Names.json", kTable);
    // Valid JSON, but a single object where a table is a list of records; this separates an
    // unreadable table from a missing one.
    t.content().Write("Configs/Broken.json", R"({"ID": "Door"})");
    // Cleared before the build because the warning is logged while the label is being built.
    Debug::ClearCaptured();
    Shown s = Build(t, c.fields);
    EXPECT_EQ(s.text->GetText(), "Before");
    EXPECT_EQ(Warnings(c.warning), 1u);
    // The broad count proves that the specific warning above is the only one from this component.
    EXPECT_EQ(Warnings("LanguageText"), 1u);
    // Shown again: the same problem is not logged again.
    s.root->SetActive(false);
    s.root->SetActive(true);
    // Refresh reports false when it has nothing to show. Together with the reactivation above,
    // that makes two more attempts that must add no warning.
    EXPECT_FALSE(s.lang->Refresh());
    EXPECT_EQ(Warnings("LanguageText"), 1u);
    EXPECT_EQ(s.text->GetText(), "Before");
  }
}

TEST(LanguageText, ChangingTheKeyOrTheMapShowsItAtOnce) {
  VantoTest::TestApp t;
  t.platform().MutableDevice().language = "ko";
  t.content().Write("Configs/Names.json", kTable);
  Debug::ClearCaptured();
  // A table without a key is accepted as a label whose key will come from code, so it stays
  // silent.
  Shown s = Build(t, R"({"m_Table": "Configs/Names"})");
  EXPECT_EQ(s.text->GetText(), "Before") << "no key yet: nothing to show";
  EXPECT_EQ(Warnings("LanguageText"), 0u) << "and nothing to warn about";

  s.lang->SetKey("Door");
  EXPECT_EQ(s.text->GetText(), "문");
  // Goes through the call by name with a boxed argument, and must have the same effect as calling
  // SetKey directly.
  EXPECT_TRUE(s.lang->Invoke("SetKey", Boxed(std::string("Tower"))));
  EXPECT_EQ(s.text->GetText(), "탑");
  s.lang->SetKey("Gate");
  EXPECT_EQ(s.text->GetText(), "탑") << "an unknown key keeps the last text";
  EXPECT_EQ(Warnings("key 'Gate': no such key"), 1u);
  // Well has no Korean text, so a key change falls back to English just as the first display does.
  s.lang->SetKey("Well");
  EXPECT_EQ(s.text->GetText(), "The Well");

  s.lang->SetTexts({{"en", "Play"}, {"ko", "플레이"}});
  EXPECT_EQ(s.text->GetText(), "플레이");
  // Giving a map drops the table, which keeps the two sources exclusive; content that sets both is
  // refused at load.
  EXPECT_TRUE(s.lang->Table().empty());

  // The language is read again when the label is shown again.
  t.platform().MutableDevice().language = "fr";
  s.root->SetActive(false);
  s.root->SetActive(true);
  // French is not in the map, so showing the label again replaces the Korean text with English.
  EXPECT_EQ(s.text->GetText(), "Play");
}

TEST(LanguageText, ContentThatCouldNeverShowFailsTheLoad) {
  struct Case {
    const char* fields;
    const char* expect;
  };
  // Mistakes that are plain from the fields alone. The first uses the locale code 'ja' where the
  // content key is 'jp', which would otherwise look like a missing translation.
  const Case cases[] = {
      {R"({"m_Texts": {"en": "Start", "ja": "スタート"}})", "'ja' is not a language key"},
      {R"({"m_Texts": {"en": "Start"}, "m_Table": "Configs/Names"})", "either m_Texts or m_Table"},
      {R"({"m_Key": "Door"})", "a key needs m_Table"},
  };
  for (const Case& c : cases) {
    VantoTest::TestApp t;
    t.content().Write("Label.template.json", Label(c.fields));
    try {
      Instantiate("Label");
      // Reached when no exception came. It records a failure without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << c.fields << " loaded";
    } catch (const FormatError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.expect), std::string::npos) << what;
      // The message must name the template file as well as the mistake.
      EXPECT_NE(what.find("Label.template.json"), std::string::npos) << what;
    }
  }
}
