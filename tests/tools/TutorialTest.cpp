// docs/making-a-level.md builds a level from nothing: its file blocks, taken from the document
// exactly as written, are added to a copy of the game's content, and the level is played by the
// document's solution script, from its record in the level table to the recorded win.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/ContentCheck.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "framework/core/KDEventManager.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelVo.h"
#include "game/play/SolutionPlayer.h"
#include "game/play/SolutionScript.h"
#include "tests/support/TestApp.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct FileBlock {
  std::string path;
  std::string how;  // "": a new file; "+": an entry added to its list; "KEY=VALUE": keys merged into that record
  std::string text;
};

// The blocks of the document whose fence names a file: "```json Configs/LevelCfg.json +".
std::vector<FileBlock> BlocksOf(const std::string& doc) {
  std::vector<FileBlock> out;
  std::istringstream in(doc);
  std::string line;
  bool inFence = false, named = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      inFence = !inFence;
      named = false;
      if (!inFence) continue;
      std::istringstream info(line.substr(3));
      std::string lang, path, how;
      info >> lang >> path >> how;
      if (!path.empty()) {
        out.push_back({path, how, ""});
        named = true;
      }
      continue;
    }
    if (inFence && named) out.back().text += line + "\n";
  }
  return out;
}

// Adds the tutorial's files to a content folder as the document says.
void Apply(const std::vector<FileBlock>& blocks, const fs::path& root) {
  for (const auto& b : blocks) {
    const fs::path file = root / b.path;
    if (b.how.empty()) {
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << b.text;
      continue;
    }
    Vanto::Json doc = Vanto::Json::parse(ReadFile(file));
    Vanto::Json& list = doc.is_array() ? doc : doc["sprites"];  // a table, or an atlas
    if (b.how == "+") {
      list.push_back(Vanto::Json::parse(b.text));
    } else {
      const auto eq = b.how.find('=');
      ASSERT_NE(eq, std::string::npos) << b.how;
      auto record = std::find_if(list.begin(), list.end(), [&](const Vanto::Json& r) {
        return r.is_object() && r.value(b.how.substr(0, eq), Vanto::Json()) == b.how.substr(eq + 1);
      });
      ASSERT_NE(record, list.end()) << b.path << ": no record " << b.how;
      record->merge_patch(Vanto::Json::parse(b.text));
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << doc.dump(1);
  }
}

class Tutorial : public ::testing::Test {
protected:
  static std::vector<std::string> ContentErrors() {
    Vanto::ContentCheckOptions check;
    check.asWarnings.insert("level-scene-missing");  // the chain's levels still being made
    std::vector<std::string> out;
    for (auto& p : Vanto::CheckContent(nullptr, nullptr, check))
      if (p.level == Vanto::ProblemLevel::Error) out.push_back(p.file + ": " + p.place + ": " + p.message);
    return out;
  }

  void SetUp() override {
    {
      // What the game's content has by itself: the tutorial is judged by what it adds.
      VantoTest::TestAppOptions o;
      o.useGameContent = true;
      VantoTest::TestApp game(o);
      before_ = ContentErrors();
    }
    blocks_ = BlocksOf(ReadFile(fs::path(VantoTest::GameContentRoot()).parent_path() / "docs" / "making-a-level.md"));
    fs::copy(VantoTest::GameContentRoot(), content_.Path(), fs::copy_options::recursive);
    Apply(blocks_, content_.Path());
    Kordo::KDSaveData::SP().Directory(data_.Str());
    Game::LevelVoCfgMgr::SP().Clear();
    VantoTest::TestAppOptions o;
    o.contentRoot = content_.Str();
    o.runStartupHooks = true;
    o.screenWidth = 540;
    o.screenHeight = 960;
    t_ = std::make_unique<VantoTest::TestApp>(o);
    t_->platform().MutableDevice().touchSupported = true;
    input_ = std::make_unique<Game::NullPlatformInput>(t_->platform(), [this](int n) { t_->Step(n); });
    player_ = std::make_unique<Game::SolutionPlayer>(*input_);
    t_->app().Start();
    t_->Step(2);
    for (const char* tag : {Game::LWEvent::LevelWin, Game::LWEvent::GameOver})
      Kordo::KDEventManager::SP().AddEvent(tag, Kordo::KDEventHandler::From<&Tutorial::OnEnd>(this), this);
  }
  void TearDown() override {
    Kordo::KDEventManager::SP().RemoveAllEvent(this);
    player_.reset();
    t_.reset();
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
  }

public:
  void OnEnd(const std::string& tag, const Kordo::KDEventArgs&) { ends.push_back(tag); }
  std::vector<std::string> ends;

protected:
  VantoTest::TempDir content_, data_;
  std::vector<FileBlock> blocks_;
  std::vector<std::string> before_;
  std::unique_ptr<VantoTest::TestApp> t_;
  std::unique_ptr<Game::NullPlatformInput> input_;
  std::unique_ptr<Game::SolutionPlayer> player_;
};

}  // namespace

TEST_F(Tutorial, TheLevelOfTheTutorialIsPlayedToTheWin) {
  ASSERT_GE(blocks_.size(), 13u) << "pictures, atlas entry, table records, the scene and its solution";
  ASSERT_TRUE(std::any_of(blocks_.begin(), blocks_.end(), [](auto& b) { return b.path == "Scenes/Tutorial/Shed.scene.json"; }));
  // The tutorial's files add no error to the checker's report.
  for (auto& e : ContentErrors())
    if (std::find(before_.begin(), before_.end(), e) == before_.end()) ADD_FAILURE() << e;

  // The chain before it won, as a player would have, opens it; it starts as the stage select
  // starts a level.
  for (const auto& level : Game::LevelVoCfgMgr::SP().LevelVoLists) {
    if (level->ID == "Shed") break;
    Game::LWUserDataManager::SP().ChangeLevelDataType(level->ID);
  }
  auto open = Game::LWUserDataManager::SP().GetLevelData("Shed");
  ASSERT_TRUE(open && open->Type == 1) << "the last level's win opens the tutorial's level";
  Game::LevelManager::SP().CreateLevel("Shed");
  ASSERT_TRUE(player_->WaitForScene("Tutorial/Shed"));
  player_->CloseGuide();
  Vanto::Debug::ClearCaptured();
  Game::SolutionScript script;
  try {
    script = Game::SolutionScript::Load((content_.Path() / "Solutions" / "Shed.txt").string());
  } catch (const Game::SolutionError& e) {
    FAIL() << e.what();
  }
  ASSERT_EQ(player_->Play(script), "");
  EXPECT_EQ(ends, (std::vector<std::string>{Game::LWEvent::LevelWin, Game::LWEvent::GameOver}));
  for (const auto& e : Vanto::Debug::Captured()) EXPECT_NE(e.level, Vanto::LogLevel::Error) << "logged while playing: " << e.message;

  t_->Step(10);
  Game::LWUserDataManager::SP().Init();  // read back from the encrypted file
  auto saved = Game::LWUserDataManager::SP().GetLevelData("Shed");
  ASSERT_TRUE(saved) << "the win is saved";
  EXPECT_EQ(saved->Type, 2) << "won";
}
