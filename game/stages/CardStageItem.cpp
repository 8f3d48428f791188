// The card's looks, its picture and its tap.
#include "game/stages/CardStageItem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ui/KDButtonScale.h"
#include "game/launch/LWAtlasManager.h"
#include "game/stages/CardStageOutLine.h"

namespace Game {

// Switches the parts of a card to match two values, the lock type and the selection. InitData
// stores the level's data and then applies both looks, while Start and OnDestroy connect and
// disconnect the tap. The closed, open, selected and passed looks are separate objects turned on
// and off, and the picture's outline component follows along when there is one.
static Vanto::RegisterComponent<CardStageItem> registerCardStageItem("CardStageItem");

namespace {
// An unset reference is skipped, so a card may lack some of these parts.
void Show(const Vanto::Ref<Vanto::Stagebit>& obj, bool on) {
  if (Vanto::Stagebit* s = obj.Get()) s->SetActive(on);
}
}  // namespace

void CardStageItem::Fields(Vanto::FieldVisitor& v) {
  v("m_BookClose", m_BookClose);
  v("m_Booking", m_Booking);
  v("m_BookOpen", m_BookOpen);
  v("m_Pass", m_Pass);
  v("m_BookImg", m_BookImg);
  v("m_LevelTxt", m_LevelTxt);
  v("m_Button", m_Button);
}

// The button found on the card's own object is stored in m_Button, which is where OnDestroy looks
// for the one to disconnect.
Kordo::KDButtonScale* CardStageItem::Button() {
  if (!m_Button) m_Button = GetComponent<Kordo::KDButtonScale>();
  return m_Button.Get();
}

void CardStageItem::Start() {
  if (Kordo::KDButtonScale* b = Button()) b->onClick += Vanto::Delegate<void()>::From<&CardStageItem::onClickItem>(this);
}

// Reads m_Button directly instead of calling Button(), so no component search starts while the
// card is being destroyed.
void CardStageItem::OnDestroy() {
  if (Kordo::KDButtonScale* b = m_Button.Get()) b->onClick.Unsubscribe(Vanto::Delegate<void()>::From<&CardStageItem::onClickItem>(this));
}

void CardStageItem::InitData(const std::string& levelID, int levelNum, int lockType) {
  m_levelID = levelID;
  m_lockType = lockType;
  if (Vanto::Text* t = m_LevelTxt.Get()) t->SetText(std::to_string(levelNum));
  // The lock look goes first: it shows the open book on any unlocked card, and applySelect then
  // hides it again if the card is selected. In the other order a selected card would show both.
  applyLock();
  applySelect();
}

void CardStageItem::SetLevelImg(const std::string& imgUrl) {
  Vanto::Image* img = m_BookImg.Get();
  if (!img) return;
  auto sprite = LWAtlasManager::SP().GetSprite(imgUrl);
  if (!sprite)
    Vanto::Debug::LogWarning("CardStageItem: no loaded atlas holds the level picture \"" + imgUrl + "\" (level \"" +
                             m_levelID + "\"); add it to SpriteAtlas/StageAtlas");
  img->SetSprite(std::move(sprite));
}

CardStageOutLine* CardStageItem::outline() const {
  Vanto::Image* img = m_BookImg.Get();
  return img ? img->GetComponent<CardStageOutLine>() : nullptr;
}

// A passed level counts as not locked, so it shows the open book and the pass mark together.
void CardStageItem::applyLock() {
  const bool locked = m_lockType == StageLockType::Locked;
  Show(m_BookClose, locked);
  Show(m_BookOpen, !locked);
  Show(m_Pass, m_lockType == StageLockType::Passed);
  // The closed book covers the picture: drawing it under the cover (greyed, a copy of its
  // pixels made for that) would only cost the book's opening.
  if (Vanto::Image* img = m_BookImg.Get()) img->Enabled(!locked);
  if (CardStageOutLine* o = outline()) o->IsGray(locked);
}

// A selected card swaps the open book for m_Booking, and deselecting swaps them back. A locked
// card with m_selectType 0 leaves early, because showing m_BookOpen there would undo the closed
// look set by applyLock.
void CardStageItem::applySelect() {
  if (m_selectType == 1) {
    Show(m_Booking, true);
    Show(m_BookOpen, false);
  } else if (m_selectType == 0 && m_lockType != StageLockType::Locked) {
    Show(m_Booking, false);
    Show(m_BookOpen, true);
  } else {
    return;
  }
  if (CardStageOutLine* o = outline()) o->IsOutLine(m_selectType == 1);
}

void CardStageItem::onClickItem() { chooseSelf(); }

}  // namespace Game
