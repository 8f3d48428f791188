// Setting a text from a language table through a machine.
#include <gtest/gtest.h>

#include "engine/core/Debug.h"

#include "engine/ui/Text.h"
#include "tests/statecraft/actions/ActionTestSupport.h"

// Loads a label whose machine fills its text from a language table, and compares the shown text
// for several device languages and keys. Both the language and the table are put in place before
// the scene loads, because the action runs in the loading frame and the text is read straight
// after it. The second test covers the other outcome, where a missing table path keeps the scene
// from loading at all.
TEST(LanguageActions, SetLanguageTextShowsTheRecordInTheDeviceLanguage) {
  struct Case {
    const char* locale;
    const char* key;
    const char* expect;
  } cases[] = {{"ja", "Door", "扉"},
               {"en-US", "Door", "Door"},
               {"ko", "Door", "Door"},      // no Korean text: "en"
               {"ja", "Nope", "before"}};  // unknown key: the text stays
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.key);
    VantoTest::TestApp t;
    t.platform().MutableDevice().language = c.locale;
    // The table's Japanese column is "jp" while the device reports "ja", so the first case also
    // covers that mapping; "en-US" likewise has to land on "en". The action's input names the
    // table without ".json".
    t.content().Write("Configs/Words.json", R"([{"ID": "Door", "LangTxt": {"en": "Door", "jp": "扉"}}])");
    const std::string label = R"({"name": "Label", "transform": {"type": "RectTransform"}, "components": [
        {"type": "Text", "fields": {"m_Text": "before"}},
        {"type": "Fsm", "fields": {"states": [{"name": "A", "actions": [{"type": "SetLanguageText",
          "inputs": {"table": "Configs/Words", "key": ")" + std::string(c.key) + R"("}}]}]}}]})";
    Vanto::Debug::ClearCaptured();
    ASSERT_TRUE(ActionTest::LoadObjects(t, "[" + label + "]")) << ActionTest::Errors();
    EXPECT_EQ(Vanto::Stagebit::Find("Label")->GetComponent<Vanto::Text>()->GetText(), c.expect);
    // The language component the action adds says nothing before it has its table.
    if (std::string(c.key) != "Nope") {
      EXPECT_FALSE(Vanto::Debug::Contains("LanguageText", Vanto::LogLevel::Warning));
    }
  }
}

TEST(LanguageActions, SetLanguageTextNeedsATable) {
  VantoTest::TestApp t;
  // False here means that scene "A" did not become the active one: the missing input is found
  // while loading, not when the state is entered.
  EXPECT_FALSE(ActionTest::LoadObjects(
      t, "[" + ActionTest::MachineObject("Label", R"([{"name": "A", "actions": [{"type": "SetLanguageText", "inputs": {"key": "Door"}}]}])") +
             "]"));
  EXPECT_NE(ActionTest::Errors().find("state 'A', action #1 'SetLanguageText': input 'table' needs the path of a text table"),
            std::string::npos)
      << ActionTest::Errors();
}
