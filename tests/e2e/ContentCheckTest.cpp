// Every file of the game's content loads, and every scene and template builds; a small broken
// tree with one fault of each kind has each reported once, with its place.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/ContentCheck.h"
#include "tests/support/TestApp.h"

namespace {

// The levels of the level table whose scenes are still being made. Remove once they are in.
Vanto::ContentCheckOptions ShippedOptions() {
  // With LWCHECK_ALLOW_MISSING_LEVELS set, a missing level scene becomes a warning, and the game
  // content test, which fails on errors only, lets it pass. If the macro is undefined, #if reads
  // it as 0 and the options stay at their defaults.
  Vanto::ContentCheckOptions o;
#if LWCHECK_ALLOW_MISSING_LEVELS
  o.asWarnings.insert("level-scene-missing");
#endif
  return o;
}

// Joining the parts lets one expected fragment span place and message, as "key 'vsync': expected
// true or false" does.
std::string Text(const Vanto::ContentProblem& p) { return p.file + ": " + p.place + ": " + p.message; }

}  // namespace

TEST(GameContent, EveryFileLoadsAndEverySceneBuilds) {
  VantoTest::TestAppOptions o;
  o.useGameContent = true;
  // The app has to exist before the check, as CheckContent is handed no content root of its own.
  VantoTest::TestApp t(o);
  std::vector<std::string> checked;
  auto problems = Vanto::CheckContent(nullptr, &checked, ShippedOptions());
  // ADD_FAILURE does not stop the test, so one run lists each error.
  for (auto& p : problems)
    if (p.level == Vanto::ProblemLevel::Error) ADD_FAILURE() << Text(p);
  // Guards against an empty pass: a check that found no files would report no errors either.
  EXPECT_FALSE(checked.empty());
}

TEST(GameContent, TheCheckerReportsABrokenFileWithItsPlace) {
  VantoTest::TestApp t;
  // Three cases: valid JSON naming an unknown component, text that is not complete JSON, and a
  // file with nothing wrong.
  t.content().Write("Scenes/Bad.scene.json", R"({"objects": [{"name": "Apple", "components": [{"type": "Nope"}]}]})");
  t.content().Write("Broken.template.json", "{");
  t.content().Write("Configs/Fine.json", "[]");
  std::vector<std::string> checked;
  auto problems = Vanto::CheckContent(nullptr, &checked);
  // Beside the game's start-up files this content lacks (the tables, the engine configuration).
  std::vector<Vanto::ContentProblem> files;
  // Keeps the faults planted above and drops problems with other codes, which would upset the
  // count.
  for (auto& p : problems)
    if (p.code == "load") files.push_back(p);
  // Fatal, because the lines below index both entries.
  ASSERT_EQ(files.size(), 2u);
  // Broken.template.json comes first although it was written second, so the expected order is not
  // the order of writing.
  EXPECT_EQ(files[0].file, "Broken.template.json");
  EXPECT_EQ(files[1].file, "Scenes/Bad.scene.json");
  EXPECT_NE(files[1].message.find("object 'Apple': unknown component 'Nope'"), std::string::npos);
  // Files that fail to load count as checked too, next to the good one.
  EXPECT_EQ(checked.size(), 3u);
}

// One fault of each kind in tests/content/broken; the fragments name file, place and fault.
TEST(GameContent, EachFaultOfTheBrokenTreeIsReportedOnceWithItsPlace) {
  VantoTest::TestAppOptions o;
  o.contentRoot = LWCHECK_BROKEN_CONTENT;
  VantoTest::TestApp t(o);
  auto problems = Vanto::CheckContent();
  struct Expect {
    const char* file;
    const char* fragment;
  };
  // Each row must fit exactly one problem, so a fragment has to be specific enough not to fit a
  // second one in the same file. A fault added to the broken tree needs a row here and new totals
  // in the JSON test below.
  const Expect errors[] = {
      {"Settings.json", "key 'vsync': expected true or false"},
      {"Settings.json", "key 'firstScene': no scene \"Nowhere\""},
      {"KDEngineConfig.asset.json", "field 'm_LaunchClassName': no launch class \"Lunch\""},
      {"Statecraft/Globals.json", "unknown type \"integer\""},
      {"Configs/LevelNameCfg.json", "record [0]: field 'LangTxt': expected an object"},
      {"Configs/LevelCfg.json", "record [2], field 'ID': key \"L1\" is already used by record [0]"},
      {"Configs/LevelCfg.json", "record [1] (ID \"L2\"), field 'Path': no scene \"Scenes/Level2\""},
      {"Configs/LevelCfg.json", "record [1] (ID \"L2\"), field 'NextID': no level \"L9\""},
      {"Configs/LevelCfg.json", "record [3] (ID \"L4\"), field 'Order': expected 0 to 99999"},
      {"Configs/LevelCfg.json", "record [5], field 'ID': the level id is empty"},
      {"Configs/LevelCfg.json", "record [5] (ID \"\"), field 'AnswerID': no answer pages 3"},
      {"Configs/LevelCfg.json", "record [3] (ID \"L4\"), field 'NextID': the levels \"L4\" -> \"L5\" follow each other in a loop"},
      {"Configs/TipCfg.json", "record [0], field 'LangTxt': no \"en\" text"},
      {"Configs/BagItemCfg.json", "record [1] (ID 2), field 'IconUrl': no loaded atlas holds the icon \"Nope\""},
      {"Configs/BagItemCfg.json", "record [0] (ID 1), field 'UseTarget' [0]: no object 'Dor'"},
      {"Configs/BagItemCombineCfg.json", "record [0] (ID 1), field 'ItemID': no item 9"},
      {"Configs/BagItemCombineCfg.json", "record [0] (ID 1), field 'Items': no level lets the player collect all its parts"},
      {"Configs/ChannelDefualtCfg.json", "record [0] (ID 1), field 'Info': no component class \"NoSuchScript\""},
      {"Outside.json", "lies outside the content root"},
      {"Props/Broken.template.json", "parse error"},
      {"Props/UnknownComponent.template.json", "object 'Bad': unknown component 'NoSuchComponent'"},
      {"Scenes/Deep.scene.json", "object 'N65': objects nest deeper than 64 levels"},
      {"Scenes/Level1.scene.json", "state 'Open', action #3 'LWFsmChangeState', field 'StateName': machine 'Door' on 'Door' has no state 'Closed'"},
      {"Scenes/Level1.scene.json", "state 'Shut', action #3 'LWItemDrop', field 'fsmName': object 'Door' has no machine 'Dorr'"},
      {"Scenes/Level1.scene.json", "state 'Open', action #2 'Wait', field 'finishEvent': no state of machine 'Door' on 'Door' handles the event 'Done'"},
      {"Scenes/Level1.scene.json", "state 'Shut', transition 'Opne': nothing in the content sends the event 'Opne'"},
      {"Scenes/Level1.scene.json", "action #1 'LWAchievement', field 'AchievementID': no achievement 7"},
  };
  // Marks the problems claimed by a row; what stays unmarked is judged after the loop.
  std::vector<bool> matched(problems.size(), false);
  for (const Expect& e : errors) {
    int found = 0;
    // Goes through the whole list without stopping at a hit, since a second hit is what shows a
    // fault reported twice.
    for (std::size_t i = 0; i < problems.size(); ++i)
      if (problems[i].file == e.file && Text(problems[i]).find(e.fragment) != std::string::npos) {
        ++found;
        matched[i] = true;
        EXPECT_EQ(problems[i].level, Vanto::ProblemLevel::Error) << e.fragment;
      }
    // Zero means the fault was missed; two or more mean it was repeated or the fragment is too
    // loose.
    EXPECT_EQ(found, 1) << e.file << ": " << e.fragment;
  }
  for (std::size_t i = 0; i < problems.size(); ++i) {
    if (matched[i]) continue;
    // The one warning: a state nothing reaches.
    EXPECT_EQ(problems[i].level, Vanto::ProblemLevel::Warning) << "unexpected: " << Text(problems[i]);
    EXPECT_NE(Text(problems[i]).find("state 'Lost': no transition reaches this state"), std::string::npos) << Text(problems[i]);
  }
  // Catches what the loops let through: if two rows matched the same problem, each would count one
  // hit, but there would be fewer errors than rows.
  EXPECT_EQ(Vanto::CountErrors(problems), std::size(errors));
}

TEST(GameContent, AcceptedCodesBecomeWarnings) {
  VantoTest::TestAppOptions o;
  o.contentRoot = LWCHECK_BROKEN_CONTENT;
  VantoTest::TestApp t(o);
  Vanto::ContentCheckOptions options;
  // The code ShippedOptions may accept, tried here on the broken tree so the downgrade is tested
  // whatever that build setting is.
  options.asWarnings.insert("level-scene-missing");
  auto problems = Vanto::CheckContent(nullptr, nullptr, options);
  int missing = 0;
  for (auto& p : problems)
    if (p.code == "level-scene-missing") {
      ++missing;
      EXPECT_EQ(p.level, Vanto::ProblemLevel::Warning);
    }
  // Without this count the loop would pass even if no problem had the code.
  EXPECT_EQ(missing, 1);
}

// The tool: exit status by errors only, and the JSON a tool reads.
TEST(Lwcheck, JsonListsEveryProblemAndTheExitCodeFollowsErrors) {
  const std::string out = testing::TempDir() + "lwcheck.json";
  // The tool's path is relative, so the test has to run from the directory that holds `tools`. The
  // quotes keep paths with spaces in one piece.
  const std::string cmd = std::string("tools/lwcheck --json --content '") + LWCHECK_BROKEN_CONTENT + "' > '" + out + "'";
  const int status = std::system(cmd.c_str());
  // The exit code means something only if the process ended normally, so this is checked before
  // WEXITSTATUS is used.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(out);
  auto j = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  // These totals describe the broken tree and change with it: 27 errors, one for each row of the
  // table above, and 1 warning make the 28 problems.
  EXPECT_EQ(j["files"], 19);
  EXPECT_EQ(j["errors"], 27);
  EXPECT_EQ(j["warnings"], 1);
  // Fatal, so that the first entry is known to exist before it is read.
  ASSERT_EQ(j["problems"].size(), 28u);
  const auto& p = j["problems"][0];
  EXPECT_EQ(p["level"], "error");
  EXPECT_EQ(p["file"], "Settings.json");
  EXPECT_EQ(p["place"], "key 'vsync'");
  EXPECT_EQ(p["code"], "settings");
  EXPECT_TRUE(p["message"].is_string());
  // The shift takes the exit code out of the wait status: code 2 arrives as 512, and 512 >> 8 is
  // 2. An unknown option is thus told apart from content with errors, which gives 1.
  EXPECT_EQ(std::system("tools/lwcheck --bogus > /dev/null 2>&1") >> 8, 2);
}
