/*
 * Resolves anchors, pivot, anchored position and size delta into a local rectangle and a local
 * position. Setters store their value and call Apply, which reads the parent's rectangle, writes
 * its own, and then goes down into the children and notifies UI behaviours. Movement through the
 * plain transform takes the opposite way: OnTransformChanged works the anchored position out of
 * the new local position. The flag applying_ and the position in writtenLocal_ tell the class's
 * own writes from those of others.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneTable.h"
#include "engine/core/Stagebit.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIBehaviour.h"

namespace Vanto {

static RegisterComponent<RectTransform> registerRectTransform("RectTransform");

// Null when the object has a plain transform, so callers must check.
RectTransform* UIBehaviour::GetRectTransform() const { return dynamic_cast<RectTransform*>(GetTransform()); }

RectTransform::RectTransform() = default;
RectTransform::~RectTransform() = default;

RectTransform* RectTransform::CreateUIObject(const std::string& name, Transform* parent) {
  return static_cast<RectTransform*>(Stagebit::CreateWith<RectTransform>(name, parent)->GetTransform());
}

Rect RectTransform::ParentRect() const {
  // A root, or a child of a plain transform, is resolved against a default Rect instead.
  if (auto* p = dynamic_cast<const RectTransform*>(Parent())) return p->rect_;
  return {};
}

Vector2 RectTransform::AnchorReference(const Rect& p) const {
  // The reference point lies between the two anchors, at the pivot's fraction. For a parent from
  // -100 to 100, anchors 0 and 1 and pivot 0.5 give 0; when both anchors are equal the pivot has
  // no influence.
  Vector2 lo{p.x + anchorMin_.x * p.width, p.y + anchorMin_.y * p.height};
  Vector2 hi{p.x + anchorMax_.x * p.width, p.y + anchorMax_.y * p.height};
  return {lo.x + (hi.x - lo.x) * pivot_.x, lo.y + (hi.y - lo.y) * pivot_.y};
}

void RectTransform::Apply(bool notifyGroups) {
  Rect p = ParentRect();
  // The size delta is added to the span of the anchors: anchors 0 and 1 in a parent 200 wide with
  // a delta of -20 give a width of 180, and pivot 0.5 puts the left edge at -90.
  Vector2 size{(anchorMax_.x - anchorMin_.x) * p.width + sizeDelta_.x, (anchorMax_.y - anchorMin_.y) * p.height + sizeDelta_.y};
  Rect r{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  Vector2 ref = AnchorReference(p);
  Vector3 local = LocalPosition();
  Vector3 want{ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, local.z};
  bool sizeChanged = r.width != rect_.width || r.height != rect_.height;
  bool rectChanged = !(r == rect_);
  // Stored after the comparisons, which need the old value, and before the children are applied,
  // since they read it through ParentRect.
  rect_ = r;
  writtenLocal_ = want;
  if (!(want == local)) {
    // Writing the position can come back through OnTransformChanged, which must not derive the
    // anchored position from a value that was just computed from it.
    applying_ = true;
    LocalPosition(want);
    applying_ = false;
  }
  if (rectChanged) {
    // Children hang off the rectangle's corners, so any change of it re-places them.
    for (int i = 0; i < ChildCount(); ++i)
      if (auto* c = dynamic_cast<RectTransform*>(GetChild(i))) c->Apply(false);
  }
  // A new pivot alone changes the rectangle but not its size, so children are re-placed without
  // this notification.
  if (sizeChanged) NotifyRectChanged();
  // The recursion above passes false, so a parent that was resized is not told about children that
  // merely followed it.
  if (sizeChanged && notifyGroups) NotifyChildrenChanged(Parent());
}

void RectTransform::Relayout() { Apply(); }

void RectTransform::NotifyRectChanged() {
  Stagebit* s = GetStagebit();
  if (!s) return;
  for (Component* c : s->Components())
    if (auto* u = dynamic_cast<UIBehaviour*>(c)) u->OnRectChanged();
}

void RectTransform::NotifyChildrenChanged(Transform* parent) {
  if (!parent || !parent->GetStagebit()) return;
  for (Component* c : parent->GetStagebit()->Components())
    if (auto* u = dynamic_cast<UIBehaviour*>(c)) u->OnChildrenChanged();
}

void RectTransform::OnTransformChanged() {
  // Transform calls this hook after marking a move (the version goes up) and, without a new
  // version, on the parent when its children were reordered.
  bool reorder = Version() == seenVersion_;
  // Recorded before the applying_ test, so the class's own moves count as seen too; otherwise the
  // next reorder would be taken for a move.
  seenVersion_ = Version();
  if (reorder) {
    NotifyChildrenChanged(this);
    return;
  }
  if (applying_) return;
  Vector3 local = LocalPosition();
  // Someone moved this object through the plain transform (a tween, a saved position put
  // back): the anchored position follows, the anchors stay.
  if (local.x != writtenLocal_.x || local.y != writtenLocal_.y) {
    // This is Apply's position step in reverse: a local x of 30 with the reference at -100 gives
    // an anchored x of 130.
    Vector2 ref = AnchorReference(ParentRect());
    anchoredPosition_ = {local.x - ref.x, local.y - ref.y};
  }
  writtenLocal_ = local;
}

void RectTransform::OnParentChanged() {
  // Parenting with the world position kept moved the local position and OnTransformChanged
  // re-derived the anchored position from it; parenting with the local layout kept leaves the
  // anchored position as it was. Either way the rectangle is re-resolved in the new parent.
  Apply(false);
  // Apply was told to stay silent, so the new parent is notified here even when the size did not
  // change.
  NotifyChildrenChanged(Parent());
  // The former parent has lost a child and must hear of it as well. The reference is overwritten
  // only afterwards, as the test needs the old one.
  if (previousParent_.Get() && previousParent_.Get() != Parent()) NotifyChildrenChanged(previousParent_.Get());
  previousParent_ = Parent();
}

void RectTransform::AnchorMin(Vector2 v) {
  anchorMin_ = v;
  Apply();
}
void RectTransform::AnchorMax(Vector2 v) {
  anchorMax_ = v;
  Apply();
}
void RectTransform::Pivot(Vector2 v) {
  pivot_ = v;
  Apply();
}
void RectTransform::AnchoredPosition(Vector2 v) {
  anchoredPosition_ = v;
  Apply();
}
void RectTransform::SizeDelta(Vector2 v) {
  sizeDelta_ = v;
  Apply();
}

void RectTransform::OffsetMin(Vector2 v) {
  // Moves the lower-left corner and keeps the upper-right one. With size 100, pivot 0.5 and an
  // offset going from -50 to -30, d is 20, the size delta becomes 80 and the anchored position
  // grows by 10, which leaves OffsetMax at 50.
  Vector2 d = v - OffsetMin();
  sizeDelta_ = sizeDelta_ - d;
  anchoredPosition_ = anchoredPosition_ + Vector2{d.x * (1 - pivot_.x), d.y * (1 - pivot_.y)};
  Apply();
}

void RectTransform::OffsetMax(Vector2 v) {
  Vector2 d = v - OffsetMax();
  sizeDelta_ = sizeDelta_ + d;
  // The lower-left corner stays put: growing by 20 at pivot 0.5 moves the pivot by 10.
  anchoredPosition_ = anchoredPosition_ + Vector2{d.x * pivot_.x, d.y * pivot_.y};
  Apply();
}

void RectTransform::SetLayout(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition, Vector2 sizeDelta,
                              bool notifyParent) {
  anchorMin_ = anchorMin;
  anchorMax_ = anchorMax;
  pivot_ = pivot;
  anchoredPosition_ = anchoredPosition;
  sizeDelta_ = sizeDelta;
  Apply(notifyParent);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Rect p = ParentRect();
  Vector2 sd = sizeDelta_;
  // Takes off what the anchors already contribute: for a width of 120 with anchors 0.25 and 0.75
  // in a parent 200 wide, the delta is 20.
  if (axis == 0) sd.x = size - (anchorMax_.x - anchorMin_.x) * p.width;
  else sd.y = size - (anchorMax_.y - anchorMin_.y) * p.height;
  SizeDelta(sd);
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  const Rect& r = rect_;
  out[0] = TransformPoint({r.x, r.y, 0});
  out[1] = TransformPoint({r.x, r.yMax(), 0});
  out[2] = TransformPoint({r.xMax(), r.yMax(), 0});
  out[3] = TransformPoint({r.xMax(), r.y, 0});
}

Canvas* RectTransform::GetCanvas() const {
  return GetStagebit() ? GetStagebit()->GetComponentInParent<Canvas>() : nullptr;
}

Canvas* RectTransform::RootCanvas() const {
  Canvas* found = nullptr;
  // Goes on to the root without stopping at the first canvas, so the topmost one wins.
  for (const Transform* t = this; t; t = t->Parent())
    if (auto* c = t->GetStagebit()->GetComponent<Canvas>()) found = c;
  return found;
}

bool RectTransform::ScreenPointToLocal(Vector2 screen, Vector2& local) const {
  Canvas* canvas = RootCanvas();
  Camera* cam = canvas ? canvas->EventCamera() : nullptr;
  // Without a camera, world units are taken as screen pixels, as in WorldToScreen.
  Vector3 world = cam ? cam->ScreenToWorldPoint({screen.x, screen.y, 0}) : Vector3{screen.x, screen.y, 0};
  const Affine& m = WorldMatrix();
  // A determinant near zero, as with a scale of 0, means the matrix cannot be inverted; local is
  // then left unset.
  if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return false;
  Vector3 p = InverseTransformPoint(world);
  local = {p.x, p.y};
  return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
  Vector2 p;
  if (!ScreenPointToLocal(screen, p)) return false;
  const Rect& r = rect_;
  // All four edges count as inside, so neighbours that share an edge both contain a point on it.
  return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax();
}

Vector2 RectTransform::WorldToScreen(Vector3 world) const {
  Canvas* canvas = RootCanvas();
  Camera* cam = canvas ? canvas->EventCamera() : nullptr;
  if (!cam) return {world.x, world.y};
  Vector3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y};
}

void RectTransform::Fields(FieldVisitor& v) {
  Transform::Fields(v);
  v("anchorMin", anchorMin_);
  v("anchorMax", anchorMax_);
  v("pivot", pivot_);
  v("anchoredPosition", anchoredPosition_);
  v("sizeDelta", sizeDelta_);
  // Offsets are a convenient way to write a stretched rectangle in content: read, and listed
  // for docs and editor schemas, never written (the fields above say it all).
  if (v.Reading() || v.Describing()) {
    // Both start from the fields just visited, so an offset that keeps its value gives a
    // difference of zero in its setter and changes nothing.
    Vector2 lo = OffsetMin(), hi = OffsetMax();
    v("offsetMin", lo);
    v("offsetMax", hi);
    if (v.Reading()) {
      OffsetMin(lo);
      OffsetMax(hi);
      Apply();
    }
  }
}

}  // namespace Vanto
