// The number grid: one item per level, made from a template at run time and laid out by the
// box's layout. A first tap selects an open level, a second one starts it.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Content.h"
#include "engine/core/Object.h"
#include "game/launch/LevelVo.h"
#include "game/stages/StageItem.h"

namespace Vanto {
class RectTransform;
}

namespace Game {

// The selection rule both stage selects share: the selected item tapped again starts its
// level; any other tap moves the selection to the tapped item.
void SelectOrStart(Vanto::Ref<StageItem>& selected, StageItem* item);
// The lock type the saved progress gives a level: its record's Type, or locked without one.
int SavedLockType(const std::string& levelID);

class StageScene : public Vanto::Component {
public:
  StageScene();

  void Start() override;
  void Fields(Vanto::FieldVisitor& v) override;

  void onClickHome();
  StageItem* SelectedItem() const { return m_SelectedItem.Get(); }

  // Every level, Order ascending; built on the first start and kept for the process.
  static inline std::unique_ptr<std::vector<LevelVoCfgMgr::Record>> m_Lists;
  // Forgets the list, for a new level table in the same process (tools, tests).
  static void ClearLists() { m_Lists.reset(); }

  Vanto::TemplateRef m_ItemMould;
  Vanto::Ref<Vanto::RectTransform> m_Box;
  Vanto::Ref<StageItem> m_SelectedItem;

private:
  void onSelectLevel(StageItem* item);
};

}  // namespace Game
