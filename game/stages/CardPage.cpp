// The card book's page component.
#include "game/stages/CardPage.h"

#include <exception>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/RectTransform.h"

namespace Game {

// Holds the cards of one page and builds them from a template on request. Build makes a copy under
// the page, takes over the card list from the CardPage on the copy's root and fits that list to
// m_Count. CardCount can be asked before or after, and its source changes once the page is built.
static Vanto::RegisterComponent<CardPage> registerCardPage("CardPage");

void CardPage::Fields(Vanto::FieldVisitor& v) {
  v("StageItems", StageItems);
  v("m_Mould", m_Mould);
  v("m_Count", m_Count);
}

// Before the build the answer is m_Count as set, which may be -1; afterwards it is the length of
// the real list, so 0 after a failed build.
int CardPage::CardCount() const {
  if (IsBuilt()) return int(StageItems.size());
  return m_Count;
}

void CardPage::Build() {
  if (IsBuilt()) return;
  m_Built = true;  // once: a broken mould is not tried again at every page turn
  const std::string where = "CardPage '" + GetStagebit()->Name() + "'";
  Vanto::Stagebit* cards = nullptr;
  try {
    cards = m_Mould.Instantiate(GetTransform(), false);
  } catch (const std::exception& e) {
    Vanto::Debug::LogWarning(where + ": its cards \"" + m_Mould.Path() + "\" could not be built: " + e.what());
    return;
  }
  // The cards cover the page whatever the template's own placing.
  if (auto* rt = dynamic_cast<Vanto::RectTransform*>(cards->GetTransform()))
    rt->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* listed = cards->GetComponent<CardPage>();
  if (!listed) {
    Vanto::Debug::LogWarning(where + ": the template \"" + m_Mould.Path() + "\" lists no cards (no CardPage on its root)");
    return;
  }
  // The copied references point at the cards inside the new copy, so this page can hand them out
  // as its own.
  StageItems = listed->StageItems;
  // With m_Count 4 and a template of 6 cards, the cards at 4 and 5 are turned off and the list is
  // cut to 4. A count of -1 fails both tests and keeps the whole list. The check for a negative
  // count must come before the cast, which would turn -1 into a huge size.
  if (m_Count >= 0 && std::size_t(m_Count) < StageItems.size()) {
    for (std::size_t j = std::size_t(m_Count); j < StageItems.size(); ++j)
      if (StageItem* spare = StageItems[j].Get()) spare->GetStagebit()->SetActive(false);
    StageItems.resize(std::size_t(m_Count));
  } else if (m_Count > int(StageItems.size())) {
    Vanto::Debug::LogWarning(where + ": the template \"" + m_Mould.Path() + "\" holds " + std::to_string(StageItems.size()) +
                             " cards, fewer than the page's " + std::to_string(m_Count));
  }
}

}  // namespace Game
