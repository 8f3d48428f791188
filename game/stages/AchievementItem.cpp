// An entry of the achievements scene.
#include "game/stages/AchievementItem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Language.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/launch/LWAtlasManager.h"
#include "game/stages/AchievementVo.h"

namespace Game {

// Puts one achievement's picture and title into the image and text that the template refers to.
// Either reference may be unset, in which case its setter does nothing.
static Vanto::RegisterComponent<AchievementItem> registerAchievementItem("AchievementItem");

void AchievementItem::Fields(Vanto::FieldVisitor& v) {
  v("m_Img", m_Img);
  v("m_Title", m_Title);
}

void AchievementItem::SetAchievementImage(const std::string& path) {
  Vanto::Image* img = m_Img.Get();
  if (!img) return;
  if (path.empty()) {
    img->OverrideSprite(nullptr);
    return;
  }
  auto sprite = LWAtlasManager::SP().GetSprite(path);
  if (!sprite)
    Vanto::Debug::LogWarning("AchievementItem: no loaded atlas holds the achievement picture \"" + path +
                             "\"; add it to SpriteAtlas/Achievement");
  // After a failed lookup this passes null, so a picture set by an earlier call does not stay on
  // the item.
  img->OverrideSprite(std::move(sprite));
}

void AchievementItem::SetTitle(const AchievementVo& vo) {
  Vanto::Text* title = m_Title.Get();
  if (!title) return;
  // Pick answers with a pointer: when it is null, the text keeps what it already shows.
  if (const std::string* text = Vanto::Language::Pick(vo.LangTxt, Vanto::Language::SystemKey())) title->SetText(*text);
}

}  // namespace Game
