// The editor schemas: every shipped file follows the schema of its kind, and what the loader
// refuses the schema refuses too, at the same place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/ContentWatch.h"
#include "engine/core/Fields.h"
#include "tests/support/TestApp.h"
#include "tools/contentcheck/Schema.h"
#include "tools/contentcheck/SchemaCheck.h"

namespace {

using Vanto::Json;

// Nothing here tests whether the file opened: a missing one gives empty text, and the parser
// throws on that, so the test stops with an error instead of validating a null value.
Json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return Json::parse(ss.str());
}

// A plain substring search, so a case can give the tail of a place, such as "/fields/m_Color",
// without spelling out the indices before it. An empty fragment would match whichever problem
// comes first, so sound cases must not be tested through it.
bool Mentions(const std::vector<std::string>& problems, const std::string& fragment) {
  for (auto& p : problems)
    if (p.find(fragment) != std::string::npos) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += "\n  " + l;
  return out;
}

}  // namespace

TEST(EditorSchemas, EveryShippedSceneTemplateAndTableFollowsItsSchema) {
  VantoTest::TestAppOptions o;
  o.useGameContent = true;
  VantoTest::TestApp t(o);
  const auto schemas = LwCheck::MakeSchemas();
  namespace fs = std::filesystem;
  const fs::path root = VantoTest::GameContentRoot();
  std::map<std::string, int> byKind;
  for (auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    // SchemaFor compares with patterns such as "Configs/LevelCfg.json", so it needs the path below
    // the content root with forward slashes. An absolute path would match no table, and the file
    // would be skipped without a word.
    const std::string file = entry.path().lexically_relative(root).generic_string();
    const std::string schema = LwCheck::SchemaFor(file);
    if (schema.empty()) continue;
    // Fatal, because the at() below would throw on a name that MakeSchemas did not produce.
    ASSERT_TRUE(schemas.count(schema)) << file << " is given the unknown schema " << schema;
    ++byKind[schema];
    const auto problems = LwCheck::Validate(schemas.at(schema), ReadJson(entry.path()));
    EXPECT_TRUE(problems.empty()) << file << " against " << schema << ":" << Joined(problems);
  }
  // Files without a schema are skipped above, so a wrong root or a broken SchemaFor would leave
  // nothing to check and the loop would pass. These counts catch that; operator[] gives 0 for a
  // kind that was not met.
  EXPECT_GE(byKind["scene.schema.json"], 10);
  EXPECT_GE(byKind["template.schema.json"], 10);
  EXPECT_GE(byKind["table.ChannelCfg.schema.json"], 5) << "every store's channel table";
  // These patterns hold no star, so a single path can match each; a 0 here means the table was
  // moved or renamed.
  for (const char* table : {"BagItemCfg", "LevelCfg", "LevelNameCfg", "TipCfg", "AnswerCfg", "AchievementCfg"})
    EXPECT_EQ(byKind[std::string("table.") + table + ".schema.json"], 1) << table;
}

// Each broken scene is refused by the loader and by the scene schema, which points at the
// place; a sound one passes both.
TEST(EditorSchemas, TheSceneSchemaRefusesWhatTheLoaderRefuses) {
  VantoTest::TestApp t;
  // The "sound machine" case compares this global by name, so it is declared before a scene is
  // checked.
  t.content().Write("Statecraft/Globals.json", R"({"variables": [{"name": "LWGlobalCurStage", "type": "int", "value": 0}]})");
  // A copy, not a reference: the map that MakeSchemas returns is gone at the end of this
  // statement.
  const Json scene = LwCheck::MakeSchemas().at("scene.schema.json");
  // The object under test comes second, after the camera, which is why the expected places below
  // begin with "/objects/1".
  auto withObject = [](const std::string& obj) { return R"({"objects": [{"name": "Camera"}, )" + obj + "]}"; };
  struct Case {
    const char* what;
    std::string text;
    std::string where;  // a fragment of the schema's problem; empty: sound
  };
  // Stops inside the open "actions" list. Each case that uses it adds its actions and then closes
  // list, state, states, fields, component, components and object with "]}]}}]}".
  const std::string machine = R"({"name": "Box", "components": [{"type": "Fsm", "fields": {"name": "Box", "states": [{"name": "A", "actions": [)";
  const std::vector<Case> cases = {
      {"sound", withObject(R"({"name": "Box", "layer": "UI", "position": [1, 2], "components": [{"type": "SpriteRenderer", "fields": {"m_Color": "#FF8800", "m_SortingOrder": 2}}]})"), ""},
      {"sound machine", withObject(machine + R"({"type": "Wait", "inputs": {"time": 1.5}}, {"type": "CompareInt", "inputs": {"a": {"global": "LWGlobalCurStage"}, "b": 3, "equal": "Hit"}}]}]}}]})"), ""},
      {"unknown object key", withObject(R"({"name": "Box", "colour": 3})"), "/objects/1: unknown key 'colour'"},
      {"unknown component", withObject(R"({"name": "Box", "components": [{"type": "SpriteRender"}]})"), "/objects/1/components/0/type"},
      {"unknown field", withObject(R"({"name": "Box", "components": [{"type": "SpriteRenderer", "fields": {"m_Sprit": "x"}}]})"), "unknown key 'm_Sprit'"},
      {"field of the wrong kind", withObject(R"({"name": "Box", "components": [{"type": "SpriteRenderer", "fields": {"m_SortingOrder": "top"}}]})"), "/fields/m_SortingOrder"},
      {"colour that is no colour", withObject(R"({"name": "Box", "components": [{"type": "SpriteRenderer", "fields": {"m_Color": "#FF88"}}]})"), "/fields/m_Color"},
      {"unknown enum name", withObject(R"({"name": "Box", "components": [{"type": "CanvasScaler", "fields": {"m_UiScaleMode": "Stretch"}}]})"), "/fields/m_UiScaleMode"},
      {"unknown action", withObject(machine + R"({"type": "Wiat"}]}]}}]})"), "/actions/0/type"},
      {"unknown input", withObject(machine + R"({"type": "Wait", "inputs": {"tme": 1}}]}]}}]})"), "unknown key 'tme'"},
      {"input of the wrong kind", withObject(machine + R"({"type": "Wait", "inputs": {"time": "long"}}]}]}}]})"), "/inputs/time"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string file = "Scenes/SchemaCase" + std::to_string(n++) + ".scene.json";
    t.content().Write(file, c.text);
    const auto loaded = Vanto::ContentWatch::Check(file);
    // The loader must accept exactly the cases whose `where` is empty. Only acceptance is compared
    // here; the place of a problem is tested on the schema's answer below.
    EXPECT_EQ(loaded.empty(), c.where.empty()) << c.what << ": the loader says" << Joined(loaded);
    const auto problems = LwCheck::Validate(scene, Json::parse(c.text));
    if (c.where.empty()) {
      EXPECT_TRUE(problems.empty()) << c.what << ":" << Joined(problems);
    } else {
      // Other problems may be reported beside the expected one, since a single wrong value can
      // break several rules.
      EXPECT_TRUE(Mentions(problems, c.where)) << c.what << ": expected a problem at " << c.where << ", got:" << Joined(problems);
    }
  }
}

TEST(EditorSchemas, ATableSchemaNeedsTheRequiredKeysAndLetsOthersBe) {
  VantoTest::TestApp t;
  const Json items = LwCheck::MakeSchemas().at("table.BagItemCfg.schema.json");
  // "Note" is not a declared field. It passes because table records are made open, unlike the
  // fields of components.
  EXPECT_TRUE(LwCheck::Validate(items, Json::parse(R"([{"ID": 1, "UseTarget": ["Door"], "Note": "tables ignore other keys"}])")).empty());
  // Two faults in two records, both expected from one call: the validator has to go on after the
  // first problem. Record 0 lacks "UseTarget", and record 1 has text where a number belongs.
  const auto problems = LwCheck::Validate(items, Json::parse(R"([{"ID": 1}, {"ID": "two", "UseTarget": []}])"));
  EXPECT_TRUE(Mentions(problems, "/0: missing required key 'UseTarget'")) << Joined(problems);
  EXPECT_TRUE(Mentions(problems, "/1/ID")) << Joined(problems);
}

TEST(EditorSchemas, TheValidatorRefusesASchemaItCannotCheckWhole) {
  // An exception, not a list of problems: a keyword or reference that was quietly passed over
  // would make each file look valid. MakeSchemas writes no "oneOf", so code that starts to emit it
  // must teach the validator first.
  EXPECT_THROW(LwCheck::Validate(Json{{"oneOf", Json::array()}}, Json(1)), std::invalid_argument);
  EXPECT_THROW(LwCheck::Validate(Json{{"$ref", "#/$defs/nope"}}, Json(1)), std::invalid_argument);
  // A float that is a whole number is an integer, as the content reader takes it.
  EXPECT_TRUE(LwCheck::Validate(Json{{"type", "integer"}}, Json::parse("3.0")).empty());
  EXPECT_FALSE(LwCheck::Validate(Json{{"type", "integer"}}, Json::parse("3.5")).empty());
}

TEST(EditorSchemas, WrittenWithTheEditorSettingsThatNameThem) {
  VantoTest::TestAppOptions o;
  o.useGameContent = true;
  VantoTest::TestApp t(o);
  VantoTest::TempDir out;
  // The "schemas" folder does not exist yet in the fresh temporary folder, so this also covers its
  // creation.
  const auto files = LwCheck::WriteSchemas(out.Str() + "/schemas");
  ASSERT_FALSE(files.empty());
  const Json settings = ReadJson(out.Path() / "schemas" / "editor-settings.json");
  // One flat key with a dot in its name, not an object "json" holding "schemas". It is asserted
  // first because operator[] on a const Json must not be given a missing key.
  ASSERT_TRUE(settings.contains("json.schemas"));
  for (const auto& entry : settings["json.schemas"]) {
    // WriteSchemas puts absolute paths here, so the url can be tested as a file name whatever the
    // working directory is.
    const std::string url = entry["url"].get<std::string>();
    EXPECT_TRUE(std::filesystem::exists(url)) << url;
    EXPECT_FALSE(entry["fileMatch"].empty());
  }
}
