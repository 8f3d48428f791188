// The achievements scene.
#include "game/stages/AchievementScene.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "game/ads/LWADSManager.h"
#include "game/launch/LWUserDataManager.h"
#include "game/stages/AchievementItem.h"
#include "game/stages/AchievementVo.h"
#include "game/stages/StageSelect.h"

namespace Game {

// Builds the achievements list when the scene starts, by copying the template once per table
// record under the scroll view's content. The table gives the order and the saved user data
// decides which picture an entry gets. The items made are kept in m_Items, and the way back goes
// through StageSelect.
static Vanto::RegisterComponent<AchievementScene> registerAchievementScene("AchievementScene");

AchievementScene::AchievementScene() { RegisterMessage("ClickBack", &AchievementScene::ClickBack); }

void AchievementScene::Fields(Vanto::FieldVisitor& v) {
  v("m_ItemMould", m_ItemMould);
  v("m_ScrollView", m_ScrollView);
}

void AchievementScene::Start() {
  LWADSManager::HideBanner(LWADSManager::BannerAdsID);
  const auto& list = AchievementVoCfgMgr::SP().AchievementVoLists;
  // Emptied before the checks below, so m_Items holds nothing when the references are missing.
  m_Items.clear();
  m_Items.reserve(list.size());
  Vanto::ScrollView* view = m_ScrollView.Get();
  Vanto::RectTransform* content = view ? view->Content() : nullptr;
  if (!m_ItemMould || !content) {
    Vanto::Debug::LogWarning("AchievementScene: m_ItemMould or the scroll view's content is not set; the list stays empty");
    return;
  }
  const LWUserDataManager& data = LWUserDataManager::SP();
  for (const auto& vo : list) {
    Vanto::Stagebit* obj = m_ItemMould.Instantiate(content, false);
    auto* item = obj ? obj->GetComponent<AchievementItem>() : nullptr;
    if (!item) {
      Vanto::Debug::LogWarning("AchievementScene: the template \"" + m_ItemMould.Path() + "\" has no AchievementItem");
      // The copy just made is removed and the loop ends, since each later copy would come from the
      // same template and fail the same way.
      if (obj) Vanto::Object::Destroy(obj);
      return;
    }
    // An id not yet earned is passed as an empty path, which SetAchievementImage takes as the
    // request for the template's own look.
    item->SetAchievementImage(data.IsAchievement(vo->ID) ? vo->Path : std::string());
    item->SetTitle(*vo);
    m_Items.emplace_back(item);
  }
}

void AchievementScene::ClickBack() { StageSelect::Load(); }

}  // namespace Game
