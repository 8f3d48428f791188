#include "engine/ui/Graphic.h"

#include "engine/core/Stagebit.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace Vanto {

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
  if (v.Reading()) SetAllDirty();
}

}  // namespace Vanto
