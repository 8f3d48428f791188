// The four table templates: what each stores, its duplicate rule, the engine log messages
// (exact, placeholders unfilled), and how broken texts fail.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Resources.h"
#include "framework/data/KDConfigTables.h"
#include "tests/support/TestApp.h"

using namespace Kordo;

namespace {

// One field of each JSON kind the tables convert: integer, text, boolean, string map and integer
// list. The defaults matter, because a record that leaves a field out must come back with exactly
// these values.
struct TipVo : ITabItemWith1Key<int> {
  int ID = 0;
  std::string Text;
  bool Show = false;
  std::map<std::string, std::string> LangTxt;
  std::vector<int> Steps;
  int GetKey1() const override { return ID; }
  // The quoted names are the JSON keys; the visitor gets each field by reference, so the same
  // method can read a record or write one.
  void Fields(Vanto::FieldVisitor& v) {
    v("ID", ID);
    v("Text", Text);
    v("Show", Show);
    v("LangTxt", LangTxt);
    v("Steps", Steps);
  }
};

struct LevelVo : ITabItemWith1Key<std::string> {
  std::string ID;
  int Order = 0;
  std::string GetKey1() const override { return ID; }
  void Fields(Vanto::FieldVisitor& v) {
    v("ID", ID);
    v("Order", Order);
  }
};

// Only the pair (A, B) has to be unique. A alone picks a group, so records (1,1) and (1,2) sit
// together under 1.
struct PairVo : ITabItemWith2Key<int, int> {
  int A = 0, B = 0;
  std::string Text;
  int GetKey1() const override { return A; }
  int GetKey2() const override { return B; }
  void Fields(Vanto::FieldVisitor& v) {
    v("A", A);
    v("B", B);
    v("Text", Text);
  }
};

// Records without their key fields mean nothing, so the keys are required.
struct PathVo : ITabItemWith1Key<std::string> {
  std::string ID;
  std::string Path;
  int Order = 0;
  std::string GetKey1() const override { return ID; }
  void Fields(Vanto::FieldVisitor& v) {
    // Required tests that the key is present, not what it holds: null and "" both pass. Order
    // stays optional and falls back to 0.
    v.Required("ID", ID);
    v.Required("Path", Path);
    v("Order", Order);
  }
};

// Managers are normally reached through SP(); the tests make fresh ones so each starts empty.
struct TipCfgMgr : CCfg1KeyMgrTemplate<TipCfgMgr, int, TipVo> {};
// Each manager passes itself as the first template argument, which is what gives every manager
// type a singleton of its own.
struct LevelCfgMgr : CCfg1KeyMgrTemplate<LevelCfgMgr, std::string, LevelVo> {};
// Takes the same records as TipCfgMgr, but a repeated ID adds to a group here instead of counting
// as a duplicate.
struct AnswerCfgMgr : CCfg1GroupMgrTemplate<AnswerCfgMgr, int, TipVo> {};
struct PairCfgMgr : CCfg2KeyMgrTemplate<PairCfgMgr, int, int, PairVo> {};
struct ListCfgMgr : CCfgListMgrTemplate<ListCfgMgr, TipVo> {};
struct PathCfgMgr : CCfg1KeyMgrTemplate<PathCfgMgr, std::string, PathVo> {};
struct PathListMgr : CCfgListMgrTemplate<PathListMgr, PathVo> {};

const std::string kTextIsNull = "[ERROR] Failed to init TabManager:{0}, text is null";
const std::string kAlreadyInited = "[ERROR] Failed to init TabManager:{0}, already inited";
// A one-key table logs this and carries on, so Init still returns true; a two-key table logs
// kMultiKey2 and Init returns false.
const std::string kMultiKey = "[ERROR] Failed to init TabManager:{0}, multi key:{1}, line:{2}";
const std::string kMultiKey2 = "[ERROR] Failed to init TabManager:{0}, multi key1:{1}, key2:{2}, line:{2}";

// Builds the asset in memory, with no resource path behind it. Load errors then call it "table
// text", so a test that expects a file name in the message must go through Resources::LoadText
// instead.
std::shared_ptr<Vanto::TextAsset> Text(const std::string& json) {
  return std::make_shared<Vanto::TextAsset>(std::vector<std::uint8_t>(json.begin(), json.end()));
}

// The error lines logged since the last ClearCaptured.
std::vector<std::string> Errors() {
  // Only the Error level is kept, in the order logged. Tests compare the whole list, so one
  // unexpected extra error fails them while other levels do not matter.
  std::vector<std::string> out;
  for (auto& e : Vanto::Debug::Captured())
    if (e.level == Vanto::LogLevel::Error) out.push_back(e.message);
  return out;
}

// Reduces records to their texts so that one comparison checks both count and order. The pointers
// are dereferenced unchecked, so no record may be null.
std::vector<std::string> TextsOf(const std::vector<std::shared_ptr<TipVo>>& records) {
  std::vector<std::string> out;
  for (auto& r : records) out.push_back(r->Text);
  return out;
}

class ConfigTables : public ::testing::Test {
protected:
  // The captured log is shared by the whole process; without this, errors from an earlier test
  // would show up in Errors().
  void SetUp() override { Vanto::Debug::ClearCaptured(); }
};

}  // namespace

// For every template: a missing text and an empty array both leave the table open for a later
// load; a filled table refuses a second Init and keeps its content.
TEST_F(ConfigTables, OnlyTheFirstLoadWithRecordsFillsATable) {
  const auto empty = Text("[]");
  // One text feeds all four tables: ID is the key for the TipVo tables, A and B for the pair
  // table. Each record type ignores the names it does not declare.
  const auto data = Text(R"([{"ID":1,"A":1,"B":1,"Text":"x"},{"ID":2,"A":1,"B":2,"Text":"y"}])");
  const auto other = Text(R"([{"ID":9,"A":9,"B":9,"Text":"z"}])");
  struct Case {
    const char* what;
    // The managers differ in type and in the container ItemTable() returns, so each case hides
    // them behind two functions of a common shape.
    std::function<bool(const std::shared_ptr<Vanto::TextAsset>&)> init;
    std::function<std::size_t()> size;
  };
  // The lambdas below capture these by reference, so the managers must be declared before the
  // cases and outlive them.
  TipCfgMgr one;
  AnswerCfgMgr grouped;
  PairCfgMgr two;
  ListCfgMgr list;
  const Case cases[] = {
      {"one key", [&](auto& t) { return one.Init(t); }, [&] { return one.ItemTable().size(); }},
      {"grouped", [&](auto& t) { return grouped.Init(t); }, [&] { return grouped.ItemTable().size(); }},
      {"two keys", [&](auto& t) { return two.Init(t); }, [&] { return two.ItemTable().size(); }},
      {"list", [&](auto& t) { return list.Init(t); }, [&] { return list.ItemTable().size(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Vanto::Debug::ClearCaptured();
    EXPECT_FALSE(c.init(nullptr));
    EXPECT_EQ(Errors(), std::vector<std::string>{kTextIsNull});
    EXPECT_TRUE(c.init(empty));
    EXPECT_EQ(c.size(), 0u);
    EXPECT_TRUE(c.init(data));
    // Measured rather than written as a number, so the later check holds whatever each container
    // counts as an entry.
    const std::size_t filled = c.size();
    EXPECT_GT(filled, 0u);

    // Drops the null-text error from above, so that the two refusals are the only errors compared.
    Vanto::Debug::ClearCaptured();
    // Loading the same text and loading different keys are both refused: what counts is that the
    // table is filled, not whether keys would collide.
    EXPECT_FALSE(c.init(data));
    EXPECT_FALSE(c.init(other));
    EXPECT_EQ(Errors(), (std::vector<std::string>{kAlreadyInited, kAlreadyInited}));
    EXPECT_EQ(c.size(), filled);
  }
  EXPECT_EQ(one[1]->Text, "x");
  // Key 9 occurs only in the refused text, so a null here shows that nothing from it was merged.
  EXPECT_EQ(one[9], nullptr);
}

TEST_F(ConfigTables, OneKeyKeepsTheFirstOfADuplicateAndGoesOn) {
  TipCfgMgr mgr;
  // IDs 1, 3, 3, 4: the second 3 is logged and skipped, 4 is still stored, which leaves three
  // entries and a true result.
  ASSERT_TRUE(mgr.Init(Text(R"([{"ID":1,"Text":"a"},{"ID":3,"Text":"first"},{"ID":3,"Text":"second"},{"ID":4,"Text":"d"}])")));
  EXPECT_EQ(Errors(), std::vector<std::string>{kMultiKey});
  ASSERT_NE(mgr.GetConfig(3), nullptr);
  EXPECT_EQ(mgr.GetConfig(3)->Text, "first");
  EXPECT_TRUE(mgr.Has(4)) << "records after the duplicate are still loaded";
  EXPECT_EQ(mgr.ItemTable().size(), 3u);
}

TEST_F(ConfigTables, MissingKeysGiveNoneWithoutLogging) {
  TipCfgMgr ints;
  LevelCfgMgr strings;
  AnswerCfgMgr grouped;
  PairCfgMgr two;
  ASSERT_TRUE(ints.Init(Text(R"([{"ID":1}])")));
  ASSERT_TRUE(strings.Init(Text(R"([{"ID":"Level1"}])")));
  ASSERT_TRUE(grouped.Init(Text(R"([{"ID":1}])")));
  ASSERT_TRUE(two.Init(Text(R"([{"A":1,"B":1}])")));
  // Cleared after the loads, so the final check covers the lookups alone.
  Vanto::Debug::ClearCaptured();
  EXPECT_FALSE(ints.Has(2));
  EXPECT_EQ(ints.GetConfig(2), nullptr);
  EXPECT_FALSE(strings.Has("level1")) << "string keys match exactly";
  EXPECT_EQ(strings["Level2"], nullptr);
  EXPECT_EQ(grouped.GetGroup(5), nullptr);
  // These two miss at different levels: for (1, 2) the group 1 exists without a 2, for (2, 1)
  // there is no group 2 at all.
  EXPECT_FALSE(two.Has(1, 2));
  EXPECT_FALSE(two.Has(2, 1));
  EXPECT_EQ(two.GetGroup(2), nullptr);
  EXPECT_EQ(two(1, 2), nullptr);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ConfigTables, KeysAreSortedAscending) {
  TipCfgMgr ints;
  LevelCfgMgr strings;
  // Integer keys must sort by value: compared as text, 10 would come before 3. The array order
  // differs from the sorted one too, so plain insertion order would also fail.
  ASSERT_TRUE(ints.Init(Text(R"([{"ID":10},{"ID":-2},{"ID":3}])")));
  ASSERT_TRUE(strings.Init(Text(R"([{"ID":"b"},{"ID":"a"},{"ID":"c"}])")));
  std::vector<int> intKeys;
  for (auto& [k, _] : ints.ItemTable()) intKeys.push_back(k);
  std::vector<std::string> strKeys;
  for (auto& [k, _] : strings.ItemTable()) strKeys.push_back(k);
  EXPECT_EQ(intKeys, (std::vector<int>{-2, 3, 10}));
  EXPECT_EQ(strKeys, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ConfigTables, GroupsKeepArrayOrder) {
  AnswerCfgMgr mgr;
  // The records of ID 2 are separated by one of ID 1, so the group has to gather them across the
  // array and still keep "first" before "third".
  ASSERT_TRUE(mgr.Init(Text(R"([{"ID":2,"Text":"first"},{"ID":1,"Text":"second"},{"ID":2,"Text":"third"}])")));
  ASSERT_NE(mgr.GetGroup(2), nullptr);
  EXPECT_EQ(TextsOf(*mgr.GetGroup(2)), (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(TextsOf(*mgr[1]), std::vector<std::string>{"second"});
  EXPECT_EQ(mgr.GetGroup(5), nullptr);
  EXPECT_TRUE(Errors().empty()) << "no duplicate check in groups";
}

TEST_F(ConfigTables, TwoKeysStopAtADuplicateAndKeepWhatWasStored) {
  PairCfgMgr mgr;
  // The fourth record repeats (1, 2). Loading ends there: a, b and c are stored, "dup" and "after"
  // are not.
  const auto text = Text(R"([{"A":1,"B":1,"Text":"a"},{"A":1,"B":2,"Text":"b"},{"A":2,"B":1,"Text":"c"},
                             {"A":1,"B":2,"Text":"dup"},{"A":3,"B":1,"Text":"after"}])");
  EXPECT_FALSE(mgr.Init(text));
  EXPECT_EQ(Errors(), std::vector<std::string>{kMultiKey2});
  EXPECT_EQ(mgr.GetConfig(1, 2)->Text, "b") << "the first record of the pair stays";
  EXPECT_EQ(mgr(2, 1)->Text, "c");
  EXPECT_FALSE(mgr.Has(3, 1)) << "nothing after the duplicate is stored";
  ASSERT_NE(mgr[1], nullptr);
  // Group 1 holds (1,1) and (1,2) only; the refused duplicate did not add a third entry.
  EXPECT_EQ(mgr[1]->size(), 2u);

  // Init returned false, yet the table is not empty, so it counts as filled. A caller cannot retry
  // with a corrected text on the same manager.
  Vanto::Debug::ClearCaptured();
  EXPECT_FALSE(mgr.Init(Text(R"([{"A":7,"B":7}])")));
  EXPECT_EQ(Errors(), std::vector<std::string>{kAlreadyInited});
}

TEST_F(ConfigTables, ListKeepsFileOrderAndRefusesIndexesOutside) {
  ListCfgMgr mgr;
  // ID 5 appears twice and both records stay, since a list has no key to compare.
  ASSERT_TRUE(mgr.Init(Text(R"([{"ID":5,"Text":"a"},{"ID":5,"Text":"b"},{"ID":1,"Text":"c"}])")));
  EXPECT_EQ(TextsOf(mgr.ItemTable()), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(mgr[2]->Text, "c");
  // Three records allow indexes 0 to 2. Unlike the keyed tables, which answer an unknown key with
  // null, the list throws.
  EXPECT_THROW(mgr[3], Vanto::IndexError);
  EXPECT_THROW(mgr[-1], Vanto::IndexError);
}

TEST_F(ConfigTables, FieldsAreReadByNameAndMissingOnesKeepDefaults) {
  TipCfgMgr mgr;
  ASSERT_TRUE(mgr.Init(Text(R"([
    {"ID":1,"Text":"hello","Show":true,"LangTxt":{"en":"Hi","zh-cn":"你好"},"Steps":[3,1,2],"Unknown":{"x":1}},
    {"ID":2}
  ])")));
  const auto full = mgr.GetConfig(1);
  EXPECT_EQ(full->Text, "hello");
  EXPECT_TRUE(full->Show);
  EXPECT_EQ(full->LangTxt, (std::map<std::string, std::string>{{"en", "Hi"}, {"zh-cn", "你好"}}));
  // Lists keep the order of the file; 3, 1, 2 is not sorted.
  EXPECT_EQ(full->Steps, (std::vector<int>{3, 1, 2}));
  const auto bare = mgr.GetConfig(2);
  EXPECT_EQ(bare->Text, "");
  EXPECT_FALSE(bare->Show);
  EXPECT_TRUE(bare->LangTxt.empty());
  EXPECT_TRUE(bare->Steps.empty());
  EXPECT_TRUE(Errors().empty()) << "unknown keys are ignored silently";
}

TEST_F(ConfigTables, EachManagerHasItsOwnSingleton) {
  EXPECT_EQ(&TipCfgMgr::SP(), &TipCfgMgr::SP());
  // The two singletons have unrelated types, so their addresses can be compared only as void
  // pointers.
  EXPECT_NE(static_cast<void*>(&TipCfgMgr::SP()), static_cast<void*>(&LevelCfgMgr::SP()));
  // Holds only while no test in this program loads through TipCfgMgr::SP(); the tests here fill
  // local managers instead.
  EXPECT_TRUE(TipCfgMgr::SP().ItemTable().empty());
}

// Loaded as real resources, so the error can name the file.
TEST_F(ConfigTables, BrokenTextFailsNamingResourceAndPlace) {
  VantoTest::TestApp app;
  struct Case {
    const char* what;
    const char* json;
    // Fragments that must all occur in the message, so the wording between them is free to change.
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {"string for an int field", R"([{"ID":"one"}])", {"record [0]", "'ID'", "integer"}},
      {"number for a bool field", R"([{"ID":1},{"ID":2,"Show":1}])", {"record [1]", "'Show'"}},
      {"number inside a map", R"([{"ID":1,"LangTxt":{"en":5}}])", {"record [0]", "'LangTxt'", "en"}},
      {"text for a list", R"([{"ID":1,"Steps":"1,2"}])", {"record [0]", "'Steps'"}},
      {"an object, not an array", R"({"ID":1})", {"array"}},
      {"an array of numbers", R"([{"ID":1},7])", {"record [1]", "object"}},
      {"not JSON", R"([{"ID":1},)", {"JSON"}},
      {"an empty file", "", {"JSON"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The address difference gives the index of the case, so the files are Broken0 to Broken7.
    // This needs c to be a reference into the array; with a copy the subtraction would be
    // meaningless.
    app.content().Write(std::string("Configs/Broken") + std::to_string(&c - cases) + ".json", c.json);
    const auto text = Vanto::Resources::LoadText(std::string("Configs/Broken") + std::to_string(&c - cases));
    ASSERT_NE(text, nullptr);
    TipCfgMgr mgr;
    // Caught by hand because the message is inspected. An exception of an unrelated type escapes
    // and fails the test.
    try {
      mgr.Init(text);
      ADD_FAILURE() << "Init did not fail";
    } catch (const Vanto::FormatError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("Configs/Broken"), std::string::npos) << message;
      for (const auto& m : c.mentions) EXPECT_NE(message.find(m), std::string::npos) << "'" << m << "' in: " << message;
    }
    // In the bool case record [0] is good and only [1] is broken, yet [0] must not be stored
    // either.
    EXPECT_TRUE(mgr.ItemTable().empty()) << "nothing is stored from a broken text";
    EXPECT_TRUE(mgr.Init(Text(R"([{"ID":1}])"))) << "and the table still accepts a good one";
  }
}

TEST_F(ConfigTables, LoadsAResourceByPath) {
  VantoTest::TestApp app;
  app.content().Write("Configs/LevelCfg.json", R"([{"ID":"Level2","Order":2},{"ID":"Level1","Order":1}])");
  LevelCfgMgr mgr;
  // The path is given without the .json extension under which the file was written.
  ASSERT_TRUE(mgr.Init(Vanto::Resources::LoadText("Configs/LevelCfg")));
  EXPECT_EQ(mgr.GetConfig("Level2")->Order, 2);
  Vanto::Debug::ClearCaptured();
  // The manager is already filled, yet the expected error is the null one: the text is checked
  // before the state of the table.
  EXPECT_FALSE(mgr.Init(Vanto::Resources::LoadText("Configs/Missing")));
  EXPECT_EQ(Errors(), std::vector<std::string>{kTextIsNull}) << "a missing resource arrives as null";
  EXPECT_EQ(mgr.ItemTable().size(), 2u);
}

TEST_F(ConfigTables, AMissingRequiredKeyFailsNamingTableRecordAndKey) {
  VantoTest::TestApp app;
  struct Case {
    const char* what;
    const char* json;
    const char* expected;
  };
  // The first two expectations contain the file number, which comes from the position in this
  // array, so a case inserted before them would break them.
  const Case cases[] = {
      {"no required key", R"([{"ID":"L1","Path":"a"},{"Order":2}])",
       "table \"Configs/Paths0\": record [1]: missing required keys 'ID', 'Path'"},
      {"the key is known", R"([{"ID":"L1","Path":"a"},{"ID":"L2"}])",
       "table \"Configs/Paths1\": record [1] (ID \"L2\"): missing required key 'Path'"},
      {"named by the first key it has", R"([{"Path":"x"}])", "record [0] (Path \"x\"): missing required key 'ID'"},
      {"a null key is present", R"([{"ID":null}])", "record [0]: missing required key 'Path'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "Configs/Paths" + std::to_string(&c - cases);
    app.content().Write(name + ".json", c.json);
    const auto text = Vanto::Resources::LoadText(name);
    PathCfgMgr keyed;
    PathListMgr list;
    // Running both templates through their common interface shows that the check on required keys
    // and its message do not depend on how records are stored.
    for (IConfigManager* mgr : std::initializer_list<IConfigManager*>{&keyed, &list}) {
      try {
        mgr->Init(text);
        ADD_FAILURE() << "Init did not fail";
      } catch (const Vanto::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      }
    }
    EXPECT_TRUE(keyed.ItemTable().empty()) << "nothing is stored from a broken record";
    EXPECT_TRUE(list.ItemTable().empty());
    EXPECT_TRUE(keyed.Init(Text(R"([{"ID":"L1","Path":""}])"))) << "a present key may be empty; the table stays open";
    EXPECT_EQ(keyed.GetConfig("L1")->Path, "");
  }

  // Writing a record writes required fields like any other.
  PathVo vo;
  vo.ID = "L9";
  Vanto::ContentContext ctx;
  Vanto::Json out = Vanto::Json::object();
  // Given a Json pointer, the visitor writes into that object, so out must live as long as the
  // visitor is used.
  Vanto::FieldVisitor w(&out, ctx);
  vo.Fields(w);
  // Path and Order were never set and still appear: defaults are written out, not skipped.
  EXPECT_EQ(out, Vanto::Json::parse(R"({"ID":"L9","Path":"","Order":0})"));
}

// A number that does not fit its field fails the load with the table, record and field named;
// nothing wraps, and the table stays empty.
TEST_F(ConfigTables, NumbersOutsideTheFieldsRangeFailTheLoad) {
  struct Case {
    const char* records;
    const char* expected;
  };
  // Cut to 32 bits, -4294967297 and 4294967295 would both become -1 and 3000000000 would become
  // -1294967296, all of them plausible values. Hence the load must fail rather than convert.
  const Case cases[] = {
      {R"([{"ID":1},{"ID":-4294967297}])", "table text: record [1]: field 'ID': expected an integer from -2147483648"},
      {R"([{"ID":4294967295}])", "record [0]: field 'ID': expected an integer from"},
      {R"([{"ID":1e20}])", "record [0]: field 'ID': expected an integer from"},
      {R"([{"ID":1,"Steps":[1,3000000000]}])", "record [0]: field 'Steps': item 1: expected an integer from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    TipCfgMgr mgr;
    try {
      mgr.Init(Text(c.records));
      ADD_FAILURE() << "loaded";
    } catch (const Vanto::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    EXPECT_TRUE(mgr.ItemTable().empty());
  }
  TipCfgMgr deep;
  // The brackets are balanced, so depth is the problem: 100000 nested arrays must end in a
  // ParseError instead of exhausting the stack.
  EXPECT_THROW(deep.Init(Text("[{\"ID\":1,\"Steps\":" + std::string(100000, '[') + std::string(100000, ']') + "}]")),
               Vanto::ParseError);
}
