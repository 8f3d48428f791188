// docs/making-a-level.md builds a level from nothing: its file blocks, taken from the document
// exactly as written, are added to a copy of the game's content, and the level is played with
// touches as a player would, from the level table to the recorded win.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/ContentCheck.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/KDEventManager.h"
#include "framework/data/KDSaveData.h"
#include "framework/ui/KDButtonScale.h"
#include "framework/ui/KDUIMananger.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWHelpUtils.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelScene.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"
#include "game/panels/GameUICtrl.h"
#include "tests/game/bag/BagSupport.h"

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
  bool append = false;  // an entry added to the file's list
  std::string text;
};

// The blocks of the document whose fence names a file: "```json Configs/LevelCfg.json +".
std::vector<FileBlock> BlocksOf(const std::string& doc) {
  std::vector<FileBlock> out;
  std::istringstream in(doc);
  std::string line;
  FileBlock* open = nullptr;
  bool inFence = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      if (inFence) {
        inFence = false;
        open = nullptr;
        continue;
      }
      inFence = true;
      std::istringstream info(line.substr(3));
      std::string lang, path, plus;
      info >> lang >> path >> plus;
      if (!path.empty()) {
        out.push_back({path, plus == "+", ""});
        open = &out.back();
      }
      continue;
    }
    if (open) open->text += line + "\n";
  }
  return out;
}

// Adds the tutorial's files to a content folder as the document says.
void Apply(const std::vector<FileBlock>& blocks, const fs::path& root) {
  for (const auto& b : blocks) {
    const fs::path file = root / b.path;
    if (!b.append) {
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << b.text;
      continue;
    }
    Vanto::Json doc = Vanto::Json::parse(ReadFile(file));
    Vanto::Json& list = doc.is_array() ? doc : doc["sprites"];  // a table, or an atlas
    list.push_back(Vanto::Json::parse(b.text));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << doc.dump(1);
  }
}

class Tutorial : public BagTest::BagLevel {
protected:
  const char* SceneName() const override { return "Tutorial/Shed"; }
  bool StandInHud() const override { return false; }

  void SetUp() override {
    blocks_ = BlocksOf(ReadFile(fs::path(VantoTest::GameContentRoot()).parent_path() / "docs" / "making-a-level.md"));
    fs::copy(VantoTest::GameContentRoot(), content_.Path(), fs::copy_options::recursive);
    Apply(blocks_, content_.Path());
    Kordo::KDSaveData::SP().Directory(data_.Str());
    Game::LevelVoCfgMgr::SP().Clear();
    VantoTest::TestAppOptions o;
    o.contentRoot = content_.Str();
    o.runStartupHooks = true;
    t_ = std::make_unique<VantoTest::TestApp>(o);
    P().MutableDevice().touchSupported = true;
    t_->app().Start();
    Step(2);
  }

  void TapButton(Kordo::KDButtonScale* button) {
    ASSERT_NE(button, nullptr);
    Tap(CentreOf(button->GetStagebit()->GetComponent<Vanto::RectTransform>()));
  }

  VantoTest::TempDir content_;
  std::vector<FileBlock> blocks_;
};

}  // namespace

TEST_F(Tutorial, TheLevelOfTheTutorialIsPlayedToTheWin) {
  ASSERT_GE(blocks_.size(), 9u) << "pictures, atlas entry, three table records and the scene";
  ASSERT_TRUE(std::any_of(blocks_.begin(), blocks_.end(), [](auto& b) { return b.path == "Scenes/Tutorial/Shed.scene.json"; }));
  // The checker passes on the content with the tutorial's files in it.
  for (auto& p : Vanto::CheckContent()) ADD_FAILURE() << p.file << ": " << p.message;

  // Opened as the stage select opens a level: through its record and the title card.
  Game::LevelManager::SP().CreateLevel("Shed");
  for (int i = 0; i < 600 && Vanto::SceneManager::GetActiveScene().Name() != SceneName(); ++i) Step();
  ASSERT_EQ(Vanto::SceneManager::GetActiveScene().Name(), SceneName());
  Step(5);
  if (Vanto::Stagebit* guide = Vanto::Stagebit::Find("GuidePanel"); guide && guide->ActiveInHierarchy()) {
    Step(30);
    Vanto::Transform* ok = guide->GetTransform()->Find("Safe/Box/OkBtn");
    ASSERT_NE(ok, nullptr);
    Tap(CentreOf(ok->GetStagebit()->GetComponent<Vanto::RectTransform>()));
    Step(3);
  }

  // Stage 1: the lantern goes into the bag.
  EXPECT_EQ(Collect("Lantern"), 101);
  Step(2);
  EXPECT_EQ(VisibleSlots(), std::vector<int>{101});
  EXPECT_EQ(StateOf("Hook"), "Dark");

  // The HUD's arrow leads to the shed.
  auto* hud = dynamic_cast<Game::GameUICtrl*>(Kordo::KDUIMananger::SP().GetUICtrl(Game::LWUIConfig::GameUI));
  ASSERT_TRUE(hud && hud->View());
  Step(30);
  TapButton(hud->View()->NextStageBtn.Get());
  Step(30);
  ASSERT_EQ(Vanto::Stagebit::Find("Level")->GetComponent<Game::LevelScene>()->CurStage(), 2);

  // Stage 2: the lantern on the hook lights the shed and wins.
  DragTo(101, ScreenOf("Hook"));
  EXPECT_TRUE(VisibleSlots().empty()) << "the lantern is used";
  EXPECT_EQ(StateOf("Hook"), "Lit");
  EXPECT_TRUE(Vanto::Stagebit::Find("Hook/Glow")->ActiveSelf());
  Step(90);
  Game::LWUserDataManager::SP().Init();  // read back from the encrypted file
  auto saved = Game::LWUserDataManager::SP().GetLevelData("Shed");
  ASSERT_TRUE(saved) << "the win is saved";
  EXPECT_EQ(saved->Type, 2) << "won";
  auto next = Game::LWUserDataManager::SP().GetLevelData("Level1");
  EXPECT_TRUE(next && next->Type == 1) << "the chain goes on after it";
}
