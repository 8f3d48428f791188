/*
 * Shows one bag record as an icon with a pile count, and turns a drag on it into a separate object
 * that follows the finger. Init supplies the record that StartDrag later depends on. StartDrag
 * checks record, layer, template and drag entry in turn; any failure returns null and the item
 * stays in the bag. On success the new object is dressed, placed in the shared drag layer and
 * moved under the finger before the bag event goes out and the drag data is returned.
 */
#include "game/bag/BagItem.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUIBaseView.h"
#include "game/bag/BagItemVo.h"
#include "game/bag/LWItemDrag.h"
#include "game/launch/LWAtlasManager.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWHelpUtils.h"

namespace Game {

static Vanto::RegisterComponent<BagItem> registerBagItem("BagItem");

void BagItem::Fields(Vanto::FieldVisitor& v) {
  v("m_Image", m_Image);
  v("m_NumTxt", m_NumTxt);
}

// A null record is accepted: the icon stays as it was and StartDrag will refuse. The count starts
// at 1, which hides the number.
void BagItem::Init(std::shared_ptr<BagItemVo> record) {
  m_Vo = std::move(record);
  if (Vanto::Image* image = m_Image.Get(); image && m_Vo) image->SetSprite(LWAtlasManager::SP().GetSprite(m_Vo->IconUrl));
  PileNum(1);
}

// The count is stored even when there is no text to show it. Examples: -3 is stored as 0 and
// hidden, 1 is hidden, 5 shows "5".
void BagItem::PileNum(int v) {
  m_PileNum = v < 0 ? 0 : v;
  Vanto::Text* text = m_NumTxt.Get();
  if (!text) return;
  if (v <= 1) {
    text->GetStagebit()->SetActive(false);
    return;
  }
  text->GetStagebit()->SetActive(true);
  text->SetText(std::to_string(m_PileNum));
}

void BagItem::Destroy() { Vanto::Object::Destroy(GetStagebit()); }

namespace {

// Pop-ups that the HUD adopts are views among the layer's children: the entry goes just below
// the first of them, so it is drawn over the HUD and under the pop-ups.
void PlaceUnderPopUps(Vanto::Transform* entry, Vanto::Transform* layer) {
  // With children HUD, pop-up, entry, the pop-up is found at index 1 and the entry takes that
  // index, giving HUD, entry, pop-up. Meeting the entry first means it is already below every
  // pop-up; with no pop-up it stays where it is.
  for (int i = 0; i < layer->ChildCount(); ++i) {
    Vanto::Transform* child = layer->GetChild(i);
    if (child == entry) return;
    if (child->GetStagebit()->GetComponent<Kordo::KDUIBaseView>()) {
      entry->SetSiblingIndex(i);
      return;
    }
  }
}

}  // namespace

std::shared_ptr<Kordo::DragDataInfo> BagItem::StartDrag() {
  Vanto::RectTransform* layer = LWHelpUtils::ItemDragLayer.Get();
  if (!m_Vo) return nullptr;
  if (!layer) {
    Vanto::Debug::LogWarning("BagItem " + std::to_string(m_Vo->ID) + ": there is no item drag layer; the item stays in the bag");
    return nullptr;
  }
  const bool standard = m_Vo->CustomMould.empty();
  // The conditional yields a temporary string in both cases, and the reference keeps it alive to
  // the end of the function.
  const std::string& mould = standard ? std::string(DragItemMould) : m_Vo->CustomMould;
  if (!Vanto::Resources::Exists<Vanto::TemplateAsset>(mould)) {
    Vanto::Debug::LogWarning("BagItem " + std::to_string(m_Vo->ID) + ": there is no drag template \"" + mould +
                             "\"; the item stays in the bag");
    return nullptr;
  }
  Vanto::Stagebit* go = Vanto::Instantiate(mould);
  auto* entry = go ? go->GetComponent<Kordo::DragEntryComponent>() : nullptr;
  if (!entry) {
    // The object already exists at this point, so it is destroyed here or it would be left behind
    // without a drag to end it.
    if (go) Vanto::Object::Destroy(go);
    Vanto::Debug::LogWarning("BagItem " + std::to_string(m_Vo->ID) + ": the drag template \"" + mould +
                             "\" has no drag entry on its root; the item stays in the bag");
    return nullptr;
  }
  // Only the standard template takes over the bag icon; a custom one keeps its own look. The
  // native size is set after the sprite because it depends on it.
  if (standard) {
    auto* image = go->GetComponent<Vanto::Image>();
    if (!image) image = go->GetComponentInChildren<Vanto::Image>();
    if (Vanto::Image* icon = m_Image.Get(); image && icon) {
      image->SetSprite(icon->ActiveSprite());
      image->SetNativeSize();
    }
  }
  // Parented first, since PlaceUnderPopUps works on indices among the layer's children.
  go->GetTransform()->SetParent(layer, false);
  PlaceUnderPopUps(go->GetTransform(), layer);
  // The trigger is optional; a template without one is still dragged, with the record available
  // through the drag data.
  if (auto* trigger = go->GetComponent<LWItemDragTriggerBase>()) trigger->SetBagItemVo(m_Vo);
  // Under the finger in this very frame: the drag manager's loop may already have run.
  Vanto::Camera* camera = Kordo::KDDirector::HasSP() ? Kordo::KDDirector::SP().MainCamera() : nullptr;
  // camera is null while there is no KDDirector, so MovePosition of a drag entry has to cope with
  // that.
  entry->MovePosition(camera, Vanto::Input::MousePosition());

  auto info = std::make_shared<Kordo::DragDataInfo>();
  info->DragEntry = entry;
  info->Data = LWItemDragDataObject{m_Vo, false};
  // Sent last, so listeners find the dragged object complete; they run before the caller receives
  // info.
  Kordo::KDEventManager::SP().ExecuteEvent(LWEvent::BagDragItem, Kordo::KDEventArgs{Vanto::Boxed(this)});
  return info;
}

}  // namespace Game
