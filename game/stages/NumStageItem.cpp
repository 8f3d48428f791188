// The number-grid item's looks and its tap.
#include "game/stages/NumStageItem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game {

// Turns a level's lock and selection state into a text colour and a highlight image, and passes a
// tap on to chooseSelf, which drops it while the item is locked.
static Vanto::RegisterComponent<NumStageItem> registerNumStageItem("NumStageItem");

void NumStageItem::Fields(Vanto::FieldVisitor& v) {
  v("m_NumTxt", m_NumTxt);
  v("m_SelectedImg", m_SelectedImg);
  v("m_NormaledColor", m_NormaledColor);
  v("m_SelectedColor", m_SelectedColor);
  v("m_DisableColor", m_DisableColor);
}

// Sets m_lockType directly because the LockType setter skips an unchanged value: a new item
// already holds Locked, so its grey look would not be applied.
void NumStageItem::InitData(const std::string& levelID, int levelNum, int lockType) {
  m_levelID = levelID;
  if (Vanto::Text* t = m_NumTxt.Get()) t->SetText(std::to_string(levelNum));
  m_lockType = lockType;
  applySelect();
  // Runs after applySelect so that a locked item's m_DisableColor replaces the normal colour just
  // painted.
  applyLock();
}

void NumStageItem::textColor(Vanto::Color c) {
  if (Vanto::Text* t = m_NumTxt.Get()) t->SetColor(c);
}

void NumStageItem::selectedImg(bool on) {
  if (Vanto::Image* img = m_SelectedImg.Get()) img->Enabled(on);
}

void NumStageItem::applySelect() {
  if (m_selectType == 1) {
    textColor(m_SelectedColor);
    selectedImg(true);
  } else if (m_selectType == 0) {
    textColor(m_NormaledColor);
    selectedImg(false);
  }
}

void NumStageItem::applyLock() {
  textColor(m_lockType != StageLockType::Locked ? m_NormaledColor : m_DisableColor);
  selectedImg(false);
}

void NumStageItem::OnPointerClick(Vanto::PointerEventData&) { chooseSelf(); }

}  // namespace Game
