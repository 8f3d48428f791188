/*
 * Presents one item in a pop-up and reports its confirmation on the event bus. The record arrives
 * as user data before the panel is shown; showed() reads it, fills in the picture and name, and
 * plays the sound and the opening scale. A click on the button first sends BagAddItem, which makes
 * the bag take the item, and then asks for the panel to be hidden.
 */
#include "game/bag/BagItemPanel.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/LanguageText.h"
#include "engine/ui/RectTransform.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDButtonScale.h"
#include "framework/ui/KDUIEvent.h"
#include "game/bag/BagItemVo.h"
#include "game/launch/LWAtlasManager.h"
#include "game/launch/LWEvent.h"
#include "game/launch/UIConfig.h"

namespace Game {

static Vanto::RegisterComponent<BagItemPanel> registerBagItemPanel("BagItemPanel");

void BagItemPanel::Fields(Vanto::FieldVisitor& v) {
  v("box", box);
  v("itemImg", itemImg);
  v("okBtn", okBtn);
  v("audioClip", audioClip);
  v("itemName", itemName);
}

void BagItemPanel::Show() {
  Vanto::Stagebit* go = GetStagebit();
  // A view that already has a parent only needs switching on; without one it is sent over the bus
  // to be adopted.
  if (go->GetTransform()->Parent()) {
    go->SetActive(true);
    return;
  }
  Kordo::KDEventManager::SP().ExecuteEvent(LWEvent::LWUI_GameUI_AddChild, Kordo::KDEventArgs{Vanto::Boxed(this)});
}

void BagItemPanelCtrl::created() {
  KDUICtrlTemplate::created();
  if (Kordo::KDButtonScale* button = View()->okBtn.Get())
    button->onClick += Vanto::Event<>::Handler::From<&BagItemPanelCtrl::onClickBtn>(this);
}

// Null stands for both user data that is no record and a record of another type, so callers need a
// single test.
std::shared_ptr<BagItemVo> BagItemPanelCtrl::otherData() const {
  if (UserData().GetKind() != Vanto::Boxed::Kind::Record) return nullptr;
  try {
    return UserData().AsRecord<BagItemVo>();
  } catch (const Vanto::ArgumentError&) {
    return nullptr;  // a record of another kind
  }
}

void BagItemPanelCtrl::showed() {
  KDUICtrlTemplate::showed();
  BagItemPanel* view = View();
  if (view->audioClip) Kordo::KDAudioManager::SP().PlaySound(view->audioClip.Shared(), false);
  std::shared_ptr<BagItemVo> vo = otherData();
  if (Vanto::Image* image = view->itemImg.Get(); image && vo) image->SetSprite(LWAtlasManager::SP().GetSprite(vo->IconUrl));
  if (Vanto::LanguageText* name = view->itemName.Get(); name && vo) name->SetKey(std::to_string(vo->ID));
  if (Vanto::RectTransform* box = view->box.Get()) {
    // A tween left from an earlier showing would fight the new one over the same scale, so it is
    // ended before the reset to zero.
    Vanto::Tween::KillTweensOf(box);
    box->LocalScale({0, 0, 0});
    Vanto::Tween::ScaleTo(box, 1.0f, 0.3f).SetEase(Vanto::Ease::OutBack);
  }
  // Emptied after use, so a later showing without new data cannot read this record again.
  UserData(Vanto::Boxed());
}

void BagItemPanelCtrl::onClickBtn() {
  Kordo::KDEventManager& bus = Kordo::KDEventManager::SP();
  bus.ExecuteEvent(LWEvent::BagAddItem, {});
  bus.ExecuteEvent(Kordo::KDUIEvent::UIHide, Kordo::KDEventArgs{LWUIConfig::BagItemPanel});
}

}  // namespace Game
