// One entry of the achievements scene: the achievement's picture once earned, the template's
// own look before.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Vanto {
class Image;
class Text;
}  // namespace Vanto

namespace Game {

class AchievementVo;

class AchievementItem : public Vanto::Component {
public:
  // An empty path clears the override (the not-yet-earned look); otherwise the atlas sprite of
  // that name takes its place, or none (with a warning) when no atlas holds it.
  void SetAchievementImage(const std::string& path);
  // The title in the device's language, when the item has a title text.
  void SetTitle(const AchievementVo& vo);

  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Vanto::Image> m_Img;
  Vanto::Ref<Vanto::Text> m_Title;
};

}  // namespace Game
