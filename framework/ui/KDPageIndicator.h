// The row of page dots under a pager: one dot per page, the current one drawn with the
// selected picture; tapping a dot eases the pager to that page.
#pragma once

#include <memory>

#include "engine/core/Object.h"
#include "engine/events/EventData.h"
#include "engine/ui/UIBehaviour.h"

namespace Vanto {
class Material;
class RectTransform;
class Sprite;
}  // namespace Vanto

namespace Kordo {

class IKDPage;

class KDPageIndicator : public Vanto::UIBehaviour {
public:
  void Build(int count);
  void ShowPage(int pageIndex);
  // The pager the dots drive. It must be an engine object (a component): the dots hold it by
  // its checked handle, so a dot tapped after the pager is gone does nothing.
  void iPage(IKDPage* page);
  IKDPage* iPage() const;
  void OnPageItemClick(Vanto::Stagebit* go, Vanto::PointerEventData* e);
  int prevPage() const { return m_prevPage; }

  void Fields(Vanto::FieldVisitor& v) override;

  std::shared_ptr<Vanto::Sprite> defaultState;
  std::shared_ptr<Vanto::Sprite> selectedState;
  bool interactive = true;
  float space = 0;
  std::shared_ptr<Vanto::Material> material;

private:
  void setDot(int index, const std::shared_ptr<Vanto::Sprite>& sprite);

  float m_PageItemWidth = 0;
  float m_PageItemHeight = 0;
  int m_prevPage = 0;
  Vanto::Ref<Vanto::RectTransform> m_layer;
  Vanto::Ref<Vanto::Object> m_IPage;
};

}  // namespace Kordo
