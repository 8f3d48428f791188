/*
 * Keeps the parent and child links between transforms and derives world values from local ones.
 * The setters store local values and call MarkDirty, which flags the whole subtree; WorldMatrix
 * rebuilds a flagged matrix on the next read, parents first. Positions go through that matrix,
 * while world angles and scales are summed and multiplied up the parent chain. SetParent and
 * DetachFromParent edit both ends of a link, and SetParent also keeps the World's root list in
 * step.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/core/World.h"

namespace Vanto {

static RegisterComponent<Transform> registerTransform("Transform");

Transform::Transform() = default;
Transform::~Transform() = default;

// Combines the maps so that the argument is applied first: its offset is turned and scaled by this
// map before this map's own offset is added.
Transform::Affine Transform::Affine::Then(const Affine& l) const {
  Affine r;
  r.a = a * l.a + c * l.b;
  r.b = b * l.a + d * l.b;
  r.c = a * l.c + c * l.d;
  r.d = b * l.c + d * l.d;
  r.tx = a * l.tx + c * l.ty + tx;
  r.ty = b * l.tx + d * l.ty + ty;
  r.sz = sz * l.sz;
  r.tz = sz * l.tz + tz;
  return r;
}

Transform::Affine Transform::Affine::Inverse() const {
  Affine r;
  float det = a * d - b * c;
  // A flattened map, such as one with x scale 0, has no inverse; the determinant is held at 1e-12
  // in size so that nothing is divided by zero.
  if (std::fabs(det) < 1e-12f) det = det < 0 ? -1e-12f : 1e-12f;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  r.sz = std::fabs(sz) < 1e-12f ? 0 : 1 / sz;
  r.tz = -tz * r.sz;
  return r;
}

namespace {

// Scales, then rotates, then moves. With 90 degrees and scale (2, 3), a and d are about 0, b is 2
// and c is -3, so the point (1, 0) lands at (0, 2) plus the position.
Transform::Affine LocalAffine(Vector3 p, float zDeg, Vector3 s) {
  float rad = zDeg * Mathf::Deg2Rad;
  float cs = std::cos(rad), sn = std::sin(rad);
  Transform::Affine m;
  m.a = cs * s.x;
  m.b = sn * s.x;
  m.c = -sn * s.y;
  m.d = cs * s.y;
  m.tx = p.x;
  m.ty = p.y;
  m.sz = s.z;
  m.tz = p.z;
  return m;
}

}  // namespace

const Transform::Affine& Transform::WorldMatrix() const {
  if (dirty_) {
    Affine local = LocalAffine(localPosition_, localEuler_.z, localScale_);
    world_ = parent_ ? parent_->WorldMatrix().Then(local) : local;
    dirty_ = false;
  }
  return world_;
}

void Transform::MarkDirty() {
  // Children are marked through an explicit stack so deep trees cannot overflow the call stack;
  // it lives on the call stack up to 64 entries (this runs on every move), on the heap beyond.
  Transform* fixed[64];
  std::vector<Transform*> more;
  std::size_t n = 0;
  auto push = [&](Transform* t) {
    if (n < std::size(fixed)) fixed[n++] = t;
    else more.push_back(t);
  };
  push(this);
  while (n > 0 || !more.empty()) {
    Transform* t;
    if (!more.empty()) {
      t = more.back();
      more.pop_back();
    } else {
      t = fixed[--n];
    }
    t->dirty_ = true;
    ++t->version_;
    t->OnTransformChanged();
    for (Transform* c : t->children_) push(c);
  }
}

void Transform::LocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkDirty();
}

Vector3 Transform::Position() const {
  const Affine& m = WorldMatrix();
  return {m.tx, m.ty, m.tz};
}

void Transform::Position(Vector3 p) {
  // Under a parent at (10, 0) with scale 2, the world point (14, 0) is stored as local (2, 0).
  LocalPosition(parent_ ? parent_->WorldMatrix().Inverse().Apply(p) : p);
}

Vector3 Transform::LocalEulerAngles() const {
  return {Mathf::Repeat360(localEuler_.x), Mathf::Repeat360(localEuler_.y), Mathf::Repeat360(localEuler_.z)};
}

void Transform::LocalEulerAngles(Vector3 e) {
  localEuler_ = e;
  MarkDirty();
}

Vector3 Transform::EulerAngles() const {
  Vector3 e = localEuler_;
  for (Transform* p = parent_; p; p = p->parent_) e = e + p->localEuler_;
  return {Mathf::Repeat360(e.x), Mathf::Repeat360(e.y), Mathf::Repeat360(e.z)};
}

void Transform::EulerAngles(Vector3 e) {
  Vector3 parentE{};
  for (Transform* p = parent_; p; p = p->parent_) parentE = parentE + p->localEuler_;
  // World 10 under a parent at 30 stores -20, which LocalEulerAngles reports as 340 and
  // LocalRotationZ as -20.
  LocalEulerAngles(e - parentE);
}

void Transform::LocalScale(Vector3 s) {
  localScale_ = s;
  MarkDirty();
}

Vector3 Transform::LossyScale() const {
  Vector3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Leaves this transform in neither a child list nor the root list; the caller must place it or
// free it.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Starts at the new parent itself, so a transform cannot become its own parent either. A loop
  // would keep the walks up the parent chain from ending.
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) throw ArgumentError("'" + GetStagebit()->Name() + "' cannot become a child of its own child.");
  // World values must be read while the old links still stand.
  Vector3 worldPos = Position();
  Vector3 worldEuler = EulerAngles();
  Vector3 worldScale = LossyScale();
  World& world = App::Require().GetWorld();
  Stagebit* self = GetStagebit();
  if (!parent_) world.RemoveRoot(self);
  DetachFromParent();
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    // A child lives in its parent's scene.
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      t->GetStagebit()->sceneId_ = parent_->GetStagebit()->sceneId_;
      for (Transform* c : t->children_) stack.push_back(c);
    }
  } else {
    world.AddRoot(self);
  }
  if (worldPositionStays) {
    Vector3 parentE{};
    Vector3 parentS{1, 1, 1};
    for (Transform* p = parent_; p; p = p->parent_) {
      parentE = parentE + p->localEuler_;
      parentS = {parentS.x * p->localScale_.x, parentS.y * p->localScale_.y, parentS.z * p->localScale_.z};
    }
    // A parent scale of about 0 cannot be undone, so the world scale is then taken as the local
    // one.
    auto div = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
    localEuler_ = worldEuler - parentE;
    localScale_ = {div(worldScale.x, parentS.x), div(worldScale.y, parentS.y), div(worldScale.z, parentS.z)};
    dirty_ = true;
    localPosition_ = parent_ ? parent_->WorldMatrix().Inverse().Apply(worldPos) : worldPos;
  }
  MarkDirty();
  OnParentChanged();
  // The new parent may be active where the old one was not, or the reverse. Staged trees are left
  // to ActivateStaged.
  if (!self->IsStaged()) world.HierarchyActivationChanged(self);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= int(children_.size()))
    throw IndexError("Child index " + std::to_string(index) + " out of range (" + std::to_string(children_.size()) + " children).");
  return children_[std::size_t(index)];
}

// Roots are numbered within their own scene, since the World's list mixes the roots of every
// scene.
int Transform::GetSiblingIndex() const {
  if (!parent_) {
    auto& roots = App::Require().GetWorld().Roots();
    int i = 0;
    for (Stagebit* r : roots) {
      if (r == GetStagebit()) return i;
      if (r->GetScene() == GetStagebit()->GetScene()) ++i;
    }
    return 0;
  }
  auto& sib = parent_->children_;
  return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // The index counts places in the list without this transform: moving A to 2 in A, B, C gives B,
  // C, A.
  index = std::clamp(index, 0, int(sib.size()));
  sib.insert(sib.begin() + index, this);
  parent_->OnTransformChanged();
  ++version_;
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(int(parent_->children_.size()));
}

// Goes down one level per path part and takes the first child of that name, without trying a later
// namesake when the rest of the path fails. An empty path gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->GetStagebit()->Name() == part) {
        next = c;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Vector3 Transform::TransformPoint(Vector3 local) const { return WorldMatrix().Apply(local); }
Vector3 Transform::InverseTransformPoint(Vector3 world) const { return WorldMatrix().Inverse().Apply(world); }

Vector3 Transform::Right() const {
  float rad = EulerAngles().z * Mathf::Deg2Rad;
  return {std::cos(rad), std::sin(rad), 0};
}

Vector3 Transform::Up() const {
  float rad = EulerAngles().z * Mathf::Deg2Rad;
  return {-std::sin(rad), std::cos(rad), 0};
}

void Transform::Fields(FieldVisitor& v) {
  v("position", localPosition_);
  v("rotation", localEuler_);
  v("scale", localScale_);
  // The visitor writes the members directly, past the setters.
  if (v.Reading()) MarkDirty();
}

}  // namespace Vanto
