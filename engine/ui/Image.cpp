#include "engine/ui/Image.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace Vanto {

static RegisterComponent<UIImage> registerImage("Image");

void UIImage::SetSprite(std::shared_ptr<Sprite> s) {
  if (s == sprite_) return;
  sprite_ = std::move(s);
  SetAllDirty();
}

void UIImage::OverrideSprite(std::shared_ptr<Sprite> s) {
  if (s == overrideSprite_) return;
  overrideSprite_ = std::move(s);
  SetAllDirty();
}

void UIImage::SetNativeSize() {
  // Sprite pixel sizes arrive with the renderer's sprites; until then the rectangle stays.
}

void UIImage::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("m_Sprite", m_Sprite);
}

}  // namespace Vanto
