#include "engine/ui/Image.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace Vanto {

static RegisterComponent<Image> registerImage("Image");

void Image::SetSprite(std::shared_ptr<Sprite> s) {
  if (s == sprite_) return;
  sprite_ = std::move(s);
  SetAllDirty();
}

void Image::OverrideSprite(std::shared_ptr<Sprite> s) {
  if (s == overrideSprite_) return;
  overrideSprite_ = std::move(s);
  SetAllDirty();
}

void Image::SetNativeSize() {
  // Sprite pixel sizes arrive with the renderer's sprites; until then the rectangle stays.
}

void Image::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("m_Sprite", m_Sprite);
}

}  // namespace Vanto
