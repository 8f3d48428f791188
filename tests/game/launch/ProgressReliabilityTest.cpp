// Saved progress when the disk misbehaves or the file is hostile: failed writes are retried
// until one succeeds, read errors never cost the file, and damage of every kind (deep nesting,
// bytes after the JSON, a NUL) is kept aside with the backup restored. Large saves load in
// linear time.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <vector>

#include "framework/data/KDEncrypt.h"
#include "tests/game/launch/ProgressFixture.h"

using namespace ProgressTest;
using Game::UserLevelData;
namespace fs = std::filesystem;

namespace {

std::vector<UserLevelData> LevelsOf(const Game::UserData& data) { return {data.Levels.begin(), data.Levels.end()}; }

int WarningsWith(const std::string& fragment) {
  int n = 0;
  for (auto& e : Vanto::Debug::Captured())
    if (e.level == Vanto::LogLevel::Warning && e.message.find(fragment) != std::string::npos) ++n;
  return n;
}

class ReliableProgress : public Progress {
protected:
  void SetUp() override {
    Progress::SetUp();
    now = 100;
    user().SetClock([this] { return now; });
  }
  void TearDown() override {
    user().SetClock(nullptr);
    store().SetReadHook(nullptr);
    Progress::TearDown();
  }
  bool SaveMarked() const { return Kordo::KDExecuteMgr::SP().IsMarked(Game::LWExecuteTag::SaveUserData); }

  double now = 0;
};

}  // namespace

TEST_F(ReliableProgress, AFailedSaveStaysMarkedAndIsRetriedAtMostOnceASecond) {
  Config("NextLevel");
  user().Init();
  // First kind of failure: every write stops after its temporary file (counted in `writes`).
  bool stop = true;
  store().SetWriteHook([&](Kordo::KDSaveData::WriteStep step) {
    if (step == Kordo::KDSaveData::WriteStep::TempWritten) ++writes;
    return !stop;
  });
  Vanto::Debug::ClearCaptured();
  const int before = writes;

  user().ChangeLevelDataType("Zeta");  // the win, and Alpha unlocked
  Pass();
  EXPECT_TRUE(SaveMarked()) << "the win is not dropped";
  EXPECT_EQ(writes, before + 1);
  for (int i = 0; i < 30; ++i) Pass();
  now += 0.5;
  Pass();
  EXPECT_EQ(writes, before + 1) << "no retry within the second";
  now += 0.5;
  Pass();
  EXPECT_EQ(writes, before + 2);
  EXPECT_EQ(WarningsWith("could not save"), 1) << "one warning for one kind of failure";

  // A second kind (the temporary file cannot be created) is reported once as well.
  stop = false;
  const fs::path tmp = PathOf(Kordo::KDSaveData::TempName(kFile));
  fs::remove(tmp);  // left by the stopped writes, as by a crash
  fs::create_directories(tmp / "blocker");
  for (int i = 0; i < 3; ++i) {
    now += 1.0;
    Pass();
  }
  EXPECT_EQ(WarningsWith("could not save"), 2);
  EXPECT_TRUE(SaveMarked());
  EXPECT_EQ(LevelsOf(Game::UserData::FromJson(SavedText())), (std::vector<UserLevelData>{{"Zeta", 1, false, false}}));

  fs::remove_all(tmp);  // space again
  now += 1.0;
  Pass();
  EXPECT_FALSE(SaveMarked());
  EXPECT_EQ(LevelsOf(Game::UserData::FromJson(SavedText())),
            (std::vector<UserLevelData>{{"Zeta", 2, false, false}, {"Alpha", 1, false, false}}))
      << "saved without any further change";
  EXPECT_TRUE(Vanto::Debug::Contains("is saved again", Vanto::LogLevel::Info));
}

// An I/O error is not damage: the file stays where it is, untouched, the session plays on with
// the backup's progress in memory, and nothing is written over the file until it reads again;
// then its progress and the session's are put together.
TEST_F(ReliableProgress, AReadErrorKeepsTheFileAndWritesNothingOverIt) {
  Config("NextLevel");
  user().Init();
  user().ChangeLevelDataType("Zeta");
  Pass();
  user().ChangeLevelDataType("Alpha");
  user().SetAchievement(4);
  Pass();  // file: Zeta, Alpha won, Mid open; backup: Zeta won, Alpha open
  const Kordo::KDBytes file = Bytes(kFile);

  bool failing = true;
  store().SetReadHook([&](std::string_view name) { return failing && name == kFile ? EIO : 0; });
  Vanto::Debug::ClearCaptured();
  ASSERT_NO_THROW(user().Init());
  EXPECT_TRUE(user().IsSaveHeld());
  EXPECT_FALSE(Exists(std::string(kFile) + ".damaged"));
  EXPECT_EQ(Bytes(kFile), file);
  EXPECT_EQ(LevelsOf(user().Data()), (std::vector<UserLevelData>{{"Zeta", 2, false, false}, {"Alpha", 1, false, false}}));

  user().ChangeLevelDataTip("Zeta");
  Pass();
  now += 5;
  Pass();
  EXPECT_EQ(Bytes(kFile), file) << "not written over while it cannot be read";
  EXPECT_TRUE(SaveMarked());
  EXPECT_EQ(WarningsWith("still cannot be read"), 1);

  failing = false;
  now += 1;
  Pass();
  EXPECT_FALSE(SaveMarked());
  EXPECT_FALSE(user().IsSaveHeld());
  const auto saved = Game::UserData::FromJson(SavedText());
  EXPECT_EQ(LevelsOf(saved), (std::vector<UserLevelData>{{"Zeta", 2, true, false}, {"Alpha", 2, false, false}, {"Mid", 1, false, false}}));
  EXPECT_EQ(saved.Achievements, std::vector<int>{4});
}

TEST_F(ReliableProgress, ASaveThatIsAFifoDoesNotHangTheStartAndIsLeftAlone) {
  Config("NextLevel");
  ASSERT_EQ(::mkfifo(PathOf(kFile).c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_NO_THROW(user().Init());
  user().ChangeLevelDataType("Zeta");
  Pass();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(user().IsSaveHeld());
  EXPECT_TRUE(fs::is_fifo(PathOf(kFile)));
  EXPECT_EQ(LevelsOf(user().Data()).size(), 2u) << "plays on in memory";
}

// Each of these is a file read whole that does not hold one saved record: it is kept aside and
// the backup restored, without a crash.
TEST_F(ReliableProgress, DamagedTextsAreKeptAsideAndTheBackupRestored) {
  const std::string good = R"({"IsFirst":false,"Levels":{},"Achievements":[]})";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"nested 100,000 deep", R"({"IsFirst":false,"Levels":{},"Achievements":[],"X":)" + std::string(100000, '[') +
                                  std::string(100000, ']') + "}"},
      {"a deep level", R"({"Levels":{"A":{"Type":)" + std::string(40, '[') + std::string(40, ']') + R"(}},"Achievements":[]})"},
      {"text after a NUL", good + std::string(1, '\0') + "{\"trailing\":1}"},
      {"a NUL inside", good.substr(0, 10) + std::string(1, '\0') + good.substr(10)},
      {"bytes after the JSON", good + "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(Game::UserData::FromJson(c.text), Vanto::FormatError);
    Fresh();
    Config("NextLevel");
    user().Init();
    user().ChangeLevelDataType("Zeta");
    Pass();  // the backup holds the first run, the file the win
    WriteBytes(kFile, Kordo::KDEncrypt::Encrypt(c.text, kKey));
    ASSERT_NO_THROW(user().Init());
    EXPECT_TRUE(Exists(std::string(kFile) + ".damaged"));
    EXPECT_EQ(LevelsOf(user().Data()), (std::vector<UserLevelData>{{"Zeta", 1, false, false}}));
  }
  EXPECT_NO_THROW(Game::UserData::FromJson(good + " \n"));
}

TEST(ProgressText, RepeatedKeysKeepTheirFirstPlaceAndTheLastValue) {
  const auto data = Game::UserData::FromJson(
      R"({"SoundVolume":10,"Levels":{"A":{"Type":1},"B":{"Type":1},"A":{"Type":2}},"Achievements":[],"SoundVolume":20})");
  EXPECT_EQ(LevelsOf(data), (std::vector<UserLevelData>{{"A", 2, false, false}, {"B", 1, false, false}}));
  EXPECT_EQ(data.SoundVolume, 20);
}

// The time it takes is the save_load bench's figure (bench/); here only that it comes back whole
// (the quadratic reader never finished this within a test's time).
TEST(ProgressText, AHundredThousandLevelsComeBackWhole) {
  Game::UserData data;
  for (int i = 0; i < 100000; ++i) data.Levels.Add({"Level" + std::to_string(i), 1 + i % 2, i % 3 == 0, false});
  const std::string text = data.ToJson();
  const auto back = Game::UserData::FromJson(text);
  EXPECT_EQ(back.ToJson(), text);
}
