/*
 * Lists enabled raycasters in the current event registry and turns the 2D colliders under a
 * pointer into raycast results. A raycast goes from the screen position to a camera ray, then to a
 * physics query, and each hit is given its drawing order before the filter may drop it. The
 * registered flag pairs each adding with one removal, whether by disabling or by destruction.
 */
#include "engine/events/Raycaster.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/events/EventRegistry.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace Vanto {

static RegisterComponent<Physics2DRaycaster> registerPhysics2DRaycaster("Physics2DRaycaster");

namespace {
Physics2DRaycaster::SortingLookup g_sortingLookup = nullptr;
}

void BaseRaycaster::OnEnable() {
  // Without a current registry the flag stays false, so a later enable can still add this
  // raycaster.
  if (auto* reg = detail::EventRegistry::Current(); reg && !registered_) {
    reg->raycasters.push_back(this);
    registered_ = true;
  }
}

void BaseRaycaster::OnDisable() {
  if (!registered_) return;
  if (auto* reg = detail::EventRegistry::Current()) detail::EventRegistry::Remove(reg->raycasters, this);
  registered_ = false;
}

BaseRaycaster::~BaseRaycaster() { OnDisable(); }

// Returns a copy, so a caller can walk it while raycasters are enabled or disabled.
std::vector<BaseRaycaster*> BaseRaycaster::All() {
  auto* reg = detail::EventRegistry::Current();
  return reg ? reg->raycasters : std::vector<BaseRaycaster*>{};
}

void Physics2DRaycaster::SetSortingLookup(SortingLookup lookup) { g_sortingLookup = lookup; }

Camera* Physics2DRaycaster::EventCamera() const { return GetComponent<Camera>(); }

void Physics2DRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) {
  Camera* cam = EventCamera();
  if (!cam || !cam->IsActiveAndEnabled()) return;
  Vector2 pos = eventData.position;
  if (!cam->PixelRect().Contains(pos)) return;
  auto* world = PhysicsWorld2D::Current();
  if (!world) return;
  // With no limit set, room for every collider is enough, because the query reports a collider at
  // most once.
  std::size_t limit = m_MaxRayIntersections > 0 ? std::size_t(m_MaxRayIntersections) : world->ColliderCount();
  // The buffer only grows; the span below cuts it to limit, so leftover room from an earlier call
  // does not admit more hits.
  if (hits_.size() < limit) hits_.resize(limit);
  Ray ray = cam->ScreenPointToRay({pos.x, pos.y, 0});
  float distance = cam->FarClipPlane() - cam->NearClipPlane();
  int n = Physics2D::GetRayIntersectionNonAlloc(ray, std::span(hits_.data(), limit), distance,
                                                cam->CullingMask() & m_EventMask);
  int index = 0;
  for (int i = 0; i < n; ++i) {
    const RaycastHit2D& h = hits_[std::size_t(i)];
    Stagebit* s = h.collider->GetStagebit();
    RaycastResult r;
    r.stagebit = s;
    r.module = this;
    r.distance = h.distance;
    // A 2D hit has no depth, so z comes from the collider's object.
    r.worldPosition = Vector3(h.point.x, h.point.y, h.collider->GetTransform()->Position().z);
    r.worldNormal = Vector3(h.normal);
    r.screenPosition = pos;
    if (g_sortingLookup) {
      g_sortingLookup(s, r.sortingLayer, r.sortingOrder);
    } else if (const auto* drawn = s->GetComponent<Renderer>()) {
      // Hits sort as the picture does: what is drawn on top is hit first.
      r.sortingLayer = SortingLayer::GetLayerValueFromID(drawn->sortingLayerID());
      r.sortingOrder = drawn->sortingOrder();
    }
    // A dropped hit takes no index: of three hits with the second refused, the others get 0 and 1.
    if (!FilterHit(r)) continue;
    r.index = index++;
    results.push_back(r);
  }
}

void Physics2DRaycaster::Fields(FieldVisitor& v) {
  v("m_MaxRayIntersections", m_MaxRayIntersections);
  v("m_EventMask", m_EventMask);
}

}  // namespace Vanto
