/*
 * Collects the active cameras in drawing order and converts between target pixels and world units.
 * The target's size, from a texture or the screen, gives the pixel viewport, and that together
 * with the orthographic size gives the visible extents the conversions scale by. They read only
 * the position of the camera's transform, so its rotation has no effect on them. A render request
 * goes straight to the current render system or is left as a flag until one picks it up.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Platform.h"
#include "engine/core/Stagebit.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace Vanto {

static RegisterComponent<Camera> registerCamera("Camera");

std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> out;
  AllCameras(out);
  return out;
}

// Without a current App the result is empty, not an error.
void Camera::AllCameras(std::vector<Camera*>& out) {
  out.clear();
  App* app = App::Current();
  if (!app) return;
  app->GetWorld().ForEachActiveComponent([&](Component* c) {
    if (auto* cam = dynamic_cast<Camera*>(c)) out.push_back(cam);
  });
  // Usually in order already; a stable sort takes a buffer from the heap each time.
  const auto byDepth = [](Camera* a, Camera* b) { return a->m_Depth < b->m_Depth; };
  if (!std::is_sorted(out.begin(), out.end(), byDepth)) std::stable_sort(out.begin(), out.end(), byDepth);
}

// Follows the order of the tag search; depth plays no part.
Camera* Camera::Main() {
  for (Stagebit* s : Stagebit::FindStagebitsWithTag("MainCamera"))
    for (Camera* c : s->GetComponents<Camera>())
      if (c->Enabled()) return c;
  return nullptr;
}

// Dropping m_TargetTexture lets a null argument really mean the screen, as the getters would
// otherwise fall back to the content's texture. A stored size of 0 stands for the screen's size.
void Camera::TargetTexture(std::shared_ptr<RenderTexture> texture) {
  targetTexture_ = std::move(texture);
  m_TargetTexture = {};
  if (targetTexture_) SetTargetSize(targetTexture_->Width(), targetTexture_->Height());
  else targetW_ = targetH_ = 0;
}

// The flag is cleared before drawing, so a request left from earlier does not render the camera a
// second time.
void Camera::Render() {
  if (RenderSystem* rs = RenderSystem::Current()) {
    renderRequested_ = false;
    rs->RenderCamera(*this);
  } else {
    renderRequested_ = true;
  }
}

// The content's texture is asked for its size each time, while one set by code uses the size
// stored when it was assigned.
int Camera::TargetWidth() const {
  if (!targetTexture_ && m_TargetTexture) return m_TargetTexture->Width();
  return targetW_ > 0 ? targetW_ : Screen::Width();
}
int Camera::TargetHeight() const {
  if (!targetTexture_ && m_TargetTexture) return m_TargetTexture->Height();
  return targetH_ > 0 ? targetH_ : Screen::Height();
}

// A viewport of {0.5, 0, 0.5, 1} on an 800x600 target gives {400, 0, 400, 600}.
Rect Camera::PixelRect() const {
  float w = float(TargetWidth()), h = float(TargetHeight());
  return {m_ViewportRect.x * w, m_ViewportRect.y * h, m_ViewportRect.width * w, m_ViewportRect.height * h};
}

float Camera::Aspect() const {
  Rect r = PixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

// Turns the pixel into an offset of -1..1 from the viewport's centre, then scales it by the half
// extents. At 800x600 with size 5 and the camera at the origin, pixel (800, 300) gives x = 6.67, y
// = 0. An empty viewport maps to the camera's own x and y.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Rect r = PixelRect();
  Vector3 p = GetTransform()->Position();
  float halfH = m_OrthographicSize, halfW = m_OrthographicSize * Aspect();
  float nx = r.width > 0 ? (screen.x - r.x - r.width / 2) / (r.width / 2) : 0;
  float ny = r.height > 0 ? (screen.y - r.y - r.height / 2) / (r.height / 2) : 0;
  return {p.x + nx * halfW, p.y + ny * halfH, p.z + screen.z};
}

// The inverse of ScreenToWorldPoint; z becomes the distance from the camera along the z axis.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Rect r = PixelRect();
  Vector3 p = GetTransform()->Position();
  float halfH = m_OrthographicSize, halfW = m_OrthographicSize * Aspect();
  float nx = halfW != 0 ? (world.x - p.x) / halfW : 0;
  float ny = halfH != 0 ? (world.y - p.y) / halfH : 0;
  return {r.x + r.width / 2 + nx * r.width / 2, r.y + r.height / 2 + ny * r.height / 2, world.z - p.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  Rect r = PixelRect();
  return ScreenToWorldPoint({r.x + v.x * r.width, r.y + v.y * r.height, v.z});
}

// Orthographic rays are parallel, so only the origin varies with the pixel; it lies on the near
// plane.
Ray Camera::ScreenPointToRay(Vector3 screen) const {
  Vector3 o = ScreenToWorldPoint({screen.x, screen.y, m_NearClipPlane});
  return {o, {0, 0, 1}};
}

// Runtime state such as targetTexture_ and the pending render request is not visited.
void Camera::Fields(FieldVisitor& v) {
  v("m_Orthographic", m_Orthographic);
  v("m_OrthographicSize", m_OrthographicSize);
  v("m_NearClipPlane", m_NearClipPlane);
  v("m_FarClipPlane", m_FarClipPlane);
  v("m_Depth", m_Depth);
  v("m_BackgroundColor", m_BackgroundColor);
  v("m_ClearFlags", m_ClearFlags);
  v("m_CullingMask", m_CullingMask);
  v("m_ViewportRect", m_ViewportRect);
  v("m_TargetTexture", m_TargetTexture);
}

}  // namespace Vanto
