// The card book: pages of cards filled in reading order with the levels in play order. It
// remembers the page shown for the next visit, and the end of the level chain comes back to
// it. Opening builds and fills only the page in view; the others are built when a page turn
// may show them (a drag, or a turn that eases past them).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/launch/LevelVo.h"
#include "game/stages/StageItem.h"

namespace Kordo {
class KDPageView;
}

namespace Game {

class CardPage;

class CardStageScene : public Vanto::Component {
public:
  CardStageScene();

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void Fields(Vanto::FieldVisitor& v) override;

  void ClickHome();
  void ClickAchievement();
  // Loads the stage select; the launch subscribes it to the end of the level chain.
  static void LevelOverAction();

  StageItem* SelectedItem() const { return m_SelectedItem.Get(); }
  // Builds and fills the page at that index of the pager (once); out of range does nothing.
  void ShowCards(int page);
  bool HasCards(int page) const;

  // The page last shown, kept for the process.
  static inline int m_CurPage = 0;

  Vanto::Ref<Kordo::KDPageView> m_KDPageView;
  Vanto::Ref<StageItem> m_SelectedItem;
  std::vector<LevelVoCfgMgr::Record> m_Lists;

private:
  struct Page {
    Vanto::Ref<CardPage> page;  // none: the pager's child carries no CardPage
    std::size_t offset = 0;     // the place in play order of its first card
    bool filled = false;
  };

  void onPageChange();
  void onSelectLevel(StageItem* item);
  // Where each page's cards start in play order, from the pages' card counts.
  void placePages();
  // Fills the pages from..to (clamped), building them first.
  void showCards(int from, int to);
  // The first and last page the pager's rectangle overlaps; false when it overlaps none.
  bool pagesInView(int& first, int& last) const;

  std::vector<Page> m_Pages;
  int m_Unfilled = 0;
};

}  // namespace Game
