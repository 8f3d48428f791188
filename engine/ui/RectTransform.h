// UI rectangles. A RectTransform places its object inside the rectangle of its parent: anchors
// (fractions of the parent rectangle), a pivot (fraction of its own rectangle), the pivot's
// offset from the anchors (anchored position) and the size beyond the anchors (size delta).
// The rectangle is kept resolved at all times: changing a parent's size re-places its children
// at once, top-down, so reads never see a stale layout.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Vanto {

class Camera;
class Canvas;
class Stagebit;

class RectTransform : public Transform {
public:
  RectTransform();
  ~RectTransform() override;

  // A new scene object whose transform is a RectTransform, placed under parent with its local
  // layout (the parent may be null: a root object of the active scene).
  static RectTransform* CreateUIObject(const std::string& name, Transform* parent = nullptr);

  Vector2 AnchorMin() const { return anchorMin_; }
  void AnchorMin(Vector2 v);
  Vector2 AnchorMax() const { return anchorMax_; }
  void AnchorMax(Vector2 v);
  Vector2 Pivot() const { return pivot_; }
  // Keeps the anchored position: the rectangle moves around the new pivot.
  void Pivot(Vector2 v);
  Vector2 AnchoredPosition() const { return anchoredPosition_; }
  void AnchoredPosition(Vector2 v);
  Vector2 SizeDelta() const { return sizeDelta_; }
  void SizeDelta(Vector2 v);
  // Lower-left corner relative to the lower-left anchor, upper-right relative to the upper-right.
  Vector2 OffsetMin() const { return anchoredPosition_ - Vector2{sizeDelta_.x * pivot_.x, sizeDelta_.y * pivot_.y}; }
  void OffsetMin(Vector2 v);
  Vector2 OffsetMax() const {
    return anchoredPosition_ + Vector2{sizeDelta_.x * (1 - pivot_.x), sizeDelta_.y * (1 - pivot_.y)};
  }
  void OffsetMax(Vector2 v);
  // Sets several values with one re-layout. A layout group driving its children passes
  // notifyParent = false: the group itself caused the change and need not run again.
  void SetLayout(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition, Vector2 sizeDelta,
                 bool notifyParent = true);
  // The size along one axis (0 x, 1 y) regardless of anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle in local coordinates (origin at the pivot).
  Rect GetRect() const { return rect_; }
  Vector2 Size() const { return {rect_.width, rect_.height}; }
  // Corners in world space: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vector3 out[4]) const;

  // The nearest canvas above (or on) this object, and the root canvas of its tree.
  Canvas* GetCanvas() const;
  Canvas* RootCanvas() const;

  // Screen pixels (origin bottom-left) to this rectangle's local space, through the camera
  // that draws its canvas. False when the point cannot be mapped.
  bool ScreenPointToLocal(Vector2 screen, Vector2& local) const;
  bool ContainsScreenPoint(Vector2 screen) const;
  // World to screen pixels through the same camera.
  Vector2 WorldToScreen(Vector3 world) const;

  void Fields(FieldVisitor& v) override;

  // Re-places this rectangle from its parent's (called when a parent's size changed).
  void Relayout();

protected:
  void OnTransformChanged() override;
  void OnParentChanged() override;

private:
  Rect ParentRect() const;
  Vector2 AnchorReference(const Rect& parent) const;
  void Apply(bool notifyGroups = true);
  void NotifyRectChanged();
  void NotifyChildrenChanged(Transform* parent);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{};
  Vector2 sizeDelta_{100, 100};
  Rect rect_{-50, -50, 100, 100};
  Vector3 writtenLocal_{};     // the local position this class last wrote
  unsigned seenVersion_ = 0;   // Version() at the last notification: equal means a reorder
  Ref<Transform> previousParent_;
  bool applying_ = false;
};

}  // namespace Vanto
