// Position, z rotation and scale of a scene object, relative to its parent, and the ordered
// list of its children. The world transform is a 2D affine map plus a z offset; rotations
// about x and y are stored and reported but do not take part in it (the game is flat).
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Vanto {

class Transform : public Component {
public:
  Transform();
  ~Transform() override;

  Vector3 LocalPosition() const { return localPosition_; }
  void LocalPosition(Vector3 p);
  Vector3 Position() const;
  void Position(Vector3 p);

  // Euler angles in degrees, each folded into [0, 360).
  Vector3 LocalEulerAngles() const;
  void LocalEulerAngles(Vector3 e);
  Vector3 EulerAngles() const;
  void EulerAngles(Vector3 e);
  // Signed z angle as set, unfolded.
  float LocalRotationZ() const { return localEuler_.z; }

  Vector3 LocalScale() const { return localScale_; }
  void LocalScale(Vector3 s);
  Vector3 LossyScale() const;

  Transform* Parent() const { return parent_; }
  // worldPositionStays keeps the world position, rotation and scale; false keeps the local ones.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* Root();

  int ChildCount() const { return int(children_.size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // A child by name, or by path "a/b/c" below this transform.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 Right() const;
  Vector3 Up() const;

  void Fields(FieldVisitor& v) override;

  // World map: x' = a*x + c*y + tx, y' = b*x + d*y + ty, z' = z*sz + tz.
  struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, sz = 1, tz = 0;
    Vector3 Apply(Vector3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z * sz + tz}; }
    Affine Then(const Affine& local) const;  // this ∘ local
    Affine Inverse() const;
  };
  const Affine& WorldMatrix() const;
  // Increases whenever this transform or a parent moved; renderers use it to skip work.
  unsigned Version() const { return version_; }

protected:
  // Subclasses (UI rectangles) react when the parent or size chain changes.
  virtual void OnTransformChanged() {}
  virtual void OnParentChanged() {}

private:
  friend class Stagebit;
  friend class World;
  void MarkDirty();
  void DetachFromParent();

  Vector3 localPosition_{};
  Vector3 localEuler_{};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Affine world_{};
  mutable bool dirty_ = true;
  unsigned version_ = 0;
};

}  // namespace Vanto
