/*
 * Holds the state behind a drawn UI image and turns it into quads. Setters return early when
 * nothing changes; otherwise a new sprite marks everything dirty, while type and border mark only
 * the vertices. PopulateMesh later reads that state together with the resolved rectangle and
 * appends one quad, or up to nine for a sliced image.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"

namespace Vanto {

static RegisterComponent<Image> registerImage("Image");

void Image::SetSprite(std::shared_ptr<Sprite> s) {
  if (s == sprite_) return;
  sprite_ = std::move(s);
  // Keeps the reference that Fields visits in step with the sprite; the override is not recorded
  // there.
  m_Sprite = sprite_ ? sprite_->Reference() : std::string();
  SetAllDirty();
}

void Image::OverrideSprite(std::shared_ptr<Sprite> s) {
  if (s == overrideSprite_) return;
  overrideSprite_ = std::move(s);
  SetAllDirty();
}

void Image::Type(ImageType t) {
  if (t == m_Type) return;
  m_Type = t;
  SetVerticesDirty();
}

void Image::Border(Vector4 b) {
  if (b == m_Border) return;
  m_Border = b;
  SetVerticesDirty();
}

void Image::SetNativeSize() {
  const Sprite* s = ActiveSprite().get();
  RectTransform* rt = GetRectTransform();
  if (!s || !rt) return;
  Rect r = s->TextureRect();
  rt->SetSizeWithCurrentAnchors(0, r.width);
  rt->SetSizeWithCurrentAnchors(1, r.height);
  SetVerticesDirty();
}

void Image::PopulateMesh(std::vector<UIVertex>& out) {
  RectTransform* rt = GetRectTransform();
  if (!rt) return;
  Rect r = rt->GetRect();
  const Sprite* s = ActiveSprite().get();
  Vector4 b = m_Border;  // left, bottom, right, top
  if (m_Type != ImageType::Sliced || !s || b == Vector4{}) {
    AddQuad(out, r, m_Color);
    return;
  }
  Rect tr = s->TextureRect();
  // The texture coordinates below divide by these sizes, so an empty texture rectangle draws
  // nothing.
  if (tr.width <= 0 || tr.height <= 0) return;
  // Borders one UI unit per sprite pixel, shrunk together when the rectangle is too small.
  float fx = b.x + b.z > r.width && b.x + b.z > 0 ? r.width / (b.x + b.z) : 1;
  // With borders of 30 and 30 in a height of 40, fy is 40/60 and each border becomes 20 high,
  // leaving no middle row.
  float fy = b.y + b.w > r.height && b.y + b.w > 0 ? r.height / (b.y + b.w) : 1;
  float xs[4] = {r.x, r.x + b.x * fx, r.xMax() - b.z * fx, r.xMax()};
  float ys[4] = {r.y, r.y + b.y * fy, r.yMax() - b.w * fy, r.yMax()};
  // Texture coordinates use the unshrunk border, so a squeezed corner still shows its whole part
  // of the sprite.
  float us[4] = {0, b.x / tr.width, 1 - b.z / tr.width, 1};
  float vs[4] = {0, b.y / tr.height, 1 - b.w / tr.height, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Skips cells without area, such as the column of a zero border.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      AddQuad(out, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, m_Color,
              {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]});
    }
}

void Image::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("m_Sprite", m_Sprite);
  v("m_Type", m_Type);
  v("m_Border", m_Border);
  if (v.Reading()) {
    sprite_ = m_Sprite.empty() ? nullptr : LoadSpriteReference(m_Sprite);
    if (!sprite_ && !m_Sprite.empty()) {
      const ContentContext& ctx = v.Context();
      Debug::LogError(ctx.file + ": " + ctx.where + ": missing sprite \"" + m_Sprite + "\"");
    }
  }
}

}  // namespace Vanto
