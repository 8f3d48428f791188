// What lwgame says when it is started wrongly, tried as a new user would: a content folder that
// is not there, a language the game has no texts in, a first scene that does not exist or does
// not load. Each is named, and a run that cannot show its scene fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/Fields.h"
#include "framework/data/KDEncrypt.h"
#include "tests/support/DirectorContent.h"
#include "tests/support/LwgameRun.h"

namespace {

struct LwgameRun {
  int code = -1;
  std::string log;
};

LwgameRun Lwgame(const VantoTest::TempDir& dir, const std::string& args) {
  const std::string log = dir.Str() + "/run.log";
  const std::string cmd = "app/lwgame --headless --frames 3 --data-dir '" + dir.Str() + "/data' " + args + " > '" + log + "' 2>&1";
  LwgameRun r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(log);
  r.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

}  // namespace

TEST(LwgameStart, WrongStartsAreNamedAndARunWithoutItsSceneFails) {
  if (!VantoTest::LwgameBuilt()) GTEST_SKIP() << "lwgame is not built";
  VantoTest::TempDir broken;
  VantoTest::WriteDirectorContent(broken, "game", "DemoLaunch");
  broken.Write("Scenes/Broken.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchComponent"}]}]})");
  const std::string game = "--content '" + VantoTest::GameContentRoot() + "' ";
  struct Case {
    const char* what;
    std::string args;
    int code;
    const char* says;
  } cases[] = {
      {"a content folder that is not there", "--content '" + broken.Str() + "/nope' --scene Welcome", 2,
       "does not exist or cannot be read"},
      {"a language without texts", game + "--scene Welcome --lang xx", 0, "no texts in the language \"xx\"; it shows English"},
      {"a first scene that does not exist", game + "--scene Nope", 1, "the content has no scene \"Nope\""},
      {"a first scene that does not load", "--content '" + broken.Str() + "' --scene Broken", 1,
       "no scene is open: the scene \"Broken\" did not load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantoTest::TempDir dir;
    const LwgameRun r = Lwgame(dir, c.args);
    EXPECT_EQ(r.code, c.code) << r.log;
    EXPECT_NE(r.log.find(c.says), std::string::npos) << r.log;
  }
}

TEST(LwgameStart, ASecondGameOnTheSameProgressSaysSoAndWritesNothing) {
  if (!VantoTest::LwgameBuilt()) GTEST_SKIP() << "lwgame is not built";
  VantoTest::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "data");
  // A running game holds this lock for as long as it runs.
  const int fd = ::open((dir.Path() / "data/.lwgame.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const std::string game = "--content '" + VantoTest::GameContentRoot() + "' --scene Welcome";
  const LwgameRun second = Lwgame(dir, game);
  EXPECT_EQ(second.code, 3) << second.log;
  EXPECT_NE(second.log.find("The game is already running"), std::string::npos) << second.log;
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "data/UserData.kordo")) << "the second game wrote nothing";
  ::close(fd);
  const LwgameRun alone = Lwgame(dir, game);
  EXPECT_EQ(alone.code, 0) << alone.log;
}

TEST(LwgameStart, PlayRunsASolutionAndFailsWhenItDoesNotWin) {
  if (!VantoTest::LwgameBuilt()) GTEST_SKIP() << "lwgame is not built";
  VantoTest::TempDir dir;
  const std::string game = "--content '" + VantoTest::GameContentRoot() + "' --scene Level0 --play ";
  dir.Write("wrong.txt", "tap Key\nconfirm\nuse 1 Room+2,3\nexpect win\n");
  dir.Write("typo.txt", "tap Key\nconfrim\nexpect win\n");
  struct Case {
    const char* what;
    std::string script;
    int code;
    const char* says;
  } cases[] = {
      {"the shipped solution", "'" + VantoTest::GameContentRoot() + "/Solutions/Level0.txt'", 0, "won the level"},
      {"a key dropped on the wall", "'" + dir.Str() + "/wrong.txt'", 1, "wrong.txt:4: expect win: no win panel within 10 s"},
      {"a misspelt command", "'" + dir.Str() + "/typo.txt'", 1, "typo.txt:2: unknown command \"confrim\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantoTest::TempDir run;
    const LwgameRun r = Lwgame(run, game + c.script);
    EXPECT_EQ(r.code, c.code) << r.log;
    EXPECT_NE(r.log.find(c.says), std::string::npos) << r.log;
  }
}

// Scripts played one after the other, the last one again and again (a soak of the whole game),
// with the resident memory told after each; a mistake in any script is told before the first
// plays, and --repeat without a script is refused.
TEST(LwgameStart, PlaysScriptsInTurnRepeatsTheLastAndTellsTheMemory) {
  if (!VantoTest::LwgameBuilt()) GTEST_SKIP() << "lwgame is not built";
  VantoTest::TempDir dir;
  dir.Write("first.txt", "expect scene Level0\n");
  dir.Write("again.txt", "wait 0.1\nexpect active Door\n");
  dir.Write("typo.txt", "wait 0.1\nwiat 1\n");
  const std::string game = "--content '" + VantoTest::GameContentRoot() + "' --scene Level0 --memory ";
  const std::string first = "--play '" + dir.Str() + "/first.txt' ", again = "--play '" + dir.Str() + "/again.txt' ";

  VantoTest::TempDir run;
  LwgameRun r = Lwgame(run, game + first + again + "--repeat 3");
  ASSERT_EQ(r.code, 0) << r.log;
  for (const char* says : {"memory after play 1 of 4 (", "first.txt): rss ", "memory after play 4 of 4 (", "again.txt): rss ",
                           "memory at the end (scene \"Level0\"): rss "})
    EXPECT_NE(r.log.find(says), std::string::npos) << says << "\n" << r.log;
  EXPECT_EQ(r.log.find("memory after play 5"), std::string::npos) << r.log;
  // The figures are the kernel's: a running game holds some megabytes, and its peak is no less.
  const auto at = r.log.find("memory at the end");
  long rss = 0, peak = 0;
  ASSERT_EQ(std::sscanf(r.log.c_str() + r.log.find("rss ", at), "rss %ld KiB, peak %ld KiB", &rss, &peak), 2) << r.log;
  EXPECT_GT(rss, 4 * 1024);
  EXPECT_GE(peak, rss);

  VantoTest::TempDir broken;
  r = Lwgame(broken, game + first + "--play '" + dir.Str() + "/typo.txt'");
  EXPECT_EQ(r.code, 1) << r.log;
  EXPECT_NE(r.log.find("typo.txt:2: unknown command \"wiat\""), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("memory after play"), std::string::npos) << "nothing played:\n" << r.log;

  VantoTest::TempDir alone;
  r = Lwgame(alone, game + "--repeat 2");
  EXPECT_EQ(r.code, 2) << r.log;
  EXPECT_NE(r.log.find("--repeat repeats a --play script"), std::string::npos) << r.log;
}

// A solution played and recorded, then replayed from a fresh data directory: the same picture
// and the same save, bit for bit; a recording edited so the key never reaches the door is told
// at the frame where the run went another way.
TEST(LwgameStart, AReplayIsTheRecordedRunAgain) {
  if (!VantoTest::LwgameBuilt()) GTEST_SKIP() << "lwgame is not built";
  VantoTest::TempDir first, second, third;
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string game = "--content '" + VantoTest::GameContentRoot() + "' ";
  const std::string rec = first.Str() + "/run.rec";
  LwgameRun r = Lwgame(first, game + "--play '" + VantoTest::GameContentRoot() + "/Solutions/Level0.txt' --record '" + rec +
                                  "' --screenshot '" + first.Str() + "/end.png'");
  ASSERT_EQ(r.code, 0) << r.log;
  r = Lwgame(second, game + "--replay '" + rec + "' --screenshot '" + second.Str() + "/end.png'");
  ASSERT_EQ(r.code, 0) << r.log;
  EXPECT_NE(r.log.find("replayed"), std::string::npos) << r.log;
  EXPECT_EQ(read(first.Path() / "end.png"), read(second.Path() / "end.png"));
  EXPECT_EQ(read(first.Path() / "data/UserData.kordo"), read(second.Path() / "data/UserData.kordo"));

  // Every touch after the first minute taken out.
  std::istringstream in(read(rec));
  std::string edited;
  for (std::string line; std::getline(in, line);) {
    const bool late = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && std::stol(line) > 60;
    if (late && line.find("| t ") != std::string::npos) line = line.substr(0, line.find(' '));
    edited += line + "\n";
  }
  third.Write("edited.rec", edited);
  r = Lwgame(third, game + "--replay '" + third.Str() + "/edited.rec'");
  EXPECT_EQ(r.code, 1) << r.log;
  EXPECT_NE(r.log.find("went another way than its recording at frame 120"), std::string::npos) << r.log;
}

// The whole game as one recording (tests/recordings/whole-game.rec, made by
// scripts/record-whole-game.sh from content/Solutions/WholeGame.txt): from a fresh data
// directory the introduction, every level from the card book, the end of the chain, an
// achievement card and the achievements scene; then a restart lands on the title with all the
// progress kept.
TEST(LwgameStart, TheWholeGameRecordingReplaysAndARestartKeepsTheProgress) {
  if (!VantoTest::LwgameBuilt()) GTEST_SKIP() << "lwgame is not built";
  VantoTest::TempDir dir;
  const std::string game = "--content '" + VantoTest::GameContentRoot() + "' ";
  const std::string rec = VantoTest::GoldenRoot() + "/../recordings/whole-game.rec";
  LwgameRun r = Lwgame(dir, game + "--replay '" + rec + "'");
  ASSERT_EQ(r.code, 0) << r.log << "\n(after a wanted change: scripts/record-whole-game.sh)";
  EXPECT_NE(r.log.find("scene \"AchievementScene\""), std::string::npos) << r.log;

  std::ifstream in(dir.Path() / "data/UserData.kordo", std::ios::binary);
  const Kordo::KDBytes bytes{std::istreambuf_iterator<char>(in), {}};
  const Vanto::Json saved = Vanto::Json::parse(Kordo::KDEncrypt::DecryptToString(bytes, "com.kordo.lwgame"));
  std::ifstream levels(VantoTest::GameContentRoot() + "/Configs/LevelCfg.json");
  std::set<std::string> won;
  for (const auto& [id, level] : saved["Levels"].items())
    if (level["Type"] == 2) won.insert(id);
  for (const auto& row : Vanto::Json::parse(levels)) EXPECT_TRUE(won.count(row["ID"].get<std::string>())) << row["ID"];
  std::ifstream achievements(VantoTest::GameContentRoot() + "/Configs/AchievementCfg.json");
  EXPECT_EQ(saved["Achievements"].size(), Vanto::Json::parse(achievements).size()) << saved["Achievements"];

  r = Lwgame(dir, game + "--frames 120");
  EXPECT_EQ(r.code, 0) << r.log;
  EXPECT_NE(r.log.find("scene \"Welcome\""), std::string::npos) << "a later start opens the title: " << r.log;
}
