// The stage selects in the game's flow: the number grid, and a whole game from a fresh data
// directory — title, card book, the first level, its win and award, back to the book with the
// next level open and the achievement card, the achievements scene and the saved file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/Stagebit.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/data/KDEncrypt.h"
#include "framework/ui/KDButtonScale.h"
#include "framework/ui/KDPageView.h"
#include "game/launch/LWAtlasManager.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LevelManager.h"
#include "game/stages/AchievementCard.h"
#include "game/stages/AchievementItem.h"
#include "game/stages/AchievementScene.h"
#include "game/stages/CardPage.h"
#include "game/stages/CardStageItem.h"
#include "game/stages/NumStageItem.h"
#include "tests/game/ads/RecordingAdapter.h"
#include "tests/game/stages/StagesFixture.h"

namespace {

// Finds stage items through the object named "StageScene" in the open scene and looks them up
// afresh on each call, so a test can name the same item again after a scene load without holding a
// stale pointer. Places count from 1 in play order.
class StageFlow : public StagesTest::Book {
protected:
  // Reads child n - 1 of the scene's box, so Tile(10) is child 9. Nothing here tests for null, so
  // the number grid must be open and n must lie within its children.
  Game::NumStageItem* Tile(int n) {
    Vanto::Transform* box = Vanto::Stagebit::Find("StageScene")->GetComponent<Game::StageScene>()->m_Box.Get();
    return box->GetChild(n - 1)->GetStagebit()->GetComponent<Game::NumStageItem>();
  }
  // Looks on the book's first page only, so n counts from 1 up to the number of items on that
  // page.
  Game::CardStageItem* Card(int n) {
    auto* book = Vanto::Stagebit::Find("StageScene")->GetComponent<Game::CardStageScene>();
    auto* page = book->m_KDPageView->Content()->GetChild(0)->GetStagebit()->GetComponent<Game::CardPage>();
    return dynamic_cast<Game::CardStageItem*>(page->StageItems[std::size_t(n - 1)].Get());
  }
  // Stops on the first frame in which the scene is active, and fails after the given number of
  // frames so that a scene that never opens can't hang the run. The ASSERT leaves this helper
  // only; the calling test goes on.
  void StepUntil(const char* scene, int frames = 600) {
    for (int i = 0; i < frames && Active() != scene; ++i) t.Step(1);
    ASSERT_EQ(Active(), scene);
  }
};

TEST_F(StageFlow, TheNumberGridNumbersLevelsInPlayOrderAndStartsOnTheSecondTap) {
  Start({12, 2, {}, {}});
  Open("StageGridScene");
  auto* box = Vanto::Stagebit::Find("StageScene")->GetComponent<Game::StageScene>()->m_Box.Get();
  ASSERT_EQ(box->ChildCount(), 12);
  // The label shows the place in play order, while the level behind it has its own id, which IdAt
  // works out from the table.
  EXPECT_EQ(Tile(10)->m_NumTxt->GetText(), "10");
  EXPECT_EQ(Tile(10)->LevelID(), StagesTest::IdAt(12, 10));
  EXPECT_EQ(Tile(1)->LockType(), 1);
  EXPECT_EQ(Tile(2)->m_NumTxt->GetColor(), Tile(2)->m_DisableColor) << "locked";

  Tap(Tile(2));  // locked: ignored
  EXPECT_EQ(Tile(2)->SelectType(), 0);
  // The first tap on an open level only selects it: the tile changes its look and the grid stays
  // the active scene. The second tap starts the level.
  Tap(Tile(1));
  EXPECT_EQ(Tile(1)->SelectType(), 1);
  EXPECT_TRUE(Tile(1)->m_SelectedImg->Enabled());
  EXPECT_EQ(Tile(1)->m_NumTxt->GetColor(), Tile(1)->m_SelectedColor);
  EXPECT_EQ(Active(), "StageGridScene");
  Tap(Tile(1));
  // Tap has already run two frames; one more lets the level's scene become the active one.
  t.Step(1);
  EXPECT_EQ(Active(), "LevelName");
  EXPECT_EQ(Game::LevelManager::SP().CurLevelVo()->ID, StagesTest::IdAt(12, 1));
}

TEST_F(StageFlow, TheStageSelectsAndTheAchievementsHideTheBanner) {
  Start({12, 2, {}, {}});
  for (const char* scene : {"StageScene", "StageGridScene", "AchievementScene"}) {
    SCOPED_TRACE(scene);
    // A fresh recorder for each scene, so the exact comparison below sees the calls of that scene
    // alone. It is shared, so its calls can still be read after Reset.
    auto ads = std::make_shared<GameTest::RecordingAdapter>();
    Game::LWADSManager::Init(ads);
    Open(scene);
    Game::LWADSManager::Reset();
    EXPECT_EQ(ads->calls, std::vector<std::string>{"HideBanner banner"});
  }
}

TEST_F(StageFlow, AWholeGameFromAFreshDataDirectory) {
  // The last value sets gameBook, so Start leaves the game's own level table and card book in
  // place and the two zeros shape no content.
  Start({0, 0, {}, {}, true});
  // Bare rooms stand in for the levels, also where the game has them: the flow is under test, not
  // the levels' own panels and puzzles.
  for (const char* level : {"Level1", "Level2", "Level3"})
    t.content().Write(std::string("Scenes/") + level + ".scene.json", StagesTest::kRoom);
  Open("Welcome");
  Tap(Vanto::Stagebit::Find("Start Button")->GetComponent<Kordo::KDButtonScale>());
  StepUntil("StageScene");
  EXPECT_TRUE(Card(1)->m_BookOpen->ActiveSelf());
  EXPECT_TRUE(Card(2)->m_BookClose->ActiveSelf());

  // Tapped twice, as on the number grid, where the first tap only selects.
  Tap(Card(1)->Button());
  Tap(Card(1)->Button());
  StepUntil("Level1");

  // The level's end as its machines send it: the award, then the win.
  auto& bus = Kordo::KDEventManager::SP();
  // The argument 1 is the achievement's id, the same number the saved file must hold at the end of
  // the test.
  bus.ExecuteEvent(Game::LWEvent::Achievement, Kordo::KDEventArgs{1});
  bus.ExecuteEvent(Game::LWEvent::LevelWin);
  bus.ExecuteEvent(Game::LWEvent::GameOver);
  t.Step(2);
  Game::LevelManager::SP().BackLevelScene();  // the win panel's way back
  StepUntil("StageScene");
  EXPECT_TRUE(Card(1)->m_Pass->ActiveSelf());
  EXPECT_TRUE(Card(2)->m_BookOpen->ActiveSelf()) << "the second level is open";
  EXPECT_FALSE(Card(2)->m_BookClose->ActiveSelf());

  // Gives the card time to finish its slide, since the check below wants it at its resting place
  // to within 0.01.
  t.Step(60);
  auto* card = Vanto::Stagebit::Find("AchievementCard")->GetComponent<Game::AchievementCard>();
  EXPECT_NEAR(card->GetStagebit()->GetTransform()->LocalPosition().x, Game::AchievementCard::SlideToX, 0.01);
  EXPECT_EQ(card->m_Img->OverrideSprite(), Game::LWAtlasManager::SP().GetSprite("ach_first_step"));

  Tap(card->m_Img.Get());
  StepUntil("AchievementScene");
  auto* list = Vanto::Stagebit::Find("AchievementScene")->GetComponent<Game::AchievementScene>();
  ASSERT_FALSE(list->m_Items.empty());
  EXPECT_EQ(list->m_Items[0]->m_Img->OverrideSprite(), Game::LWAtlasManager::SP().GetSprite("ach_first_step"));
  // Only one achievement was awarded, so the second entry must not have been given a sprite of its
  // own.
  EXPECT_EQ(list->m_Items[1]->m_Img->OverrideSprite(), nullptr);

  // Reads the file itself rather than asking the running game, which shows that the award reached
  // the disk. The whole array is compared, so an award stored twice, as [1, 1], would fail.
  std::ifstream in(t.data().Path() / "UserData.kordo", std::ios::binary);
  const Kordo::KDBytes bytes{std::istreambuf_iterator<char>(in), {}};
  const Vanto::Json saved = Vanto::Json::parse(Kordo::KDEncrypt::DecryptToString(bytes, "com.kordo.lwgame"));
  EXPECT_EQ(saved["Achievements"], Vanto::Json::array({1}));
}

}  // namespace
