#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Stagebit.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace Vanto {
namespace {

// Sprite-less graphics draw this: a small white picture tinted by the vertex colour.
const Sprite& WhiteSprite() {
  static const std::shared_ptr<Sprite> white = [] {
    PixelImage img(4, 4);
    std::fill(img.rgba.begin(), img.rgba.end(), std::uint8_t(255));
    return Sprite::Create(std::make_shared<Texture>(std::move(img)), {0, 0, 4, 4});
  }();
  return *white;
}

bool Near(Vector2 a, Vector2 b, float eps) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

// One quad of the triangle list: the corners at the uv extremes. False when the six vertices
// are not a rectangle in uv (then the device cannot draw them as one quad).
struct QuadCorners {
  const UIVertex *a = nullptr, *u = nullptr, *v = nullptr, *uv = nullptr;  // (u0,v0) (u1,v0) (u0,v1) (u1,v1)
  float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
};
bool FindQuad(const UIVertex* t, QuadCorners& q) {
  q.u0 = q.u1 = t[0].uv.x;
  q.v0 = q.v1 = t[0].uv.y;
  for (int i = 1; i < 6; ++i) {
    q.u0 = std::min(q.u0, t[i].uv.x), q.u1 = std::max(q.u1, t[i].uv.x);
    q.v0 = std::min(q.v0, t[i].uv.y), q.v1 = std::max(q.v1, t[i].uv.y);
  }
  constexpr float eps = 1e-5f;
  for (int i = 0; i < 6; ++i) {
    Vector2 uv = t[i].uv;
    if (Near(uv, {q.u0, q.v0}, eps)) q.a = &t[i];
    else if (Near(uv, {q.u1, q.v0}, eps)) q.u = &t[i];
    else if (Near(uv, {q.u0, q.v1}, eps)) q.v = &t[i];
    else if (Near(uv, {q.u1, q.v1}, eps)) q.uv = &t[i];
    else return false;
  }
  return q.a && q.u && q.v && q.uv;
}

}  // namespace

void Graphic::SetColor(Vanto::Color c) {
  if (c == m_Color) return;
  m_Color = c;
  SetVerticesDirty();
}

void Graphic::SetMaterial(std::shared_ptr<Material> m) {
  if (m == material_) return;
  material_ = std::move(m);
  SetMaterialDirty();
}

void Graphic::SetVerticesDirty() {
  verticesDirty_ = true;
  if (UISystem* s = UISystem::Current()) s->QueueGraphic(this);
}

void Graphic::SetMaterialDirty() {
  materialDirty_ = true;
  if (UISystem* s = UISystem::Current()) s->QueueGraphic(this);
}

void Graphic::SetAllDirty() {
  SetVerticesDirty();
  SetMaterialDirty();
}

void Graphic::RebuildGraphic() {
  Stagebit* s = GetStagebit();
  if (verticesDirty_) {
    verticesDirty_ = false;
    triangles_.clear();
    PopulateMesh(triangles_);
    for (Component* c : s->Components())
      if (auto* m = dynamic_cast<MeshModifier*>(c); m && c->Enabled()) m->ModifyMesh(triangles_);
  }
  if (materialDirty_) {
    materialDirty_ = false;
    std::shared_ptr<Material> m = material_;
    for (Component* c : s->Components())
      if (auto* mod = dynamic_cast<MaterialModifier*>(c); mod && c->Enabled()) m = mod->GetModifiedMaterial(m);
    materialForRendering_ = std::move(m);
  }
}

void Graphic::PopulateMesh(std::vector<UIVertex>& out) {
  if (RectTransform* rt = GetRectTransform()) AddQuad(out, rt->GetRect(), m_Color);
}

void Graphic::AddQuad(std::vector<UIVertex>& out, Vanto::Rect r, Vanto::Color c, Vanto::Rect uv) const {
  UIVertex bl{{r.x, r.y, 0}, c, {uv.x, uv.y}};
  UIVertex tl{{r.x, r.yMax(), 0}, c, {uv.x, uv.yMax()}};
  UIVertex tr{{r.xMax(), r.yMax(), 0}, c, {uv.xMax(), uv.yMax()}};
  UIVertex br{{r.xMax(), r.y, 0}, c, {uv.xMax(), uv.y}};
  out.insert(out.end(), {bl, tl, tr, tr, br, bl});
}

UIScreenMap Graphic::ScreenMap() const {
  RectTransform* rt = GetRectTransform();
  Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
  return ScreenMap(canvas ? canvas->EventCamera() : nullptr);
}

UIScreenMap Graphic::ScreenMap(const Camera* cam) const {
  const Transform* t = GetTransform();
  auto toScreen = [&](Vector3 local) {
    Vector3 w = t->TransformPoint(local);
    if (!cam) return Vector2{w.x, w.y};
    Vector3 s = cam->WorldToScreenPoint(w);
    return Vector2{s.x, s.y};
  };
  Vector2 o = toScreen({0, 0, 0});
  return {o, toScreen({1, 0, 0}) - o, toScreen({0, 1, 0}) - o};
}

void Graphic::DrawGraphic(RenderSystem& rs, const UIDrawContext& ctx) {
  const Sprite* sprite = MainSprite();
  if (!sprite || !sprite->GetTexture()) sprite = &WhiteSprite();
  Rect tr = sprite->TextureRect();
  const float targetH = float(rs.TargetHeight());
  for (std::size_t i = 0; i + 6 <= triangles_.size(); i += 6) {
    QuadCorners q;
    if (!FindQuad(&triangles_[i], q)) continue;
    // A clear quad changes no pixel (an invisible hit area): drawing it would still cost a
    // stretch of its picture, the whole rectangle in the software renderer.
    if (q.a->color.a <= 0) continue;
    Vector2 a = ctx.map(q.a->position), eu = ctx.map(q.u->position) - a, ev = ctx.map(q.v->position) - a;
    float w = eu.Magnitude(), h = ev.Magnitude();
    if (w < 1e-3f || h < 1e-3f) continue;
    // A rotation takes the u edge to its direction; a negative cross product means mirrored.
    float angle = std::atan2(eu.y, eu.x) * Mathf::Rad2Deg;
    bool flipX = false, flipY = eu.x * ev.y - eu.y * ev.x < 0;
    if (std::fabs(angle) > 90.01f) {  // half a turn is both flips: keeps mirrors unrotated
      angle += angle > 0 ? -180 : 180;
      flipX = !flipX;
      flipY = !flipY;
    }
    if (std::fabs(angle) < 0.01f) angle = 0;
    Vector2 c = a + (eu + ev) * 0.5f;
    Rect dest{c.x - w / 2, c.y - h / 2, w, h};  // screen, bottom-left origin
    float u0 = q.u0, u1 = q.u1, v0 = q.v0, v1 = q.v1;
    if (ctx.clipped) {
      Rect k = ctx.clip;
      if (dest.x >= k.xMax() || dest.xMax() <= k.x || dest.y >= k.yMax() || dest.yMax() <= k.y) continue;
      if (angle == 0) {
        // Cut the quad to the mask and the picture with it (u runs right unless flipped in x,
        // v runs up unless flipped in y).
        float l = std::max(0.0f, k.x - dest.x) / w, r = std::max(0.0f, dest.xMax() - k.xMax()) / w;
        float b = std::max(0.0f, k.y - dest.y) / h, t = std::max(0.0f, dest.yMax() - k.yMax()) / h;
        float du = u1 - u0, dv = v1 - v0;
        if (flipX) std::swap(l, r);
        if (flipY) std::swap(b, t);
        u0 += du * l, u1 -= du * r, v0 += dv * b, v1 -= dv * t;
        if (flipX) std::swap(l, r);
        if (flipY) std::swap(b, t);
        dest = {dest.x + l * w, dest.y + b * h, w * (1 - l - r), h * (1 - b - t)};
        if (dest.width <= 0 || dest.height <= 0) continue;
      }
    }
    if (angle == 0) {
      // Whole-pixel edges, each rounded once, so the pieces of a sliced image meet without
      // a seam; the picture follows the cut.
      float x0 = std::round(dest.x), x1 = std::round(dest.xMax()), y0 = std::round(dest.y), y1 = std::round(dest.yMax());
      if (x1 <= x0 || y1 <= y0) continue;
      dest = {x0, y0, x1 - x0, y1 - y0};
    }
    DrawQuad d;
    d.texture = sprite->GetTexture().get();
    d.source = {tr.x + u0 * tr.width, tr.y + (1 - v1) * tr.height, (u1 - u0) * tr.width, (v1 - v0) * tr.height};
    d.dest = {dest.x, targetH - dest.yMax(), dest.width, dest.height};
    d.center = {dest.width / 2, dest.height / 2};
    d.angle = -angle;
    d.flipX = flipX;
    d.flipY = flipY;
    d.color = q.a->color;
    d.material = materialForRendering_.get();
    rs.Device().Draw(d);
  }
}

bool Graphic::Raycast(Vector2 screen) const {
  if (!m_RaycastTarget || !IsActiveAndEnabled()) return false;
  RectTransform* rt = GetRectTransform();
  return rt && rt->ContainsScreenPoint(screen);
}

void Graphic::OnEnable() { SetAllDirty(); }

void Graphic::OnDisable() {}

void Graphic::Fields(FieldVisitor& v) {
  v("m_Color", m_Color);
  v("m_RaycastTarget", m_RaycastTarget);
  v("m_Material", material_);
  if (v.Reading()) SetAllDirty();
}

}  // namespace Vanto
