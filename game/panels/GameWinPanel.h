// The panel shown when a level is won: back to the stage select, the next level, or the same
// level again, over the level's picture. The view only carries what the template wires up;
// GameWinPanelCtrl drives it.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/KDButtonScale.h"
#include "framework/ui/KDUIBaseView.h"

namespace Vanto {
class Sprite;
}

namespace Game {

class GameWinPanel : public Kordo::KDUIBaseView {
public:
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Kordo::KDButtonScale> HomeBtn;
  Vanto::Ref<Kordo::KDButtonScale> NextBtn;
  Vanto::Ref<Kordo::KDButtonScale> ResetBtn;
  // Where the rectangle advertisement appears; layout only, no code moves it.
  Vanto::Ref<Vanto::RectTransform> AdsBox;
  Vanto::Ref<Vanto::Image> TagImg;
  // The picture when the level hands none; may be none, and then the image is off.
  std::shared_ptr<Vanto::Sprite> DefaultSprite;
  Vanto::AssetRef<Vanto::AudioClip> audioClip;
};

}  // namespace Game
