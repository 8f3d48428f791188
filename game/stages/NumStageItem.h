// A number-grid item: the level's number in a colour for normal, selected and locked, and a
// highlight image while selected. Built at run time from an object template.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/events/EventHandlers.h"
#include "game/stages/StageItem.h"

namespace Vanto {
class Image;
class Text;
}  // namespace Vanto

namespace Game {

class NumStageItem : public StageItem, public Vanto::IPointerClickHandler {
public:
  void InitData(const std::string& levelID, int levelNum, int lockType) override;
  // The number grid shows no pictures.
  void SetLevelImg(const std::string&) override {}

  void OnPointerClick(Vanto::PointerEventData& e) override;
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Vanto::Text> m_NumTxt;
  Vanto::Ref<Vanto::Image> m_SelectedImg;
  Vanto::Color m_NormaledColor{1, 1, 1, 1};
  Vanto::Color m_SelectedColor{1, 0.85f, 0.3f, 1};
  Vanto::Color m_DisableColor{0.6f, 0.6f, 0.6f, 1};

protected:
  void applyLock() override;
  void applySelect() override;

private:
  void textColor(Vanto::Color c);
  void selectedImg(bool on);
};

}  // namespace Game
