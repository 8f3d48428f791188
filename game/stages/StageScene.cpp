// The number grid and the selection rule of both stage selects.
#include "game/stages/StageScene.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/KDDirector.h"
#include "game/ads/LWADSManager.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"

namespace Game {

// Builds the number grid on start: the level table is sorted by Order, and one template instance
// per record gets its saved lock type. Taps come back through onSelectLevel into SelectOrStart,
// which also serves the other stage select.
static Vanto::RegisterComponent<StageScene> registerStageScene("StageScene");

void SelectOrStart(Vanto::Ref<StageItem>& selected, StageItem* item) {
  StageItem* current = selected.Get();
  // Starting a level leaves the selection in place, so another tap on the same item starts it
  // again.
  if (current && current == item) {
    LevelManager::SP().CreateLevel(item->LevelID());
    return;
  }
  if (current) current->SelectType(0);
  selected = item;
  item->SelectType(1);
}

int SavedLockType(const std::string& levelID) {
  auto saved = LWUserDataManager::SP().GetLevelData(levelID);
  return saved ? saved->Type : StageLockType::Locked;
}

StageScene::StageScene() { RegisterMessage("onClickHome", &StageScene::onClickHome); }

void StageScene::Fields(Vanto::FieldVisitor& v) {
  v("m_ItemMould", m_ItemMould);
  v("m_Box", m_Box);
}

void StageScene::Start() {
  LWADSManager::HideBanner(LWADSManager::BannerAdsID);
  // The list is static, so a later visit skips the copy and the sort.
  if (!m_Lists) {
    m_Lists = std::make_unique<std::vector<LevelVoCfgMgr::Record>>();
    for (const auto& [id, record] : LevelVoCfgMgr::SP().ItemTable()) m_Lists->push_back(record);
    std::sort(m_Lists->begin(), m_Lists->end(), [](const auto& a, const auto& b) { return a->Order < b->Order; });
  }
  if (!m_ItemMould) {
    Vanto::Debug::LogWarning("StageScene: m_ItemMould is not set; the grid stays empty");
    return;
  }
  const auto& list = *m_Lists;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Vanto::Stagebit* obj = m_ItemMould.Instantiate();
    auto* item = obj ? obj->GetComponent<StageItem>() : nullptr;
    if (!item) {
      Vanto::Debug::LogWarning("StageScene: the template \"" + m_ItemMould.Path() + "\" has no stage item");
      if (obj) Vanto::Object::Destroy(obj);
      // Stops the whole loop, since the remaining instances would come from the same template.
      return;
    }
    // The number shown is the place in the sorted list, not Order: records with Order 10, 20 and
    // 30 show 1, 2 and 3. The lock type is read afresh on each start.
    item->InitData(list[i]->ID, int(i) + 1, SavedLockType(list[i]->ID));
    item->OnSelectedHanld = StageSelectedHandle::From<&StageScene::onSelectLevel>(this);
    obj->GetTransform()->SetParent(m_Box.Get(), false);
  }
}

void StageScene::onSelectLevel(StageItem* item) { SelectOrStart(m_SelectedItem, item); }

void StageScene::onClickHome() { Kordo::KDDirector::SP().LoadScene("Welcome"); }

}  // namespace Game
