// The pop-up that presents a picked-up item (its picture and name) until the player confirms
// it into the bag. The HUD adopts it as a child ("LWUI_GameUI_AddChild").
#pragma once

#include <memory>

#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "framework/ui/KDUIBaseView.h"
#include "framework/ui/KDUICtrlTemplate.h"

namespace Vanto {
class AudioClip;
class Image;
class LanguageText;
class RectTransform;
}  // namespace Vanto
namespace Kordo {
class KDButtonScale;
}

namespace Game {

class BagItemVo;

class BagItemPanel : public Kordo::KDUIBaseView {
public:
  void Show() override;
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Vanto::RectTransform> box;
  Vanto::Ref<Vanto::Image> itemImg;
  Vanto::Ref<Kordo::KDButtonScale> okBtn;
  Vanto::AssetRef<Vanto::AudioClip> audioClip;
  Vanto::Ref<Vanto::LanguageText> itemName;  // keyed by the item's ID in the item table
};

class BagItemPanelCtrl : public Kordo::KDUICtrlTemplate<BagItemPanel> {
public:
  using KDUICtrlTemplate::KDUICtrlTemplate;

  void onClickBtn();

protected:
  void created() override;
  void showed() override;

private:
  std::shared_ptr<BagItemVo> otherData() const;
};

}  // namespace Game
