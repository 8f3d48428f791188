// A card of the card book: a closed book while the level is locked, an open one with the
// level's picture once it is open, a pass mark once it is won, and a raised look while
// selected. The cards stand in the scene; their button reports taps.
#pragma once

#include "engine/core/Object.h"
#include "game/stages/StageItem.h"

namespace Vanto {
class Image;
class Stagebit;
class Text;
}  // namespace Vanto

namespace Kordo {
class KDButtonScale;
}

namespace Game {

class CardStageOutLine;

class CardStageItem : public StageItem {
public:
  void InitData(const std::string& levelID, int levelNum, int lockType) override;
  // The sprite of that name from the loaded atlases; a name no atlas holds leaves the image
  // without a sprite (and warns once, naming it).
  void SetLevelImg(const std::string& imgUrl) override;

  void Start() override;
  void OnDestroy() override;
  void Fields(Vanto::FieldVisitor& v) override;

  // The card's button: m_Button, else the one on the card's own object (kept once found).
  Kordo::KDButtonScale* Button();

  Vanto::Ref<Vanto::Stagebit> m_BookClose;
  Vanto::Ref<Vanto::Stagebit> m_Booking;
  Vanto::Ref<Vanto::Stagebit> m_BookOpen;
  Vanto::Ref<Vanto::Stagebit> m_Pass;
  Vanto::Ref<Vanto::Image> m_BookImg;
  Vanto::Ref<Vanto::Text> m_LevelTxt;
  Vanto::Ref<Kordo::KDButtonScale> m_Button;

protected:
  void applyLock() override;
  void applySelect() override;

private:
  void onClickItem();
  // The outline component on the picture, when the content gives it one.
  CardStageOutLine* outline() const;
};

}  // namespace Game
