// One slot of the bag: an item's icon and its pile count, dragged out of the bag's list onto
// the scene (its ScrollRectDragComponent hands the drag over to StartDrag).
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/input/DragManager.h"

namespace Vanto {
class Image;
class Text;
}  // namespace Vanto

namespace Game {

class BagItemVo;

class BagItem : public Vanto::Component, public Kordo::IDrag {
public:
  static constexpr const char* DragItemMould = "DragItem";

  void Fields(Vanto::FieldVisitor& v) override;

  void Init(std::shared_ptr<BagItemVo> record);
  int PileNum() const { return m_PileNum; }
  // Negative values count as 0; the count shows only above 1.
  void PileNum(int v);
  void Destroy();
  // Builds the entry under the HUD's drag layer and tells the bag; null (no drag) when there is
  // no drag layer or the item's drag template cannot be built.
  std::shared_ptr<Kordo::DragDataInfo> StartDrag() override;

  const std::shared_ptr<BagItemVo>& Vo() const { return m_Vo; }

  Vanto::Ref<Vanto::Image> m_Image;
  Vanto::Ref<Vanto::Text> m_NumTxt;
  std::shared_ptr<BagItemVo> m_Vo;
  int m_PileNum = 0;
};

}  // namespace Game
