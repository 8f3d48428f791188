// 2D colliders: a box, a circle or a convex or concave polygon in the object's space, shifted
// by an offset and scaled with the object. A collider joins the rigid body on its own object;
// without one it gets a static body of its own that follows the object when code moves it.
// A trigger collider reports overlaps (enter, every fixed step while they last, exit) to the
// components of both objects instead of pushing bodies apart.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace Vanto {

class PhysicsWorld2D;
class Rigidbody2D;

class Collider2D : public Component {
public:
  ~Collider2D() override;

  bool IsTrigger() const { return m_IsTrigger; }
  void IsTrigger(bool on);
  Vector2 Offset() const { return m_Offset; }
  void Offset(Vector2 offset);
  float Friction() const { return m_Friction; }
  void Friction(float f);
  float Bounciness() const { return m_Bounciness; }
  void Bounciness(float b);

  // The rigid body this collider moves with, or null when it is static on its own.
  Rigidbody2D* AttachedRigidbody() const;
  // Whether the collider contains a world point (false while it is not in the world).
  bool OverlapPoint(Vector2 worldPoint) const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

  bool m_IsTrigger = false;
  Vector2 m_Offset{};
  float m_Friction = 0.4f;
  float m_Bounciness = 0;

protected:
  Collider2D() = default;
  // Marks the shape for rebuilding at the next physics sync (after a size change).
  void ShapeChanged();
  // Appends the shapes of this collider in its object's space (which is also its body's),
  // offset and multiplied by the object's world scale.
  virtual void BuildShapes(Vector2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const = 0;

private:
  friend class PhysicsWorld2D;
  PhysicsWorld2D* world_ = nullptr;
  b2Body* ownBody_ = nullptr;   // static body when there is no rigid body
  b2Body* body_ = nullptr;      // the body the fixtures are on
  Rigidbody2D* rigidbody_ = nullptr;
  std::vector<b2Fixture*> fixtures_;
  bool dirty_ = true;
  unsigned seenVersion_ = ~0u;
  Vector2 builtScale_{1, 1};
};

class BoxCollider2D : public Collider2D {
public:
  Vector2 Size() const { return m_Size; }
  void Size(Vector2 size);
  void Fields(FieldVisitor& v) override;
  Vector2 m_Size{1, 1};

protected:
  void BuildShapes(Vector2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const override;
};

class CircleCollider2D : public Collider2D {
public:
  float Radius() const { return m_Radius; }
  void Radius(float r);
  void Fields(FieldVisitor& v) override;
  float m_Radius = 0.5f;

protected:
  void BuildShapes(Vector2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const override;
};

// One closed outline; concave outlines are split into triangles.
class PolygonCollider2D : public Collider2D {
public:
  const std::vector<Vector2>& Points() const { return m_Points; }
  void Points(std::vector<Vector2> points);
  void Fields(FieldVisitor& v) override;
  std::vector<Vector2> m_Points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

protected:
  void BuildShapes(Vector2 scale, std::vector<std::unique_ptr<b2Shape>>& out) const override;
};

}  // namespace Vanto
