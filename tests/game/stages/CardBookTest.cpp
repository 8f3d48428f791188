// The card book: cards filled in play order across pages, the looks of locked, open, passed and
// selected cards, selection and start through taps, the remembered page, the outline material
// and the page dots once their pager is gone.
#include <gtest/gtest.h>

#include "engine/core/Stagebit.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ui/KDButtonScale.h"
#include "framework/ui/KDPageIndicator.h"
#include "framework/ui/KDPageView.h"
#include "game/launch/LWAtlasManager.h"
#include "game/launch/LevelManager.h"
#include "game/stages/CardPage.h"
#include "game/stages/CardStageItem.h"
#include "game/stages/CardStageOutLine.h"
#include "tests/game/stages/StagesFixture.h"

using Game::CardStageItem;

namespace {

class CardBook : public StagesTest::Book {
protected:
  Game::CardStageScene* Screen() {
    Vanto::Stagebit* root = Vanto::Stagebit::Find("StageScene");
    return root ? root->GetComponent<Game::CardStageScene>() : nullptr;
  }
  Kordo::KDPageView* Pager() { return Screen()->m_KDPageView.Get(); }
  // The card at that place in reading order (from 1).
  CardStageItem* Card(int n) {
    Vanto::RectTransform* content = Pager()->Content();
    int seen = 0;
    for (int p = 0; p < content->ChildCount(); ++p)
      for (auto& item : content->GetChild(p)->GetStagebit()->GetComponent<Game::CardPage>()->StageItems)
        if (++seen == n) return dynamic_cast<CardStageItem*>(item.Get());
    return nullptr;
  }
  static bool Shown(const Vanto::Ref<Vanto::Stagebit>& s) { return s->ActiveSelf(); }
  static std::string Number(CardStageItem* c) { return c->m_LevelTxt->GetText(); }
  // Taps a card of the page in view.
  void TapCard(int n) { Tap(Card(n)->Button()); }
  void ShowPageNow(int page) {
    Pager()->GotoPage(page, false);
    t.Step(1);
  }
};

TEST_F(CardBook, FillsTwoPagesOfSixInPlayOrderWhateverTheIdsAndOrders) {
  Start({12, 2, {}, {}});
  Open("StageScene");
  EXPECT_EQ(Pager()->totalPage(), 1) << "the last page index of two pages";
  const struct {
    int card;
    const char* number;
  } rows[] = {{1, "1"}, {6, "6"}, {7, "7"}, {10, "10"}, {12, "12"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.card);
    EXPECT_EQ(Number(Card(r.card)), r.number);
    EXPECT_EQ(Card(r.card)->LevelID(), StagesTest::IdAt(12, r.card));
  }
  EXPECT_EQ(Card(10)->m_BookImg->GetSprite().get(), Game::LWAtlasManager::SP().GetSprite("stage_level1").get())
      << "the tenth level's picture, from the stage atlas";
}

TEST_F(CardBook, DrawsLockedOpenAndPassedCards) {
  Start({12, 2, {}, {}});
  Win(1);  // level 1 passed, level 2 open, the rest locked
  Open("StageScene");
  const struct {
    int card;
    bool close, open, pass;
  } rows[] = {{1, false, true, true}, {2, false, true, false}, {3, true, false, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.card);
    CardStageItem* c = Card(r.card);
    EXPECT_EQ(Shown(c->m_BookClose), r.close);
    EXPECT_EQ(Shown(c->m_BookOpen), r.open);
    EXPECT_EQ(Shown(c->m_Pass), r.pass);
    EXPECT_FALSE(Shown(c->m_Booking));
  }
}

TEST_F(CardBook, FirstTapSelectsSecondTapStartsTheLevel) {
  Start({12, 2, {}, {}});
  Game::LevelManager::SP().CreateLevel(StagesTest::IdAt(12, 12));  // a current level from before
  Open("StageScene");
  TapCard(1);
  EXPECT_EQ(Screen()->SelectedItem(), Card(1));
  EXPECT_EQ(Card(1)->SelectType(), 1);
  EXPECT_TRUE(Shown(Card(1)->m_Booking));
  EXPECT_FALSE(Shown(Card(1)->m_BookOpen));
  EXPECT_EQ(Game::LevelManager::SP().CurLevelVo()->ID, StagesTest::IdAt(12, 12)) << "one tap starts nothing";
  EXPECT_EQ(Active(), "StageScene");

  TapCard(1);
  ASSERT_NE(Game::LevelManager::SP().CurLevelVo(), nullptr);
  EXPECT_EQ(Game::LevelManager::SP().CurLevelVo()->ID, StagesTest::IdAt(12, 1));
  t.Step(1);
  EXPECT_EQ(Active(), "LevelName") << "the level opens through its title";
}

TEST_F(CardBook, AnotherTapMovesTheSelectionAndRestoresThePassedLook) {
  Start({12, 2, {}, {}});
  Win(1);
  Open("StageScene");
  TapCard(1);
  ASSERT_TRUE(Shown(Card(1)->m_Booking));
  EXPECT_TRUE(Shown(Card(1)->m_Pass)) << "the pass mark stays while selected";
  TapCard(2);
  EXPECT_EQ(Screen()->SelectedItem(), Card(2));
  EXPECT_EQ(Card(1)->SelectType(), 0);
  EXPECT_TRUE(Shown(Card(1)->m_BookOpen));
  EXPECT_FALSE(Shown(Card(1)->m_Booking));
  EXPECT_TRUE(Shown(Card(2)->m_Booking));
  EXPECT_EQ(Active(), "StageScene");
  t.Step(2);
  EXPECT_EQ(Active(), "StageScene") << "moving the selection starts nothing";
}

TEST_F(CardBook, ALockedCardIgnoresTapsAndKeepsTheSelection) {
  Start({12, 2, {}, {}});
  Open("StageScene");
  TapCard(1);
  TapCard(3);
  TapCard(3);
  EXPECT_EQ(Screen()->SelectedItem(), Card(1));
  EXPECT_EQ(Card(3)->SelectType(), 0);
  EXPECT_TRUE(Shown(Card(3)->m_BookClose));
  t.Step(2);
  EXPECT_EQ(Active(), "StageScene");
}

TEST_F(CardBook, RemembersThePageAndClampsOneBeyondTheLast) {
  Start({18, 3, {}, {}});
  Open("StageScene");
  ShowPageNow(2);
  EXPECT_EQ(Game::CardStageScene::m_CurPage, 2);
  Open("Welcome");
  Open("StageScene");
  EXPECT_EQ(Pager()->currentPage(), 2);

  Game::CardStageScene::m_CurPage = 7;
  Open("Welcome");
  Open("StageScene");
  EXPECT_EQ(Pager()->currentPage(), 2) << "a page past the end opens the last one";
}

TEST_F(CardBook, SelectedPictureIsOutlinedAndLockedOnesGrey) {
  Start({12, 2, {}, {}});
  Open("StageScene");
  auto* first = Card(1)->m_BookImg->GetComponent<Game::CardStageOutLine>();
  auto* third = Card(3)->m_BookImg->GetComponent<Game::CardStageOutLine>();
  ASSERT_NE(first->Material(), nullptr) << "the image handed its material to the hook";
  EXPECT_EQ(first->Material()->GetShader()->Name(), "KordoUI/KDUIOutLine");
  EXPECT_EQ(first->Material()->GetFloat("_OutLineSpread"), first->m_OutLine);
  EXPECT_EQ(first->Material()->GetColor("_OutLineColor", {}), first->m_OutLineColor);
  EXPECT_FALSE(first->Material()->IsKeywordEnabled("OUTLINE_ENABLE"));
  EXPECT_TRUE(third->Material()->IsKeywordEnabled("VANTO_KORDOUI_ISGRAY"));
  EXPECT_FALSE(first->Material()->IsKeywordEnabled("VANTO_KORDOUI_ISGRAY"));
  TapCard(1);
  EXPECT_TRUE(first->Material()->IsKeywordEnabled("OUTLINE_ENABLE"));
  EXPECT_TRUE(first->Material()->DrawsOutline());
}

TEST_F(CardBook, GreyBeforeTheImageHasAMaterialAppliesAtTheNextRebuild) {
  Start({12, 2, {}, {}});
  Open("Welcome");
  auto* obj = Vanto::RectTransform::CreateUIObject("Picture", Vanto::Stagebit::Find("Welcome")->GetTransform())->GetStagebit();
  obj->AddComponent<Vanto::Image>();
  auto* outline = obj->AddComponent<Game::CardStageOutLine>();
  outline->IsGray(true);  // nothing held yet: stored only
  EXPECT_EQ(outline->Material(), nullptr);
  t.Step(2);
  ASSERT_NE(outline->Material(), nullptr);
  EXPECT_TRUE(outline->Material()->IsKeywordEnabled("VANTO_KORDOUI_ISGRAY"));
  EXPECT_EQ(obj->GetComponent<Vanto::Image>()->GetMaterial(), outline->Material());
  outline->IsGray(false);
  EXPECT_FALSE(outline->Material()->IsKeywordEnabled("VANTO_KORDOUI_ISGRAY"));
}

TEST_F(CardBook, SpareCardsAreHiddenAndAMissingPictureLeavesNoSprite) {
  // Twelve cards for one level.
  Start({1, 2, R"([{"ID": "A", "Path": "Room", "Order": 0, "Img": "no_such_picture"}])", {}});
  Open("StageScene");
  EXPECT_EQ(Card(1)->m_BookImg->GetSprite(), nullptr);
  EXPECT_EQ(Warnings("\"no_such_picture\""), 1);
  EXPECT_FALSE(Card(2)->GetStagebit()->ActiveSelf());
  EXPECT_FALSE(Card(12)->GetStagebit()->ActiveSelf());
  EXPECT_EQ(Warnings("11 more cards than the 1 levels"), 1);
}

TEST_F(CardBook, TheEndOfTheLevelChainComesBackToTheBook) {
  Start({12, 2, {}, {}});
  Game::LevelManager::SP().CreateLevel(StagesTest::IdAt(12, 12));
  t.Step(2);
  Game::LevelManager::SP().NextLevel();  // after the last level
  t.Step(2);
  EXPECT_EQ(Active(), "StageScene");
}

TEST_F(CardBook, ADotTappedAfterThePagerIsGoneDoesNothing) {
  Start({12, 2, {}, {}});
  Open("StageScene");
  Kordo::KDPageIndicator* dots = Pager()->pageIndicator.Get();
  ASSERT_EQ(dots->GetStagebit()->GetTransform()->ChildCount(), 2);
  Vanto::Stagebit* second = dots->GetStagebit()->GetTransform()->GetChild(1)->GetStagebit();
  Tap(second->GetComponent<Vanto::Image>());
  EXPECT_EQ(Pager()->currentPage(), 1) << "a dot turns the page while the pager lives";

  Vanto::Object::Destroy(Pager());
  t.Step(1);
  EXPECT_EQ(dots->iPage(), nullptr);
  Vanto::Stagebit* first = dots->GetStagebit()->GetTransform()->GetChild(0)->GetStagebit();
  Tap(first->GetComponent<Vanto::Image>());
  SUCCEED() << "no call reached the destroyed pager";
}

}  // namespace
