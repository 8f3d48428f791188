// The card book: cards filled in play order across pages, pages built as turns may show them,
// the looks of locked, open, passed and selected cards, selection and start through taps, the
// remembered page, the outline material and the page dots once their pager is gone.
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

// Checks the card book from its pager down to the single card, reading everything from the live
// scene: the screen leads to the pager, the pager to its pages and a page to its cards. These
// helpers therefore need the book to be open. A test calls Start with its level and page counts,
// sets up wins or the remembered page, opens the scene, and then taps or turns pages. Pages out of
// view stay unfilled until a turn may show them, which many checks rely on. Some helpers are
// public because two tests share one free function that takes the fixture.
class CardBook : public StagesTest::Book {
public:
  using Book::Open;
  using Book::Start;
  Game::CardStageScene* Screen() {
    Vanto::Stagebit* root = Vanto::Stagebit::Find("StageScene");
    return root ? root->GetComponent<Game::CardStageScene>() : nullptr;
  }
  Kordo::KDPageView* Pager() { return Screen()->m_KDPageView.Get(); }
  // Page p is child p of the pager's content, counted from 0, whether it is an empty holder or an
  // instance of the template.
  Game::CardPage* Page(int p) { return Pager()->Content()->GetChild(p)->GetStagebit()->GetComponent<Game::CardPage>(); }
  // The card at that place in reading order (from 1), six to a page; none while its page is
  // not built.
  CardStageItem* Card(int n) {
    // Card 7 gives page (7 - 1) / 6 = 1 and place (7 - 1) % 6 = 0, the first card of the second
    // page.
    auto& items = Page((n - 1) / 6)->StageItems;
    const std::size_t j = std::size_t((n - 1) % 6);
    // A page that is not built lists no items, so the size is tested before indexing.
    return j < items.size() ? dynamic_cast<CardStageItem*>(items[j].Get()) : nullptr;
  }
  // Tells whether the page has been filled, which is not the same as its cards existing: with
  // standing pages the cards are in the scene and this is still false.
  bool HasCards(int page) { return Screen()->HasCards(page); }
  // Reads the object's own switch, whatever the state of its parents.
  static bool Shown(const Vanto::Ref<Vanto::Stagebit>& s) { return s->ActiveSelf(); }
  static std::string Number(CardStageItem* c) { return c->m_LevelTxt->GetText(); }
  // Taps a card of the page in view.
  void TapCard(int n) { Tap(Card(n)->Button()); }
  void ShowPageNow(int page) {
    Pager()->GotoPage(page, false);
    t.Step(1);
  }
};

// Two pages of six in play order, whatever the ids and orders; the second filled when shown.
void FillsTwoPagesInPlayOrder(CardBook& b, bool standing) {
  b.Start({12, 2, {}, {}, false, standing});
  b.Open("StageScene");
  EXPECT_EQ(b.Pager()->totalPage(), 1) << "the last page index of two pages";
  EXPECT_TRUE(b.HasCards(0));
  EXPECT_FALSE(b.HasCards(1)) << "the page out of view waits until a turn may show it";
  // Standing cards exist before they are filled, so card 7 is missing only when pages are built on
  // demand.
  if (!standing) {
    EXPECT_EQ(b.Card(7), nullptr);
  }
  b.ShowPageNow(1);
  // Stops here on failure, because the rows below use cards of the second page.
  ASSERT_TRUE(b.HasCards(1));
  const struct {
    // The first and last card of both pages, and 10 as the first number with two digits.
    int card;
    const char* number;
  } rows[] = {{1, "1"}, {6, "6"}, {7, "7"}, {10, "10"}, {12, "12"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.card);
    ASSERT_NE(b.Card(r.card), nullptr);
    EXPECT_EQ(b.Number(b.Card(r.card)), r.number);
    // The ids run against play order, so card 1 holds L12 and card 12 holds L01; a book sorted by
    // id would fail here.
    EXPECT_EQ(b.Card(r.card)->LevelID(), StagesTest::IdAt(12, r.card));
  }
  // Levels() repeats three pictures, and (10 - 1) % 3 + 1 = 1.
  EXPECT_EQ(b.Card(10)->m_BookImg->GetSprite().get(), Game::LWAtlasManager::SP().GetSprite("stage_level1").get())
      << "the tenth level's picture, from the stage atlas";
}

TEST_F(CardBook, FillsTwoPagesOfSixInPlayOrderWhateverTheIdsAndOrders) { FillsTwoPagesInPlayOrder(*this, false); }
TEST_F(CardBook, FillsPagesWhoseCardsStandInTheSceneTheSameWay) { FillsTwoPagesInPlayOrder(*this, true); }

TEST_F(CardBook, OpensOnTheRememberedPageWithItsOwnLevelsAlone) {
  Start({18, 3, {}, {}});
  // Wins the levels of the first two pages, which opens level 13, the first card of the third
  // page.
  for (int play = 1; play <= 12; ++play) Win(play);
  // The remembered page is static and is read as the scene opens, so it is set beforehand.
  Game::CardStageScene::m_CurPage = 2;
  Open("StageScene");
  EXPECT_TRUE(HasCards(2));
  for (int p : {0, 1}) {
    EXPECT_FALSE(HasCards(p)) << p;
    EXPECT_EQ(Page(p)->StageItems.size(), 0u) << "pages out of view are not built";
  }
  // The two pages before it are not built, yet the number counts their cards: 6 + 6 + 1 = 13.
  EXPECT_EQ(Number(Card(13)), "13");
  EXPECT_EQ(Card(13)->LevelID(), StagesTest::IdAt(18, 13));
  EXPECT_EQ(Card(13)->LockType(), Game::StageLockType::Open) << "the level after a won one";
  EXPECT_EQ(Number(Card(18)), "18");
  TapCard(13);
  EXPECT_EQ(Screen()->SelectedItem(), Card(13)) << "cards built at the open take taps";
}

TEST_F(CardBook, ADragBuildsTheNextPageAndTheTurnTheOneAfter) {
  Start({24, 4, {}, {}});
  Open("StageScene");
  ASSERT_FALSE(HasCards(1));
  Vanto::UIPointer e;
  // The drag is handed straight to the pager, not sent as touches, so the test decides what
  // happens in each frame.
  e.pressPosition = e.position = {420, 568};
  Pager()->OnBeginDrag(e);
  e.delta = {-20, 0};
  e.position = e.position + e.delta;
  Pager()->OnDrag(e);
  t.Step(1);
  EXPECT_TRUE(HasCards(1)) << "the neighbour, as the drag begins";
  EXPECT_FALSE(HasCards(2));
  // With the first move of 20 this makes 20 + 10 * 30 = 320 pixels to the left, from x = 420 to x
  // = 100.
  for (int f = 0; f < 10; ++f) {
    e.delta = {-30, 0};
    e.position = e.position + e.delta;
    Pager()->OnDrag(e);
    t.Step(1);
  }
  Pager()->OnEndDrag(e);  // past half a page: the page turns
  ASSERT_EQ(Pager()->currentPage(), 1);
  // No frame has run since the release, so the next neighbour is filled by the turn itself and not
  // by a later update.
  EXPECT_TRUE(HasCards(2)) << "the new page's neighbour";
  EXPECT_FALSE(HasCards(3));
  // Lets the turn finish before the numbers and the remembered page are read.
  t.Step(40);
  EXPECT_EQ(Number(Card(7)), "7");
  EXPECT_EQ(Number(Card(13)), "13");
  EXPECT_EQ(Game::CardStageScene::m_CurPage, 1);
}

TEST_F(CardBook, ADotFarAwayBuildsThePagesTheTurnPasses) {
  Start({24, 4, {}, {}});
  Open("StageScene");
  Kordo::KDPageIndicator* dots = Pager()->pageIndicator.Get();
  ASSERT_EQ(dots->GetStagebit()->GetTransform()->ChildCount(), 4);
  // Child 3 is the fourth dot, so the turn goes from page 0 past pages 1 and 2.
  Tap(dots->GetStagebit()->GetTransform()->GetChild(3)->GetStagebit()->GetComponent<Vanto::Image>());
  EXPECT_EQ(Pager()->currentPage(), 3);
  // The pages in between slide through the view, so they must be filled as well as the target.
  for (int p = 0; p < 4; ++p) EXPECT_TRUE(HasCards(p)) << "page " << p;
  EXPECT_EQ(Number(Card(24)), "24");
}

TEST_F(CardBook, AShortLastPageTurnsOffItsSpareCards) {
  // The last argument gives the second page two cards: 6 + 2 = 8 places for 8 levels, hence no
  // warning about spare cards.
  Start({8, 2, {}, {}, false, false, 2});
  Open("StageScene");
  EXPECT_EQ(Warnings("more cards than"), 0) << "the book counts the page's two cards";
  ShowPageNow(1);
  ASSERT_EQ(Page(1)->StageItems.size(), 2u);
  EXPECT_EQ(Number(Card(8)), "8");
  // The holder and the template instance below it each have a CardPage: the holder lists the cards
  // in use, the instance all six.
  auto* built = Page(1)->GetStagebit()->GetTransform()->GetChild(0)->GetStagebit()->GetComponent<Game::CardPage>();
  ASSERT_EQ(built->StageItems.size(), 6u) << "the template's own list";
  // The four cards past the holder's count still exist and must be switched off, or they would
  // show as empty books.
  for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(built->StageItems[j]->GetStagebit()->ActiveSelf(), j < 2) << j;
}

TEST_F(CardBook, APageThatDoesNotCountItsCardsIsBuiltAtTheOpenToCountThem) {
  Start({12, 2, {}, {}});
  std::string book = StagesTest::CardBook(t.content().Path() / "Scenes/StageScene.scene.json", 2);
  // Matches the JSON as dump() writes it, without spaces. Only the first match is replaced, so the
  // first page loses its count and the second keeps its own.
  const std::string count = "\"m_Count\":6";
  ASSERT_NE(book.find(count), std::string::npos);
  book.replace(book.find(count), count.size(), "\"m_Count\":-1");
  t.content().Write("Scenes/StageScene.scene.json", book);
  // Opening on the second page leaves the first out of view, so the missing count is the one
  // reason to build it.
  Game::CardStageScene::m_CurPage = 1;
  Open("StageScene");
  EXPECT_EQ(Page(0)->StageItems.size(), 6u) << "built to count its cards";
  EXPECT_EQ(Number(Card(7)), "7") << "the next page starts after them";
}

TEST_F(CardBook, APageWhoseTemplateListsNoCardsStaysEmpty) {
  Start({12, 2, {}, {}});
  std::string book = StagesTest::CardBook(t.content().Path() / "Scenes/StageScene.scene.json", 2);
  const std::string mould = "\"UI/Stages/CardPage\"";
  // The first match belongs to page one, so the search goes on one character past it to reach page
  // two.
  const std::size_t second = book.find(mould, book.find(mould) + 1);
  ASSERT_NE(second, std::string::npos);
  book.replace(second, mould.size(), "\"UI/Stages/StageCard\"");
  t.content().Write("Scenes/StageScene.scene.json", book);
  Open("StageScene");
  ShowPageNow(1);
  EXPECT_EQ(Warnings("lists no cards"), 1);
  EXPECT_TRUE(Page(1)->StageItems.empty());
  // Leaves the page and comes back, which would raise the warning count to 2 if the failed build
  // were tried again.
  ShowPageNow(0);
  ShowPageNow(1);
  EXPECT_EQ(Warnings("lists no cards"), 1) << "tried once";
  EXPECT_EQ(Number(Card(6)), "6") << "the other page is whole";
}

TEST_F(CardBook, DrawsLockedOpenAndPassedCards) {
  Start({12, 2, {}, {}});
  Win(1);  // level 1 passed, level 2 open, the rest locked
  Open("StageScene");
  // A closed book covers the picture, which is then not drawn.
  const struct {
    int card;
    bool close, open, pass, picture;
  } rows[] = {{1, false, true, true, true}, {2, false, true, false, true}, {3, true, false, false, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.card);
    CardStageItem* c = Card(r.card);
    EXPECT_EQ(Shown(c->m_BookClose), r.close);
    EXPECT_EQ(Shown(c->m_BookOpen), r.open);
    EXPECT_EQ(Shown(c->m_Pass), r.pass);
    // This is the look of a selected card, and nothing has been tapped yet.
    EXPECT_FALSE(Shown(c->m_Booking));
    EXPECT_EQ(c->m_BookImg->Enabled(), r.picture);
  }
}

TEST_F(CardBook, FirstTapSelectsSecondTapStartsTheLevel) {
  Start({12, 2, {}, {}});
  // Level L01 is current, while card 1 holds L12, so the checks can tell whether a tap started a
  // level.
  Game::LevelManager::SP().CreateLevel(StagesTest::IdAt(12, 12));  // a current level from before
  Open("StageScene");
  TapCard(1);
  EXPECT_EQ(Screen()->SelectedItem(), Card(1));
  EXPECT_EQ(Card(1)->SelectType(), 1);
  // The selected look takes the place of the open book; the two are not shown together.
  EXPECT_TRUE(Shown(Card(1)->m_Booking));
  EXPECT_FALSE(Shown(Card(1)->m_BookOpen));
  EXPECT_EQ(Game::LevelManager::SP().CurLevelVo()->ID, StagesTest::IdAt(12, 12)) << "one tap starts nothing";
  EXPECT_EQ(Active(), "StageScene");

  TapCard(1);
  ASSERT_NE(Game::LevelManager::SP().CurLevelVo(), nullptr);
  EXPECT_EQ(Game::LevelManager::SP().CurLevelVo()->ID, StagesTest::IdAt(12, 1));
  // The current level changes with the tap itself, the scene one frame later.
  t.Step(1);
  EXPECT_EQ(Active(), "LevelName") << "the level opens through its title";
}

TEST_F(CardBook, AnotherTapMovesTheSelectionAndRestoresThePassedLook) {
  Start({12, 2, {}, {}});
  // Winning level 1 gives card 1 its pass mark and also opens card 2, which would otherwise ignore
  // the tap.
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
  // A level start changes the scene a frame after the tap, so the check is repeated once that time
  // has passed.
  t.Step(2);
  EXPECT_EQ(Active(), "StageScene") << "moving the selection starts nothing";
}

TEST_F(CardBook, ALockedCardIgnoresTapsAndKeepsTheSelection) {
  Start({12, 2, {}, {}});
  Open("StageScene");
  TapCard(1);
  TapCard(3);
  // Two taps would select and start an open card, so both steps are shown to be refused.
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

  // Three pages have the indexes 0 to 2, so 7 is out of range and must come back as 2.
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
  // The lines below use this material directly, so the test stops if the image has not handed one
  // over.
  ASSERT_NE(first->Material(), nullptr) << "the image handed its material to the hook";
  EXPECT_EQ(first->Material()->GetShader()->Name(), "KordoUI/KDUIOutLine");
  // Compared with the component's own fields, so the check follows whatever spread and colour the
  // card is given.
  EXPECT_EQ(first->Material()->GetFloat("_OutLineSpread"), first->m_OutLine);
  EXPECT_EQ(first->Material()->GetColor("_OutLineColor", {}), first->m_OutLineColor);
  // The spread and colour are set in advance; the keyword alone waits for the selection.
  EXPECT_FALSE(first->Material()->IsKeywordEnabled("OUTLINE_ENABLE"));
  // The locked picture is not drawn under its closed cover, so it hands over no material: the
  // grey is kept for when it is (the next test).
  EXPECT_TRUE(third->IsGray());
  EXPECT_FALSE(first->Material()->IsKeywordEnabled("VANTO_KORDOUI_ISGRAY"));
  TapCard(1);
  EXPECT_TRUE(first->Material()->IsKeywordEnabled("OUTLINE_ENABLE"));
  EXPECT_TRUE(first->Material()->DrawsOutline());
}

TEST_F(CardBook, GreyBeforeTheImageHasAMaterialAppliesAtTheNextRebuild) {
  Start({12, 2, {}, {}});
  Open("Welcome");
  // A bare picture outside the book, so no card code sets the grey and the hook is tested alone.
  auto* obj = Vanto::RectTransform::CreateUIObject("Picture", Vanto::Stagebit::Find("Welcome")->GetTransform())->GetStagebit();
  obj->AddComponent<Vanto::Image>();
  auto* outline = obj->AddComponent<Game::CardStageOutLine>();
  outline->IsGray(true);  // nothing held yet: stored only
  EXPECT_EQ(outline->Material(), nullptr);
  // The image hands over its material when it is rebuilt, which happens during these frames.
  t.Step(2);
  ASSERT_NE(outline->Material(), nullptr);
  EXPECT_TRUE(outline->Material()->IsKeywordEnabled("VANTO_KORDOUI_ISGRAY"));
  // The image must draw with the very material the hook changes, or the keyword would have no
  // visible effect.
  EXPECT_EQ(obj->GetComponent<Vanto::Image>()->GetMaterial(), outline->Material());
  // With a material held, the change applies at once and needs no frame.
  outline->IsGray(false);
  EXPECT_FALSE(outline->Material()->IsKeywordEnabled("VANTO_KORDOUI_ISGRAY"));
}

TEST_F(CardBook, SpareCardsAreHiddenAndAMissingPictureLeavesNoSprite) {
  // Twelve cards for one level.
  Start({1, 2, R"([{"ID": "A", "Path": "Room", "Order": 0, "Img": "no_such_picture"}])", {}});
  Open("StageScene");
  // The card is left without a sprite and does not keep a picture from its template.
  EXPECT_EQ(Card(1)->m_BookImg->GetSprite(), nullptr);
  EXPECT_EQ(Warnings("\"no_such_picture\""), 1);
  EXPECT_FALSE(Card(2)->GetStagebit()->ActiveSelf());
  // Two pages of six are 12 cards, and 12 - 1 = 11 are spare.
  EXPECT_EQ(Warnings("11 more cards than the 1 levels"), 1) << "told at the open, for pages not built yet";
  ShowPageNow(1);
  EXPECT_FALSE(Card(12)->GetStagebit()->ActiveSelf());
  // Filling the second page hides its spare cards without repeating the warning.
  EXPECT_EQ(Warnings("more cards than"), 1);
}

TEST_F(CardBook, TheEndOfTheLevelChainComesBackToTheBook) {
  Start({12, 2, {}, {}});
  // L01 is last in play order and has an empty NextID, so no level follows it.
  Game::LevelManager::SP().CreateLevel(StagesTest::IdAt(12, 12));
  t.Step(2);
  Game::LevelManager::SP().NextLevel();  // after the last level
  t.Step(2);
  EXPECT_EQ(Active(), "StageScene");
}

TEST_F(CardBook, ADotTappedAfterThePagerIsGoneDoesNothing) {
  Start({12, 2, {}, {}});
  Open("StageScene");
  // The dots are reached through the pager here, so the pointer is taken while the pager still
  // exists.
  Kordo::KDPageIndicator* dots = Pager()->pageIndicator.Get();
  ASSERT_EQ(dots->GetStagebit()->GetTransform()->ChildCount(), 2);
  Vanto::Stagebit* second = dots->GetStagebit()->GetTransform()->GetChild(1)->GetStagebit();
  // First proves that a dot does turn the page, or the silent tap at the end would prove nothing.
  Tap(second->GetComponent<Vanto::Image>());
  EXPECT_EQ(Pager()->currentPage(), 1) << "a dot turns the page while the pager lives";

  Vanto::Object::Destroy(Pager());
  // The destruction is complete only after a frame; by then the dots must have let go of their
  // pager.
  t.Step(1);
  EXPECT_EQ(dots->iPage(), nullptr);
  // The first dot asks for page 0 while page 1 was in view, so this tap would be a real turn if a
  // pager were left.
  Vanto::Stagebit* first = dots->GetStagebit()->GetTransform()->GetChild(0)->GetStagebit();
  Tap(first->GetComponent<Vanto::Image>());
  SUCCEED() << "no call reached the destroyed pager";
}

}  // namespace
