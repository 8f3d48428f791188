// Saved progress: the first-run record, the win and unlocking rules, one-way flags, deferred
// saves, the file's exact form, and recovery from a save that cannot be read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/data/KDEncrypt.h"
#include "tests/game/launch/ProgressFixture.h"

using namespace ProgressTest;
using Game::UserLevelData;

namespace {

// Runs the progress store through first run, wins, flags and restarts, comparing the data in
// memory with the decrypted file. Setters change memory and leave the writing to Pass, which ends
// the frame; Init writes a first run itself and, called again, acts as the next start. The fixture
// counts the writes, and Fresh clears the ground between cases. Levels are ordered Zeta, Alpha,
// Mid, Beta, so an order by name would be noticed.
std::vector<UserLevelData> LevelsOf(const Game::UserData& data) { return {data.Levels.begin(), data.Levels.end()}; }

// A level record with neither tip nor answer used. Type 1 is open and 2 is won; a locked level has
// no record at all.
UserLevelData Open(const char* id, int type = 1) { return {id, type, false, false}; }

}  // namespace

TEST_F(Progress, FirstRunOpensTheLowestOrdersAndWritesAtOnce) {
  struct Case {
    const char* type;
    int openLevelNum;
    std::vector<UserLevelData> levels;
  };
  const Case cases[] = {
      {"NextLevel", 3, {Open("Zeta")}},
      {"FixedNum", 3, {Open("Zeta"), Open("Alpha"), Open("Mid")}},
      {"FixedNum", 9, {Open("Zeta"), Open("Alpha"), Open("Mid"), Open("Beta")}},  // more than there are
      {"FixedNum", 0, {Open("Zeta")}},                                            // never nothing to play
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.openLevelNum));
    Fresh();
    Config(c.type, c.openLevelNum);
    user().Init();
    // A first run does not wait for Pass, so the record exists even if the game ends within its
    // first frame.
    EXPECT_EQ(writes, 1) << "written before any frame ends";
    auto saved = Game::UserData::FromJson(SavedText());
    EXPECT_EQ(LevelsOf(saved), c.levels);
    EXPECT_TRUE(saved.IsFirst);
    EXPECT_FALSE(saved.IsGuide);
    EXPECT_EQ(saved.SoundVolume, 60);
    EXPECT_FALSE(saved.IsSound);
  }
}

TEST_F(Progress, SavedFileIsTheEncryptedCompactJsonInDeclarationOrder) {
  Config("FixedNum", 2);
  user().Init();
  // Two levels are open, Zeta and Alpha. This first win sets Alpha to 2 and opens Mid, the lowest
  // one still locked.
  user().ChangeLevelDataType("Alpha");  // unlocks Mid
  user().ChangeLevelDataTip("Zeta");
  user().SetAchievement(7);
  user().SetAchievement(3);
  Pass();
  // Levels stand in the order they were opened and achievements in the order they were set, 7
  // before 3; nothing is sorted.
  const std::string expected =
      R"({"IsFirst":true,"IsGuide":false,"SoundVolume":60,"IsSound":false,"Levels":{)"
      R"("Zeta":{"ID":"Zeta","Type":1,"IsTip":true,"IsAnswer":false},)"
      R"("Alpha":{"ID":"Alpha","Type":2,"IsTip":false,"IsAnswer":false},)"
      R"("Mid":{"ID":"Mid","Type":1,"IsTip":false,"IsAnswer":false}},"Achievements":[7,3]})";
  // Comparing bytes works because the same text and key encrypt to the same result.
  EXPECT_EQ(Bytes(kFile), Kordo::KDEncrypt::Encrypt(expected, kKey));
  EXPECT_EQ(SavedText(), expected);
}

TEST_F(Progress, WinsUnlockByTheConfiguredRule) {
  struct Case {
    const char* type;
    std::vector<const char*> wins;  // in this order
    std::vector<UserLevelData> levels;
    // Levels opened but not yet won. Winning Zeta adds Alpha; winning Alpha removes it and adds
    // Mid, so {"Mid"} remains.
    std::vector<std::string> lockAnimates;
  };
  const Case cases[] = {
      {"NextLevel", {"Zeta"}, {Open("Zeta", 2), Open("Alpha")}, {"Alpha"}},
      {"NextLevel", {"Zeta", "Alpha"}, {Open("Zeta", 2), Open("Alpha", 2), Open("Mid")}, {"Mid"}},
      {"NextLevel",
       {"Zeta", "Alpha", "Mid", "Beta"},  // the last level unlocks nothing
       {Open("Zeta", 2), Open("Alpha", 2), Open("Mid", 2), Open("Beta", 2)},
       {}},
      // Any first win opens the lowest locked Order, whichever level was won.
      {"FixedNum", {"Mid"}, {Open("Zeta"), Open("Alpha"), Open("Mid", 2), Open("Beta")}, {"Beta"}},
      {"FixedNum", {"Mid", "Beta", "Zeta"}, {Open("Zeta", 2), Open("Alpha"), Open("Mid", 2), Open("Beta", 2)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " after " + std::to_string(c.wins.size()) + " wins");
    Fresh();
    Config(c.type, 3);
    user().Init();
    for (const char* id : c.wins) {
      const int before = writes;
      user().ChangeLevelDataType(id);
      EXPECT_EQ(user().CurLevelWinAnimate(), id);
      Pass();
      // Each win costs exactly one write, whether or not it also opens a level.
      EXPECT_EQ(writes, before + 1) << id;
    }
    EXPECT_EQ(LevelsOf(user().Data()), c.levels);
    EXPECT_EQ(LevelsOf(Game::UserData::FromJson(SavedText())), c.levels);
    EXPECT_EQ(user().LevelLockAnimates(), c.lockAnimates);
  }
}

TEST_F(Progress, ASecondWinOrALockedLevelChangesAndSavesNothing) {
  Config("NextLevel");
  user().Init();
  user().ChangeLevelDataType("Zeta");
  Pass();
  const std::string saved = SavedText();
  const int before = writes;
  user().ChangeLevelDataType("Zeta");   // already won
  // Beta has no record yet and "Nowhere" is not a level, and both are ignored in the same way.
  user().ChangeLevelDataType("Beta");   // locked
  user().ChangeLevelDataTip("Beta");
  user().ChangeLevelDataAnswer("Nowhere");
  Pass();
  // A call that changes nothing must not even ask for a save.
  EXPECT_EQ(writes, before);
  EXPECT_EQ(SavedText(), saved);
  EXPECT_EQ(LevelsOf(user().Data()), (std::vector<UserLevelData>{Open("Zeta", 2), Open("Alpha")}));
}

TEST_F(Progress, TenChangesInAFrameAreOneWrite) {
  Config("NextLevel");
  user().Init();
  int tipEvents = 0;
  // Counts the events; the handler is bound to this object, and the object also serves as the
  // owner of the registration.
  struct Counter {
    int* n;
    void On(const std::string&, const Kordo::KDEventArgs&) { ++*n; }
  } counter{&tipEvents};
  Kordo::KDEventManager::SP().AddEvent(Game::LWEvent::LWUI_GameUI_UpdateTipBtn,
                                       Kordo::KDEventHandler::From<&Counter::On>(&counter), &counter);
  const int before = writes;
  user().ChangeLevelDataTip("Zeta");
  user().ChangeLevelDataAnswer("Zeta");
  // Five achievements, together with the tip, the answer, the two flags and the win, make the ten
  // changes.
  for (int id = 1; id <= 5; ++id) user().SetAchievement(id);
  user().IsGuide(true);
  user().IsFrist(false);
  user().ChangeLevelDataType("Zeta");
  EXPECT_EQ(writes, before) << "nothing is written inside the frame";
  Pass();
  EXPECT_EQ(writes, before + 1);
  // A second pass without changes shows that the pending save was used up by the first.
  Pass();
  EXPECT_EQ(writes, before + 1);
  // The tip and the answer each announce themselves once; the other eight changes do not raise
  // this event.
  EXPECT_EQ(tipEvents, 2);
  auto saved = Game::UserData::FromJson(SavedText());
  EXPECT_EQ(saved.Achievements, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(saved.Levels.Find("Zeta")->IsTip);
  EXPECT_TRUE(saved.Levels.Find("Zeta")->IsAnswer);
}

TEST_F(Progress, FirstStartAndGuideFlagsGoOneWay) {
  Config("NextLevel");
  user().Init();
  user().IsFrist(false);
  // The flags run in opposite directions: first start goes from true to false, guide from false to
  // true. The call back is ignored in both cases.
  user().IsFrist(true);
  user().IsGuide(true);
  user().IsGuide(false);
  Pass();
  EXPECT_FALSE(user().IsFrist());
  EXPECT_TRUE(user().IsGuide());
  auto saved = Game::UserData::FromJson(SavedText());
  EXPECT_FALSE(saved.IsFirst);
  EXPECT_TRUE(saved.IsGuide);
}

TEST_F(Progress, SoundOffAtZeroAndVolumesAppliedAtTheNextStart) {
  Config("NextLevel");
  user().Init();
  // The new record says 60, yet the audio manager keeps its 100 until a saved record is loaded.
  EXPECT_EQ(Kordo::KDAudioManager::SP().MusicVolume(), 100) << "a first run leaves the volumes alone";
  user().SoundVolume(0);
  // True means the sound is off: volume 0 sets it and 40 clears it again.
  EXPECT_TRUE(user().IsSound());
  // The save is requested by its tag here, whereas the setters in the other tests need only Pass.
  Kordo::KDExecuteMgr::SP().ExecuteHandler(Game::LWExecuteTag::SaveUserData);
  Pass();
  user().Init();
  EXPECT_EQ(Kordo::KDAudioManager::SP().MusicVolume(), 0);
  EXPECT_EQ(Kordo::KDAudioManager::SP().SoundVolume(), 0);

  user().SoundVolume(40);
  EXPECT_FALSE(user().IsSound());
  Kordo::KDExecuteMgr::SP().ExecuteHandler(Game::LWExecuteTag::SaveUserData);
  Pass();
  user().Init();
  EXPECT_EQ(Kordo::KDAudioManager::SP().MusicVolume(), 40);
  EXPECT_EQ(Kordo::KDAudioManager::SP().SoundVolume(), 40);
}

TEST_F(Progress, GetLevelDataGivesCopies) {
  Config("NextLevel");
  user().Init();
  EXPECT_FALSE(user().GetLevelData("Alpha").has_value());
  auto copy = user().GetLevelData("Zeta");
  ASSERT_TRUE(copy.has_value());
  copy->Type = 2;
  copy->IsAnswer = true;
  EXPECT_EQ(*user().GetLevelData("Zeta"), Open("Zeta"));
  // Had the edit of the copy reached the store, Type would already be 2 and this win would be
  // ignored as a second one.
  user().ChangeLevelDataType("Zeta");  // still counts as a first win
  EXPECT_EQ(user().GetLevelData("Zeta")->Type, 2);
}

TEST_F(Progress, ReloadKeepsEverythingAndTheUnlockOrder) {
  Config("FixedNum", 1);
  user().Init();
  // Only Zeta is open at first. Each win opens the next level in time for the following call: Zeta
  // opens Alpha, Alpha opens Mid and Mid opens Beta.
  for (const char* id : {"Zeta", "Alpha", "Mid"}) user().ChangeLevelDataType(id);
  user().SetAchievement(4);
  user().IsFrist(false);
  Pass();
  const std::string saved = SavedText();
  user().Init();
  // Comparing the whole text also covers the order of the levels, which a comparison by id would
  // miss.
  EXPECT_EQ(user().Data().ToJson(), saved);
  EXPECT_TRUE(user().LevelLockAnimates().empty()) << "not saved";
  EXPECT_TRUE(user().IsAchievement(4));
  EXPECT_FALSE(user().IsAchievement(5));
}

TEST_F(Progress, DataNameGetsTheEnding) {
  Config("NextLevel");
  user().Init("Slot2");
  EXPECT_EQ(user().DataName(), "Slot2.kordo");
  EXPECT_TRUE(Exists("Slot2.kordo"));
  // The given name replaces the default one, so no file appears under the default.
  EXPECT_FALSE(Exists(kFile));
}

// A save that cannot be used is kept aside; a good backup is restored and kept; without one the
// game starts afresh. Nothing throws.
TEST_F(Progress, UnreadableSaveIsKeptAsideAndTheBackupRestored) {
  // One kind of damage. The function either changes the good bytes in place and returns true, or
  // returns false to have new content encrypted.
  struct Case {
    const char* name;
    bool (*damage)(Kordo::KDBytes& good);  // false: replace by a text of its own
    const char* text;
  };
  // The plus sign turns each lambda into a plain function pointer, as the table needs.
  auto truncate = +[](Kordo::KDBytes& b) { b.resize(b.size() - 5); return true; };
  auto flip = +[](Kordo::KDBytes& b) { b[b.size() / 2] ^= 0x10; return true; };
  auto own = +[](Kordo::KDBytes&) { return false; };
  const Case cases[] = {
      {"truncated", truncate, nullptr},
      {"bit flipped", flip, nullptr},
      {"wrong key", own, nullptr},
      {"no Levels", own, R"({"IsFirst":false,"Achievements":[]})"},
      {"no Achievements", own, R"({"IsFirst":false,"Levels":{}})"},
      {"not JSON", own, R"({"IsFirst":false,"Levels":)"},
      {"wrong kind", own, R"({"IsFirst":"no","Levels":{},"Achievements":[]})"},
  };
  for (bool withBackup : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withBackup ? " with backup" : " without backup"));
      Fresh();
      Config("NextLevel");
      user().Init();
      user().ChangeLevelDataType("Zeta");
      Pass();
      user().ChangeLevelDataType("Alpha");
      Pass();  // backup: Zeta won, Alpha open; file: Alpha won too
      // Kept in memory from before the damage, so that the restored file and the backup can both
      // be compared with it later.
      const Kordo::KDBytes backup = Bytes("UserData.kordo.bak");
      if (!withBackup) std::filesystem::remove(PathOf("UserData.kordo.bak"));

      Kordo::KDBytes damaged = Bytes(kFile);
      if (!c.damage(damaged)) {
        // Read while the file is still intact. With no text given, this good content is encrypted
        // under a different key; the other texts use the right key and fail only once decrypted.
        const std::string good = SavedText();
        damaged = c.text ? Kordo::KDEncrypt::Encrypt(std::string(c.text), kKey)
                         : Kordo::KDEncrypt::Encrypt(good, std::string("com.other.game"));
      }
      WriteBytes(kFile, damaged);
      Vanto::Debug::ClearCaptured();

      ASSERT_NO_THROW(user().Init());
      EXPECT_TRUE(Vanto::Debug::Contains("cannot be read", Vanto::LogLevel::Warning));
      // The unusable file is kept byte for byte, so it can still be examined.
      EXPECT_EQ(Bytes("UserData.kordo.damaged"), damaged);
      if (withBackup) {
        // The backup is one save behind, so Alpha's win is lost but Zeta's survives.
        EXPECT_EQ(LevelsOf(user().Data()), (std::vector<UserLevelData>{Open("Zeta", 2), Open("Alpha")}));
        EXPECT_EQ(Bytes("UserData.kordo.bak"), backup) << "the good backup is not lost";
        EXPECT_EQ(Bytes(kFile), backup) << "the backup is back under the file's name";
      } else {
        EXPECT_EQ(LevelsOf(user().Data()), (std::vector<UserLevelData>{Open("Zeta")}));
        EXPECT_TRUE(user().IsFrist());
        // The fresh start is also written, replacing the damaged file under its own name.
        EXPECT_EQ(LevelsOf(Game::UserData::FromJson(SavedText())), LevelsOf(user().Data()));
      }
    }
  }
}

TEST_F(Progress, MissingFileWithABackupIsRestored) {
  Config("NextLevel");
  user().Init();
  user().ChangeLevelDataType("Zeta");
  Pass();
  // Two writes were made, the first run and then the win. The backup holds the earlier one, so
  // Zeta comes back open, not won.
  std::filesystem::remove(PathOf(kFile));
  user().Init();
  EXPECT_EQ(LevelsOf(user().Data()), (std::vector<UserLevelData>{Open("Zeta")})) << "the backup held the first run";
  EXPECT_TRUE(Exists(kFile));
}

TEST(ProgressText, IdsNeedingEscapesRoundTripAsTheLibraryWritesThem) {
  Game::UserData data;
  // The ids cover quotes and backslashes, control characters, multi-byte text and a byte that is
  // not valid UTF-8.
  for (const char* id : {"quote\"back\\slash", "tab\tnl\ncr\r\x01", "关卡", "bad\xff"}) data.Levels.Add({id, 1, false, true});
  data.Achievements = {-1, 2147483647};
  const std::string text = data.ToJson();
  // The ordered variant keeps the keys as they stand in the text; the plain one would sort them
  // and the dump would differ.
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
  EXPECT_EQ(text, doc.dump()) << "compact, in the library's own escaping";
  auto back = Game::UserData::FromJson(text);
  EXPECT_EQ(back.ToJson(), text);
  EXPECT_TRUE(back.Levels.Find("关卡"));
  // The byte 0xff comes back as the three bytes of the replacement character U+FFFD, so the level
  // is found under the changed id.
  EXPECT_TRUE(back.Levels.Find("bad\xef\xbf\xbd")) << "a broken byte is replaced, not a failed save";
}
