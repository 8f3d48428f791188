/*
 * Turns box, circle and polygon settings into Box2D shapes, cutting outlines that cannot be used
 * whole into triangles. The setters store a value and mark the collider dirty; the physics world
 * calls BuildShapes at its next sync with the object's scale. Enabling adds a collider to the
 * current world and disabling takes it out, with world_ as the sign of membership.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace Vanto {

static RegisterComponent<BoxCollider2D> registerBox("BoxCollider2D");
static RegisterComponent<CircleCollider2D> registerCircle("CircleCollider2D");
static RegisterComponent<PolygonCollider2D> registerPolygon("PolygonCollider2D");

namespace {

// Twice the signed area of the triangle, positive for a counter-clockwise turn: (0,0), (1,0),
// (0,1) gives 1, and swapping the last two gives -1.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Box2D asserts on slivers; they are dropped here instead.
bool Sound(Vector2 a, Vector2 b, Vector2 c) {
  // Points arrive already scaled, so an edge of 0.5 on an object scaled to 0.01 measures 0.005 and
  // fails.
  constexpr float minEdge = 0.01f;
  return std::fabs(Cross(a, b, c)) > 1e-5f && Vector2::Distance(a, b) > minEdge &&
         Vector2::Distance(b, c) > minEdge && Vector2::Distance(c, a) > minEdge;
}

// The points must form a convex outline within Box2D's vertex limit; callers see to that.
void AddPolygon(const std::vector<Vector2>& pts, std::vector<std::unique_ptr<b2Shape>>& out) {
  std::vector<b2Vec2> v;
  for (Vector2 p : pts) v.push_back({p.x, p.y});
  auto shape = std::make_unique<b2PolygonShape>();
  shape->Set(v.data(), int32(v.size()));
  out.push_back(std::move(shape));
}

// Expects counter-clockwise corners. A point on an edge counts as inside, which stops an ear from
// being clipped across it.
bool PointInTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Splits a simple outline into triangles by clipping ears; a self-crossing outline keeps what
// could be clipped.
void Triangulate(std::vector<Vector2> pts, std::vector<std::unique_ptr<b2Shape>>& out) {
  float area = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    Vector2 a = pts[i], b = pts[(i + 1) % pts.size()];
    area += a.x * b.y - b.x * a.y;
  }
  // The sum is twice the signed area, negative for a clockwise outline. The ear test below takes a
  // positive turn as convex, so such an outline is reversed.
  if (area < 0) std::reverse(pts.begin(), pts.end());
  std::size_t guard = pts.size() * pts.size();
  // A pass removes one corner or ends the loop, so six corners give at most four triangles: three
  // clipped and the one left over.
  while (pts.size() > 3 && guard-- > 0) {
    bool clipped = false;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      std::size_t ip = (i + pts.size() - 1) % pts.size(), in = (i + 1) % pts.size();
      Vector2 a = pts[ip], b = pts[i], c = pts[in];
      if (Cross(a, b, c) <= 0) continue;  // reflex corner
      bool empty = true;
      for (std::size_t j = 0; j < pts.size() && empty; ++j)
        if (j != ip && j != i && j != in && PointInTriangle(pts[j], a, b, c)) empty = false;
      if (!empty) continue;
      // A sliver is still cut from the outline, only without a shape, so that clipping can go on.
      if (Sound(a, b, c)) AddPolygon({a, b, c}, out);
      pts.erase(pts.begin() + std::ptrdiff_t(i));
      clipped = true;
      // The indices have shifted after the erase, so the search starts again.
      break;
    }
    if (!clipped) break;
  }
  if (pts.size() == 3 && Cross(pts[0], pts[1], pts[2]) > 0 && Sound(pts[0], pts[1], pts[2])) AddPolygon(pts, out);
}

bool IsConvex(const std::vector<Vector2>& pts) {
  int sign = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    float c = Cross(pts[i], pts[(i + 1) % pts.size()], pts[(i + 2) % pts.size()]);
    // A corner without a turn fails the test, so a square with an extra point midway along a side
    // goes to Triangulate.
    if (std::fabs(c) < 1e-7f) return false;
    int s = c > 0 ? 1 : -1;
    if (sign && s != sign) return false;
    sign = s;
  }
  return true;
}

}  // namespace

Collider2D::~Collider2D() {
  // No exit notes are sent from here, as handlers would be given a collider that is being
  // destroyed.
  if (world_) world_->RemoveCollider(this, false);
}

void Collider2D::OnEnable() {
  // Testing world_ keeps a second enable from listing the collider twice.
  if (auto* w = PhysicsWorld2D::Current(); w && !world_) w->AddCollider(this);
}

void Collider2D::OnDisable() {
  if (world_) world_->RemoveCollider(this, true);
}

void Collider2D::ShapeChanged() { dirty_ = true; }

void Collider2D::IsTrigger(bool on) {
  m_IsTrigger = on;
  ShapeChanged();
}
void Collider2D::Offset(Vector2 offset) {
  m_Offset = offset;
  ShapeChanged();
}
void Collider2D::Friction(float f) {
  m_Friction = f;
  ShapeChanged();
}
void Collider2D::Bounciness(float b) {
  m_Bounciness = b;
  ShapeChanged();
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
  // The body is assigned when the collider is rebuilt, so a pending rebuild has to run first.
  if (world_) world_->Sync();
  return rigidbody_;
}

bool Collider2D::OverlapPoint(Vector2 p) const {
  if (!world_) return false;
  world_->Sync();
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint({p.x, p.y})) return true;
  return false;
}

void Collider2D::Fields(FieldVisitor& v) {
  v("m_IsTrigger", m_IsTrigger);
  v("m_Offset", m_Offset);
  v("m_Friction", m_Friction);
  v("m_Bounciness", m_Bounciness);
  // Reading writes the members directly, past the setters that would mark the shape.
  if (v.Reading()) ShapeChanged();
}

void BoxCollider2D::Size(Vector2 size) {
  m_Size = size;
  ShapeChanged();
}

void BoxCollider2D::Fields(FieldVisitor& v) {
  // The base call marks the shape before the size is read; this works because the rebuild waits
  // for the next sync.
  Collider2D::Fields(v);
  v("m_Size", m_Size);
}

void BoxCollider2D::BuildShapes(Vector2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const {
  // Box2D wants positive half extents, while a mirrored object has a negative scale: size (2, 1)
  // at scale (-3, 1) gives 3 and 0.5. The offset keeps its sign and so mirrors.
  float hx = std::fabs(m_Size.x * scale.x) / 2, hy = std::fabs(m_Size.y * scale.y) / 2;
  if (hx < 1e-4f || hy < 1e-4f) return;
  auto shape = std::make_unique<b2PolygonShape>();
  shape->SetAsBox(hx, hy, {m_Offset.x * scale.x, m_Offset.y * scale.y}, 0);
  out.push_back(std::move(shape));
}

void CircleCollider2D::Radius(float r) {
  m_Radius = r;
  ShapeChanged();
}

void CircleCollider2D::Fields(FieldVisitor& v) {
  Collider2D::Fields(v);
  v("m_Radius", m_Radius);
}

void CircleCollider2D::BuildShapes(Vector2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const {
  // A circle cannot become an ellipse, so the larger axis decides: radius 0.5 at scale (2, -3)
  // gives 1.5.
  float r = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
  if (r < 1e-4f) return;
  auto shape = std::make_unique<b2CircleShape>();
  shape->m_radius = r;
  shape->m_p = {m_Offset.x * scale.x, m_Offset.y * scale.y};
  out.push_back(std::move(shape));
}

void PolygonCollider2D::Points(std::vector<Vector2> points) {
  m_Points = std::move(points);
  ShapeChanged();
}

void PolygonCollider2D::Fields(FieldVisitor& v) {
  Collider2D::Fields(v);
  v("m_Points", m_Points);
}

void PolygonCollider2D::BuildShapes(Vector2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const {
  std::vector<Vector2> pts;
  for (Vector2 p : m_Points) {
    Vector2 q{(p.x + m_Offset.x) * scale.x, (p.y + m_Offset.y) * scale.y};
    // Neighbouring points that nearly coincide are merged, and the loop below does the same where
    // the outline closes.
    if (pts.empty() || Vector2::Distance(pts.back(), q) > 0.01f) pts.push_back(q);
  }
  while (pts.size() > 1 && Vector2::Distance(pts.front(), pts.back()) <= 0.01f) pts.pop_back();
  if (pts.size() < 3) return;
  // A convex outline within Box2D's vertex limit stays one shape; anything else is split.
  if (pts.size() <= std::size_t(b2_maxPolygonVertices) && IsConvex(pts)) {
    bool sound = true;
    for (std::size_t i = 0; i < pts.size() && sound; ++i)
      sound = Sound(pts[i % pts.size()], pts[(i + 1) % pts.size()], pts[(i + 2) % pts.size()]);
    if (sound) {
      AddPolygon(pts, out);
      return;
    }
  }
  Triangulate(std::move(pts), out);
}

}  // namespace Vanto
