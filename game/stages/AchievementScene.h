// The achievements scene: every achievement of the table in id order, earned ones with their
// picture. Built once per visit from the saved progress.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Content.h"
#include "engine/core/Object.h"

namespace Vanto {
class ScrollView;
}

namespace Game {

class AchievementItem;

class AchievementScene : public Vanto::Component {
public:
  AchievementScene();

  void Start() override;
  void Fields(Vanto::FieldVisitor& v) override;

  void ClickBack();

  Vanto::TemplateRef m_ItemMould;
  Vanto::Ref<Vanto::ScrollView> m_ScrollView;
  std::vector<Vanto::Ref<AchievementItem>> m_Items;
};

}  // namespace Game
