// Language keys of device locales, the "en" fallback of a text choice, and text tables: their
// shape, their lenient records and that each is parsed once per app.
#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/core/Language.h"
#include "engine/core/TextTable.h"
#include "tests/support/TestApp.h"

using Vanto::Language;
using Vanto::TextTable;

TEST(Language, KeysOfLocales) {
  struct Case {
    const char* locale;
    const char* key;
  };
  // Case, the separator and an encoding suffix make no difference, and the key jp is taken as a
  // locale too. The whole language part has to match: jav begins with ja but falls to en, as do
  // locales with no language in them. For Chinese a script decides wherever it stands, so
  // zh-CN-Hant is zh-hk. Without one, TW, HK and MO give zh-hk, and CN, SG or no region give
  // zh-cn.
  const Case cases[] = {
      {"ja", "jp"},          {"ja-JP", "jp"},          {"JA_jp.UTF-8", "jp"},  {"jp", "jp"},
      {"ko", "ko"},          {"ko_KR", "ko"},          {"zh", "zh-cn"},        {"zh-Hans", "zh-cn"},
      {"zh-CN", "zh-cn"},    {"zh_SG", "zh-cn"},       {"zh-Hant", "zh-hk"},   {"zh_TW.UTF-8", "zh-hk"},
      {"zh-HK", "zh-hk"},    {"zh-MO", "zh-hk"},       {"zh-Hant-TW", "zh-hk"},
      {"zh-Hans-HK", "zh-cn"},  // the script wins over the region
      {"zh-Hant-CN", "zh-hk"},  // either way round
      {"zh-CN-Hant", "zh-hk"},
      {"de", "en"},          {"en-US", "en"},          {"jav", "en"},          {"", "en"},
      {"@euro", "en"},
  };
  for (const Case& c : cases) EXPECT_EQ(Language::KeyOf(c.locale), c.key) << '"' << c.locale << '"';
}

TEST(Language, SystemKeyFollowsTheDevice) {
  VantoTest::TestApp t;
  // The device's language is changed twice while the app is running, so an answer kept from the
  // first call would fail the second check.
  t.platform().MutableDevice().language = "zh_TW";
  EXPECT_EQ(Language::SystemKey(), "zh-hk");
  t.platform().MutableDevice().language = "fr-FR";
  EXPECT_EQ(Language::SystemKey(), "en");
}

TEST(Language, PickTakesTheKeyThenEnglishAndSkipsEmptyTexts) {
  // Korean is present but empty, which counts as missing: the choice moves on to English rather
  // than showing a blank.
  const std::map<std::string, std::string> texts{{"en", "Door"}, {"jp", "扉"}, {"ko", ""}};
  const std::map<std::string, std::string> noEnglish{{"jp", "扉"}, {"en", ""}};
  EXPECT_EQ(*Language::Pick(texts, "jp"), "扉");
  EXPECT_EQ(*Language::Pick(texts, "ko"), "Door");
  EXPECT_EQ(*Language::Pick(texts, "zh-cn"), "Door");
  EXPECT_EQ(*Language::Pick(noEnglish, "jp"), "扉");
  // Korean is missing and English is empty, so there is nothing to show. The answer is null and
  // not a pointer to an empty text, so a caller has to test it before use.
  EXPECT_EQ(Language::Pick(noEnglish, "ko"), nullptr);
  EXPECT_EQ(Language::Pick({}, "en"), nullptr);
}

TEST(TextTable, ReadsRecordsByKeyAndLeavesOutWhatItCannotUse) {
  VantoTest::TestApp t;
  t.content().Write("Configs/Names.json", R"([
    {"ID": "A", "LangTxt": {"en": "Door", "jp": "扉", "ko": 3}},
    {"ID": 7, "LangTxt": {"en": "Seven"}},
    {"ID": "A", "LangTxt": {"en": "Second A"}},
    {"ID": "NoTexts"},
    {"ID": 1.5, "LangTxt": {"en": "half"}},
    {"LangTxt": {"en": "no key"}},
    "not a record",
    {"Name": "B", "Texts": {"en": "Well"}}])");
  auto table = TextTable::Load("Configs/Names");
  ASSERT_TRUE(table);
  // The three are A, 7 and NoTexts. A whole number serves as a key in its decimal form, but 1.5
  // does not. The second A, the records without an ID and the bare string are left out without
  // failing the table.
  EXPECT_EQ(table->Size(), 3u);
  ASSERT_TRUE(table->Find("A"));
  // The Korean entry holds a number and is dropped alone, while its record keeps the other two
  // languages.
  EXPECT_EQ(*table->Find("A"), (TextTable::Texts{{"en", "Door"}, {"jp", "扉"}})) << "the first record of a key counts";
  ASSERT_TRUE(table->Find("7"));
  EXPECT_EQ(table->Find("7")->at("en"), "Seven");
  // A record without texts is still found, with an empty map, which keeps it apart from a key that
  // is not there.
  ASSERT_TRUE(table->Find("NoTexts"));
  EXPECT_TRUE(table->Find("NoTexts")->empty());
  EXPECT_EQ(table->Find("B"), nullptr);

  // The same file read by other fields: B has no ID and was invisible above, but is found by its
  // Name.
  auto byName = TextTable::Load("Configs/Names", "Name", "Texts");
  ASSERT_TRUE(byName);
  EXPECT_NE(byName, table) << "other field names are another table";
  ASSERT_TRUE(byName->Find("B"));
  EXPECT_EQ(byName->Find("B")->at("en"), "Well");
}

TEST(TextTable, ParsedOncePerAppMissingIsNullBrokenThrows) {
  VantoTest::TestApp t;
  t.content().Write("Configs/Names.json", R"([{"ID": "A", "LangTxt": {"en": "Door"}}])");
  auto first = TextTable::Load("Configs/Names");
  // The file is rewritten between the two loads. The second must return the very same table with
  // the old text, so a change on disk is not seen while the app runs.
  t.content().Write("Configs/Names.json", R"([{"ID": "A", "LangTxt": {"en": "Changed"}}])");
  auto second = TextTable::Load("Configs/Names");
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->Find("A")->at("en"), "Door");

  EXPECT_EQ(TextTable::Load("Configs/Missing"), nullptr);
  // Well-formed JSON of the wrong shape, an object in place of a list, is a FormatError; text that
  // breaks off in the middle is a ParseError.
  t.content().Write("Configs/Object.json", R"({"ID": "A"})");
  t.content().Write("Configs/Broken.json", R"([{"ID": )");
  EXPECT_THROW(TextTable::Load("Configs/Object"), Vanto::FormatError);
  EXPECT_THROW(TextTable::Load("Configs/Broken"), Vanto::ParseError);
  // Nesting that would overflow the stack when the value is freed is refused while parsing.
  t.content().Write("Configs/Deep.json", "[{\"ID\": \"A\", \"X\": " + std::string(100000, '[') + std::string(100000, ']') + "}]");
  EXPECT_THROW(TextTable::Load("Configs/Deep"), Vanto::ParseError);
  // A path that climbs out of the content root is a misuse by the caller and throws, unlike a
  // missing file, which gives null.
  EXPECT_THROW(TextTable::Load("../Configs/Names"), Vanto::ArgumentError);
}
