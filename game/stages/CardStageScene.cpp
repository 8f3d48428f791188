// The card book screen.
#include "game/stages/CardStageScene.h"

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
  m_Lists = LevelVoCfgMgr::SP().LevelVoLists;
  fillPages();
}

void CardStageScene::OnDestroy() {
  if (Kordo::KDPageView* view = m_KDPageView.Get())
    view->onPageChange.Unsubscribe(Vanto::Delegate<void()>::From<&CardStageScene::onPageChange>(this));
}

void CardStageScene::fillPages() {
  Kordo::KDPageView* view = m_KDPageView.Get();
  Vanto::RectTransform* content = view ? view->Content() : nullptr;
  if (!content) {
    Vanto::Debug::LogWarning("CardStageScene: m_KDPageView has no content; there are no cards to fill");
    return;
  }
  std::size_t offset = 0;
  int surplus = 0;
  for (int p = 0; p < content->ChildCount(); ++p) {
    auto* page = content->GetChild(p)->GetStagebit()->GetComponent<CardPage>();
    if (!page) {
      Vanto::Debug::LogWarning("CardStageScene: page " + std::to_string(p) + " of the book has no CardPage");
      continue;
    }
    for (std::size_t j = 0; j < page->StageItems.size(); ++j) {
      StageItem* item = page->StageItems[j].Get();
      if (!item) continue;
      const std::size_t at = offset + j;
      // More cards than levels: the spare cards are hidden rather than read past the table.
      if (at >= m_Lists.size()) {
        item->GetStagebit()->SetActive(false);
        ++surplus;
        continue;
      }
      const LevelVo& level = *m_Lists[at];
      item->InitData(level.ID, int(at) + 1, SavedLockType(level.ID));
      item->SetLevelImg(level.Img);
      item->OnSelectedHanld = StageSelectedHandle::From<&CardStageScene::onSelectLevel>(this);
    }
    offset += page->StageItems.size();
  }
  if (surplus > 0)
    Vanto::Debug::LogWarning("CardStageScene: the book holds " + std::to_string(surplus) + " more cards than the " +
                             std::to_string(m_Lists.size()) + " levels of the level table; they are hidden");
}

void CardStageScene::onPageChange() {
  if (Kordo::KDPageView* view = m_KDPageView.Get()) m_CurPage = view->currentPage();
}

void CardStageScene::onSelectLevel(StageItem* item) { SelectOrStart(m_SelectedItem, item); }

void CardStageScene::ClickHome() { Kordo::KDDirector::SP().LoadScene("Welcome"); }

void CardStageScene::ClickAchievement() { Kordo::KDDirector::SP().LoadScene("AchievementScene"); }

void CardStageScene::LevelOverAction() { StageSelect::Load(); }

}  // namespace Game
