/*
 * Fits root canvases to the screen or camera viewport, chooses their scale factor and lists their
 * graphics for drawing and hit testing. The render mode, camera, plane distance and scale factor
 * setters finish in UpdateRect, which asks an enabled CanvasScaler on the same object for the
 * factor and then writes size, position and scale to the RectTransform. The scaler's own setters
 * only store values, which take effect at the next UpdateRect. Enabling registers the canvas with
 * the current UISystem, if there is one, and disabling removes it.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Platform.h"
#include "engine/core/Stagebit.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace Vanto {

static RegisterComponent<Canvas> registerCanvas("Canvas");
static RegisterComponent<CanvasScaler> registerCanvasScaler("CanvasScaler");

void Canvas::SetRenderMode(RenderMode m) {
  m_RenderMode = m;
  UpdateRect();
}

Camera* Canvas::WorldCamera() const { return m_Camera.Get(); }

void Canvas::WorldCamera(Camera* cam) {
  m_Camera = cam;
  UpdateRect();
}

// Null means that UI world space is read as screen pixels. Camera mode without a camera therefore
// returns null too, matching the pixel placement UpdateRect then uses; only world space falls back
// to the main camera.
Camera* Canvas::EventCamera() const {
  if (m_RenderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  if (m_RenderMode == RenderMode::WorldSpace) return m_Camera.Get() ? m_Camera.Get() : Camera::Main();
  return m_Camera.Get();
}

void Canvas::SortingOrder(int order) { m_SortingOrder = std::clamp(order, kMinSortingOrder, kMaxSortingOrder); }

void Canvas::PlaneDistance(float d) {
  m_PlaneDistance = d;
  UpdateRect();
}

// A zero or negative factor is ignored and the previous one stays, since UpdateRect divides by it.
void Canvas::ScaleFactor(float s) {
  if (s > 0) scaleFactor_ = s;
  UpdateRect();
}

// Looks at ancestors only, so a canvas with no canvas above it is a root even when others lie
// below it.
bool Canvas::IsRootCanvas() const {
  for (Transform* t = GetTransform() ? GetTransform()->Parent() : nullptr; t; t = t->Parent())
    if (t->GetStagebit()->GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::UpdateRect() {
  RectTransform* rt = GetRectTransform();
  if (!rt || !IsRootCanvas() || m_RenderMode == RenderMode::WorldSpace) return;
  float w = float(Screen::Width()), h = float(Screen::Height());
  Camera* cam = m_RenderMode == RenderMode::ScreenSpaceCamera ? m_Camera.Get() : nullptr;
  // A camera canvas covers its camera's viewport, so it lays out for the shape that is shown.
  Rect px = cam ? cam->PixelRect() : Rect{};
  if (cam && !cam->TargetTexture() && px.width > 0 && px.height > 0) {
    w = px.width;
    h = px.height;
  }
  // Runs after the viewport has replaced the screen size, because the factor must suit the area
  // really covered. A 1280 by 2272 area with factor 2 gives a rectangle of 640 by 1136 units.
  if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->Enabled()) scaleFactor_ = scaler->ScaleFactorFor(w, h);
  float s = scaleFactor_ > 0 ? scaleFactor_ : 1;
  Vector2 size{w / s, h / s};
  if (!(rt->AnchorMin() == Vector2{}) || !(rt->AnchorMax() == Vector2{}) || !(rt->Pivot() == Vector2{0.5f, 0.5f}) ||
      !(rt->SizeDelta() == size))
    rt->SetLayout({}, {}, {0.5f, 0.5f}, rt->AnchoredPosition(), size);

  Vector3 pos{w / 2, h / 2, 0};
  float unit = s;
  if (cam) {
    // The viewport's centre in the world, pushed along the view by the plane distance.
    Vector3 centre = cam->ScreenToWorldPoint({px.x + px.width / 2, px.y + px.height / 2, 0});
    Vector3 camPos = cam->GetTransform()->Position();
    pos = {centre.x, centre.y, camPos.z + m_PlaneDistance};
    // Twice the orthographic size is the view's height in world units, so dividing by its pixel
    // height gives world units per pixel. With size 5, 1000 pixels and factor 2, one UI unit is 2
    // * 10 / 1000 = 0.02 world units.
    unit = s * (2 * cam->OrthographicSize() / (px.height > 0 ? px.height : h));
  }
  if (!(rt->Position() == pos)) rt->Position(pos);
  Vector3 scale{unit, unit, unit};
  if (!(rt->LocalScale() == scale)) rt->LocalScale(scale);
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() const {
  std::vector<Graphic*> out;
  std::vector<Transform*> stack;
  GraphicsInDrawOrder(out, stack);
  return out;
}

void Canvas::GraphicsInDrawOrder(std::vector<Graphic*>& out, std::vector<Transform*>& stack) const {
  out.clear();
  stack.assign(1, GetTransform());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    Stagebit* s = t->GetStagebit();
    // Skipping here also drops the whole subtree, as the children are never pushed.
    if (!s->ActiveInHierarchy()) continue;
    for (Component* c : s->Components())
      if (auto* g = dynamic_cast<Graphic*>(c); g && g->Enabled()) out.push_back(g);
    // Pushed last to first so that the first child is popped next. A root A with children B and C,
    // where B holds D, is visited A, B, D, C.
    for (int i = t->ChildCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
  }
  // Depths are renumbered from 0 on every walk, so a graphic's Depth is only as fresh as the last
  // call.
  for (std::size_t i = 0; i < out.size(); ++i) out[i]->Depth(int(i));
}

void Canvas::ForceUpdateCanvases() { UISystem::ForceUpdate(); }

void Canvas::OnEnable() {
  if (UISystem* s = UISystem::Current()) s->AddCanvas(this);
  UpdateRect();
}

void Canvas::OnDisable() {
  if (UISystem* s = UISystem::Current()) s->RemoveCanvas(this);
}

void Canvas::Fields(FieldVisitor& v) {
  v("m_RenderMode", m_RenderMode);
  v("m_Camera", m_Camera);
  v("m_PlaneDistance", m_PlaneDistance);
  v("m_SortingLayerName", m_SortingLayerName);
  v("m_SortingOrder", m_SortingOrder);
  // The visitor writes the field directly, so the value read goes through the setter to be
  // clamped.
  if (v.Reading()) SortingOrder(m_SortingOrder);
}

float CanvasScaler::ScaleFactorFor(float w, float h) const {
  if (m_UiScaleMode == ScaleMode::ConstantPixelSize || m_ReferenceResolution.x <= 0 || m_ReferenceResolution.y <= 0 || w <= 0 ||
      h <= 0)
    return m_ScaleFactor > 0 ? m_ScaleFactor : 1;
  float sx = w / m_ReferenceResolution.x, sy = h / m_ReferenceResolution.y;
  // Expand takes the smaller ratio, so the whole reference area fits; Shrink takes the larger, so
  // the canvas never exceeds the reference size. For a 1280 by 1136 screen and a 640 by 1136
  // reference the ratios are 2 and 1: Expand gives 1, Shrink 2, and match 0.5 about 1.41.
  switch (m_ScreenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(sx, sy);
    case ScreenMatchMode::Shrink: return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  // Interpolating the logarithms keeps match 0.5 fair: a screen twice as wide and half as
  // high as the reference keeps scale 1.
  float logScale = Mathf::LerpUnclamped(std::log2(sx), std::log2(sy), Mathf::Clamp01(m_MatchWidthOrHeight));
  return std::exp2(logScale);
}

void CanvasScaler::Fields(FieldVisitor& v) {
  v("m_UiScaleMode", m_UiScaleMode);
  v("m_ReferenceResolution", m_ReferenceResolution);
  v("m_ScreenMatchMode", m_ScreenMatchMode);
  v("m_MatchWidthOrHeight", m_MatchWidthOrHeight);
  v("m_ScaleFactor", m_ScaleFactor);
  if (v.Reading()) m_MatchWidthOrHeight = Mathf::Clamp01(m_MatchWidthOrHeight);
}

}  // namespace Vanto
