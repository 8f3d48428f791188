// The game's own content in a temporary root, with a level table of our choosing and the card
// book rebuilt to hold one page of six cards per six levels; the game's launch started on it,
// and taps through the director's input module.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/KDDirector.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelVo.h"
#include "game/stages/AchievementMgr.h"
#include "game/stages/AchievementVo.h"
#include "game/stages/CardStageScene.h"
#include "game/stages/StageScene.h"
#include "tests/game/stages/CardBookContent.h"
#include "tests/support/TestApp.h"

namespace StagesTest {

namespace fs = std::filesystem;

struct BookOptions {
  int levels = 12;
  int pages = 2;
  std::string table;         // a level table of its own instead of Levels(levels)
  std::string achievements;  // an achievement table of its own instead of the game's
  bool gameBook = false;     // the game's own level table and card book
  bool standing = false;     // pages whose cards stand in the scene, not built on demand
  int lastCards = 6;         // cards in the book on the last page
};

class Book : public ::testing::Test {
protected:
  Book() : t(Options()) {}
  static VantoTest::TestAppOptions Options() {
    VantoTest::TestAppOptions o;
    o.runStartupHooks = true;
    return o;
  }

  // Copies the game's content and starts the launch; the title is not opened.
  void Start(BookOptions book = {}) {
    levels = book.levels;
    const fs::path root = t.content().Path();
    fs::copy(VantoTest::GameContentRoot(), root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (!book.gameBook) {
      t.content().Write("Configs/LevelCfg.json", book.table.empty() ? Levels(book.levels) : book.table);
      t.content().Write("Scenes/StageScene.scene.json", CardBook(root / "Scenes/StageScene.scene.json", book.pages, book.standing, book.lastCards));
    }
    t.content().Write("Scenes/Room.scene.json", kRoom);
    if (!book.achievements.empty()) t.content().Write("Configs/AchievementCfg.json", book.achievements);
    t.platform().MutableDevice().touchSupported = true;
    Kordo::KDSaveData::SP().Directory(t.data().Str());
    Game::LevelVoCfgMgr::SP().Clear();
    Game::AchievementVoCfgMgr::SP().Clear();
    Game::AchievementMgr::SP().ResetAchievementVo();
    Game::StageScene::ClearLists();
    Game::CardStageScene::m_CurPage = 0;
    t.app().Start();
    Vanto::Debug::ClearCaptured();
  }
  void TearDown() override {
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
    Game::AchievementVoCfgMgr::SP().Clear();
    Game::AchievementMgr::SP().ResetAchievementVo();
    Game::StageScene::ClearLists();
    Game::CardStageScene::m_CurPage = 0;
  }

  void Open(const char* scene) {
    Kordo::KDDirector::SP().LoadScene(scene);
    t.Step(2);
    ASSERT_EQ(Active(), scene);
  }
  static std::string Active() { return Vanto::SceneManager::GetActiveScene().Name(); }

  // A component's rectangle on the screen in pixels (lower-left x, y, upper-right x, y).
  static Vanto::Vector4 OnScreen(const Vanto::Component* c) {
    auto* rt = dynamic_cast<Vanto::RectTransform*>(c->GetStagebit()->GetTransform());
    Vanto::Vector3 corners[4];
    rt->GetWorldCorners(corners);
    const Vanto::Camera* camera = Kordo::KDDirector::SP().MainCamera();
    const Vanto::Vector2 lo = camera->WorldToScreenPoint(corners[0]).XY(), hi = camera->WorldToScreenPoint(corners[2]).XY();
    return {lo.x, lo.y, hi.x, hi.y};
  }
  // A touch on the middle of the object, held for a frame.
  void Tap(const Vanto::Component* c) {
    const Vanto::Vector4 r = OnScreen(c);
    t.platform().TouchDown(0, {(r.x + r.z) / 2, (r.y + r.w) / 2});
    t.Step(1);
    t.platform().TouchUp(0);
    t.Step(1);
  }
  // Records a win of the level at that place in play order, as a level's end does.
  void Win(int play) { Game::LWUserDataManager::SP().ChangeLevelDataType(IdAt(levels, play)); }

  // Warnings logged since the last clear that contain `part`.
  static int Warnings(const std::string& part) {
    int n = 0;
    for (const auto& e : Vanto::Debug::Captured())
      if (e.level == Vanto::LogLevel::Warning && e.message.find(part) != std::string::npos) ++n;
    return n;
  }

  VantoTest::TestApp t;
  int levels = 0;
};

}  // namespace StagesTest
