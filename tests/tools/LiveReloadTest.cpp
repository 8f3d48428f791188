// lwgame --watch on a copy of the game's content, headless: a changed sprite is drawn from the
// new file after the scene reloads, a broken scene is reported on screen while the old one
// plays on, and the saved progress is the same throughout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/LiveReload.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/core/KDDirector.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelVo.h"
#include "tests/support/TestApp.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own copy of the content, a started app showing kScene and a LiveReload on
// that app. Tests change files through Rewrite, call Poll to have the change noticed and then step
// frames before looking at the scene.
class LiveReloadTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Working on a copy keeps Rewrite away from the source tree.
    fs::copy(VantoTest::GameContentRoot(), content_.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The save data and the level table are shared objects that outlive a single app, so both are
    // set up before the app starts and put back in TearDown.
    Kordo::KDSaveData::SP().Directory(data_.Str());
    Game::LevelVoCfgMgr::SP().Clear();
    VantoTest::TestAppOptions o;
    o.contentRoot = content_.Str();
    o.runStartupHooks = true;
    t_ = std::make_unique<VantoTest::TestApp>(o);
    t_->app().Start();
    live_ = std::make_unique<LiveReload>(t_->app());
    Kordo::KDDirector::SP().LoadScene(kScene);
    t_->Step(2);
    // A fatal failure here keeps the test body from running on the wrong scene.
    ASSERT_EQ(Vanto::SceneManager::GetActiveScene().Name(), kScene);
  }
  void TearDown() override {
    // LiveReload was built on the app, so it goes first.
    live_.reset();
    t_.reset();
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
  }

  // Rewrites a content file with a later modification time than the watch has seen.
  void Rewrite(const std::string& file, const std::string& text) {
    const fs::path p = content_.Path() / file;
    // A file that does not exist yet counts as infinitely old, so whatever time it gets on writing
    // is later.
    const auto before = fs::exists(p) ? fs::last_write_time(p) : fs::file_time_type::min();
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // time is read.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    // Two writes in quick succession can get the same time on a coarse file clock. Moving the time
    // on by a second makes the change visible to a watch that compares times.
    if (fs::last_write_time(p) <= before) fs::last_write_time(p, before + std::chrono::seconds(1));
  }
  std::string Read(const std::string& file) {
    std::ifstream in(content_.Path() / file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Returns a plain pointer into the running scene, good only until the next reload, or null when
  // there is no "Stage1".
  static Vanto::Sprite* GardenSprite() {
    auto* s = Vanto::Stagebit::Find("Stage1");
    return s ? s->GetComponent<Vanto::SpriteRenderer>()->sprite().get() : nullptr;
  }
  // Reads the first level of the list, which must not be empty; a level without saved data counts
  // as 0.
  static int Progress() {
    auto level = Game::LWUserDataManager::SP().GetLevelData(Game::LevelVoCfgMgr::SP().LevelVoLists.front()->ID);
    return level ? level->Type : 0;
  }

  static constexpr const char* kScene = "Tests/ThreeStages";
  VantoTest::TempDir content_, data_;
  std::unique_ptr<VantoTest::TestApp> t_;
  std::unique_ptr<LiveReload> live_;
};

}  // namespace

TEST_F(LiveReloadTest, AChangedSpriteIsDrawnFromTheNewFileAfterTheReload) {
  const int progress = Progress();
  Vanto::Sprite* before = GardenSprite();
  ASSERT_NE(before, nullptr);
  // Copied now, because the old sprite may be gone once the scene has reloaded.
  const float width = before->TextureRect().width;
  EXPECT_FALSE(live_->Poll()) << "nothing changed yet";

  // Half as wide: the sprite read from the new file has another size.
  std::string svg = Read("Tests/ThreeStages/Garden.svg");
  const std::string from = "width=\"900\" height=\"1436\" viewBox=\"-130 -150 900 1436\"";
  // Replacing at npos would throw, so a changed Garden.svg is caught here. The search text has to
  // follow that file's header.
  ASSERT_NE(svg.find(from), std::string::npos);
  // Only the width goes from 900 to 450; the viewBox stays the same.
  svg.replace(svg.find(from), from.size(), "width=\"450\" height=\"1436\" viewBox=\"-130 -150 900 1436\"");
  Rewrite("Tests/ThreeStages/Garden.svg", svg);
  EXPECT_TRUE(live_->Poll());
  t_->Step(2);
  EXPECT_EQ(Vanto::SceneManager::GetActiveScene().Name(), kScene);
  Vanto::Sprite* after = GardenSprite();
  ASSERT_NE(after, nullptr);
  // Comparing the ratio, not 450 itself, keeps the check independent of the scale the picture is
  // drawn at.
  EXPECT_FLOAT_EQ(after->TextureRect().width * 2, width) << "the new file's picture, not the cached one";
  EXPECT_TRUE(live_->ShownReport().empty());
  EXPECT_EQ(Progress(), progress);
}

TEST_F(LiveReloadTest, ABrokenSceneIsReportedOnScreenAndTheOldOnePlaysOnUntilItIsMended) {
  const int progress = Progress();
  // This pointer is only compared later, never followed, since the reload at the end replaces the
  // object.
  Vanto::Stagebit* bell = Vanto::Stagebit::Find("Stage3/Bell");
  ASSERT_NE(bell, nullptr);
  const std::string good = Read("Scenes/Tests/ThreeStages.scene.json");
  std::string broken = good;
  // 18 is the length of the searched text with its quotes, colon and space.
  broken.replace(broken.find("\"type\": \"RotateTo\""), 18, "\"type\": \"RotateTwo\"");
  Rewrite("Scenes/Tests/ThreeStages.scene.json", broken);

  EXPECT_FALSE(live_->Poll()) << "a broken scene is not loaded";
  t_->Step(10);
  EXPECT_EQ(Vanto::Stagebit::Find("Stage3/Bell"), bell) << "the scene on screen stays as it was";
  const std::string report = live_->ShownReport();
  EXPECT_NE(report.find("Scenes/Tests/ThreeStages.scene.json"), std::string::npos) << report;
  EXPECT_NE(report.find("unknown action 'RotateTwo'"), std::string::npos) << report;

  // The same report stays while nothing changes; mending the file reloads the scene.
  EXPECT_FALSE(live_->Poll());
  EXPECT_FALSE(live_->ShownReport().empty());
  // The text equals the original again, so it is the later file time from Rewrite that marks it as
  // changed.
  Rewrite("Scenes/Tests/ThreeStages.scene.json", good);
  EXPECT_TRUE(live_->Poll());
  t_->Step(2);
  EXPECT_TRUE(live_->ShownReport().empty());
  EXPECT_NE(Vanto::Stagebit::Find("Stage3/Bell"), nullptr);
  EXPECT_NE(Vanto::Stagebit::Find("Stage3/Bell"), bell) << "built anew";
  EXPECT_EQ(Progress(), progress);
}

TEST_F(LiveReloadTest, ABrokenTableKeepsTheRecordsTheGameHas) {
  const auto levels = Game::LevelVoCfgMgr::SP().ItemTable().size();
  ASSERT_GT(levels, 0u);
  // A row without its ID is valid JSON but not a valid record.
  Rewrite("Configs/LevelCfg.json", R"([{"Path": "NoId"}])");
  EXPECT_FALSE(live_->Poll());
  EXPECT_NE(live_->ShownReport().find("missing required key 'ID'"), std::string::npos) << live_->ShownReport();
  // The count from before the edit must still hold, so the failed read may not have emptied the
  // table.
  EXPECT_EQ(Game::LevelVoCfgMgr::SP().ItemTable().size(), levels);
}
