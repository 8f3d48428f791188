// The card book: pages of cards that stand in the scene, filled in reading order with the
// levels in play order. It remembers the page shown for the next visit, and the end of the
// level chain comes back to it.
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

class CardStageScene : public Vanto::Component {
public:
  CardStageScene();

  void Start() override;
  void OnDestroy() override;
  void Fields(Vanto::FieldVisitor& v) override;

  void ClickHome();
  void ClickAchievement();
  // Loads the stage select; the launch subscribes it to the end of the level chain.
  static void LevelOverAction();

  StageItem* SelectedItem() const { return m_SelectedItem.Get(); }

  // The page last shown, kept for the process.
  static inline int m_CurPage = 0;

  Vanto::Ref<Kordo::KDPageView> m_KDPageView;
  Vanto::Ref<StageItem> m_SelectedItem;
  std::vector<LevelVoCfgMgr::Record> m_Lists;

private:
  void onPageChange();
  void onSelectLevel(StageItem* item);
  // Fills the pages' cards with consecutive levels; cards past the last level are hidden.
  void fillPages();
};

}  // namespace Game
