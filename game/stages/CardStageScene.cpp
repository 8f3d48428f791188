// The card book screen.
#include "game/stages/CardStageScene.h"

#include <algorithm>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/KDDirector.h"
#include "framework/ui/KDPageView.h"
#include "game/ads/LWADSManager.h"
#include "game/stages/CardPage.h"
#include "game/stages/StageScene.h"
#include "game/stages/StageSelect.h"

namespace Game {

// Fills the card book with levels, page by page, as the pages are needed. Start opens the
// remembered page, placePages gives each page its first index in the level table, and showCards
// builds and fills the pages of a range once each. LateUpdate calls it while the book moves and
// onPageChange when the page turns. Both rely on the offsets and on m_Unfilled, the number of
// pages still to be filled, so placePages must run before either has work to do.
static Vanto::RegisterComponent<CardStageScene> registerCardStageScene("CardStageScene");

CardStageScene::CardStageScene() {
  RegisterMessage("ClickHome", &CardStageScene::ClickHome);
  RegisterMessage("ClickAchievement", &CardStageScene::ClickAchievement);
}

void CardStageScene::Fields(Vanto::FieldVisitor& v) { v("m_KDPageView", m_KDPageView); }

void CardStageScene::Start() {
  LWADSManager::HideBanner(LWADSManager::BannerAdsID);
  if (Kordo::KDPageView* view = m_KDPageView.Get()) {
    view->Init(m_CurPage);
    m_CurPage = view->currentPage();  // a page past the end is remembered as the last one
    view->onPageChange += Vanto::Delegate<void()>::From<&CardStageScene::onPageChange>(this);
  }
  // The level list must be in place before the next two calls: placePages compares the number of
  // cards with it and ShowCards reads the levels from it.
  m_Lists = LevelVoCfgMgr::SP().LevelVoLists;
  placePages();
  ShowCards(m_CurPage);
}

void CardStageScene::OnDestroy() {
  if (Kordo::KDPageView* view = m_KDPageView.Get())
    view->onPageChange.Unsubscribe(Vanto::Delegate<void()>::From<&CardStageScene::onPageChange>(this));
}

// Adds up the card counts to find where each page starts in the level table. Pages of 6, 6 and 4
// cards get the offsets 0, 6 and 12. The offsets are settled here for the whole book, so a page
// can be filled without filling those before it.
void CardStageScene::placePages() {
  m_Pages.clear();
  m_Unfilled = 0;
  Kordo::KDPageView* view = m_KDPageView.Get();
  Vanto::RectTransform* content = view ? view->Content() : nullptr;
  if (!content) {
    Vanto::Debug::LogWarning("CardStageScene: m_KDPageView has no content; there are no cards to fill");
    return;
  }
  std::size_t offset = 0;
  for (int p = 0; p < content->ChildCount(); ++p) {
    Page entry;
    entry.page = content->GetChild(p)->GetStagebit()->GetComponent<CardPage>();
    entry.offset = offset;
    if (CardPage* page = entry.page.Get()) {
      int count = page->CardCount();
      if (count < 0) {  // a mould of any size: only building it tells
        page->Build();
        count = page->CardCount();
      }
      offset += std::size_t(count);
      ++m_Unfilled;
    } else {
      Vanto::Debug::LogWarning("CardStageScene: page " + std::to_string(p) + " of the book has no CardPage");
      // A page without a CardPage is marked as done and left out of m_Unfilled, but it still gets
      // an entry so that indexes into m_Pages match the child order of the content.
      entry.filled = true;
    }
    m_Pages.push_back(entry);
  }
  // More cards than levels: the spare cards are hidden as their pages fill, rather than read
  // past the table.
  if (offset > m_Lists.size())
    Vanto::Debug::LogWarning("CardStageScene: the book holds " + std::to_string(offset - m_Lists.size()) + " more cards than the " +
                             std::to_string(m_Lists.size()) + " levels of the level table; they are hidden");
}

bool CardStageScene::HasCards(int page) const {
  return page >= 0 && std::size_t(page) < m_Pages.size() && m_Pages[std::size_t(page)].filled;
}

void CardStageScene::ShowCards(int page) { showCards(page, page); }

// Takes any range, ends included, and cuts it to the pages that exist, so callers may pass one
// page too many on either side. For page 0 with its neighbours, -1 to 1 becomes 0 to 1.
void CardStageScene::showCards(int from, int to) {
  from = std::max(from, 0);
  to = std::min(to, int(m_Pages.size()) - 1);
  for (int p = from; p <= to; ++p) {
    Page& entry = m_Pages[std::size_t(p)];
    CardPage* page = entry.page.Get();
    if (entry.filled || !page) continue;
    // Marked and counted before the build, so a page whose template fails is not tried again and
    // m_Unfilled can still reach 0.
    entry.filled = true;
    --m_Unfilled;
    page->Build();
    for (std::size_t j = 0; j < page->StageItems.size(); ++j) {
      StageItem* item = page->StageItems[j].Get();
      if (!item) continue;
      // On a page with offset 6, the card at j = 2 takes the level at index 8 and shows the number
      // 9. An empty slot in the list is skipped but keeps its index, so the cards after it do not
      // shift.
      const std::size_t at = entry.offset + j;
      if (at >= m_Lists.size()) {
        item->GetStagebit()->SetActive(false);
        continue;
      }
      const LevelVo& level = *m_Lists[at];
      item->InitData(level.ID, int(at) + 1, SavedLockType(level.ID));
      item->SetLevelImg(level.Img);
      item->OnSelectedHanld = StageSelectedHandle::From<&CardStageScene::onSelectLevel>(this);
    }
  }
}

// Compares the corners of each page with those of the view's frame, in world space, and gives the
// first and last page that overlap it. Returns false when none does or a reference is missing; the
// caller must not use the two values then.
bool CardStageScene::pagesInView(int& first, int& last) const {
  Kordo::KDPageView* view = m_KDPageView.Get();
  auto* frame = view ? view->GetRectTransform() : nullptr;
  Vanto::RectTransform* content = view ? view->Content() : nullptr;
  if (!frame || !content) return false;
  Vanto::Vector3 v[4];
  frame->GetWorldCorners(v);
  first = -1;
  for (int p = 0; p < content->ChildCount(); ++p) {
    auto* rt = dynamic_cast<Vanto::RectTransform*>(content->GetChild(p));
    if (!rt) continue;
    Vanto::Vector3 c[4];
    rt->GetWorldCorners(c);
    // Lower-left and upper-right corners; a touch of the edge is not in view.
    if (c[2].x <= v[0].x || c[0].x >= v[2].x || c[2].y <= v[0].y || c[0].y >= v[2].y) continue;
    if (first < 0) first = p;
    last = p;
  }
  return first >= 0;
}

void CardStageScene::LateUpdate() {
  Kordo::KDPageView* view = m_KDPageView.Get();
  // Once each page is filled, or while the book stands still, this leaves before any corners are
  // computed, as it would otherwise do so every frame.
  if (m_Unfilled == 0 || !view || !(view->isDragging() || view->isEasing())) return;
  // A moving book: what is in view, and the page it heads for with one page either side, so
  // that a drag finds the next page's cards ready.
  int first = view->currentPage() - 1, last = view->currentPage() + 1;
  // The range only grows here. With current page 3 it starts as 2 to 4, and if pages 0 and 1 are
  // in view it becomes 0 to 4, which also covers the pages in between.
  if (int a = 0, b = 0; pagesInView(a, b)) {
    first = std::min(first, a);
    last = std::max(last, b);
  }
  showCards(first, last);
}

void CardStageScene::onPageChange() {
  Kordo::KDPageView* view = m_KDPageView.Get();
  if (!view) return;
  // The turn eases past every page between the one left and the one reached.
  const int left = m_CurPage;
  m_CurPage = view->currentPage();
  showCards(std::min(left, m_CurPage) - 1, std::max(left, m_CurPage) + 1);
}

// m_SelectedItem is handed over along with the tapped card, so SelectOrStart can tell a first tap
// on a card from a tap on the one already selected.
void CardStageScene::onSelectLevel(StageItem* item) { SelectOrStart(m_SelectedItem, item); }

void CardStageScene::ClickHome() { Kordo::KDDirector::SP().LoadScene("Welcome"); }

void CardStageScene::ClickAchievement() { Kordo::KDDirector::SP().LoadScene("AchievementScene"); }

void CardStageScene::LevelOverAction() { StageSelect::Load(); }

}  // namespace Game
