// A 2D rigid body: makes its object's colliders move under gravity and contacts (dynamic), by
// velocity only (kinematic) or not at all (static). The body follows its object's transform
// when code moves it and writes the simulated pose back after each fixed step.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

class b2Body;

namespace Vanto {

class PhysicsWorld2D;

enum class BodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

// Flags; combine with |.
enum class BodyConstraints2D {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezePosition = 3,
  FreezeRotation = 4,
  FreezeAll = 7,
};
// How AddForce acts: a force over the next fixed step (newtons), or an impulse that changes the
// velocity at once by impulse / mass.
enum class ForceMode2D { Force = 0, Impulse = 1 };

inline BodyConstraints2D operator|(BodyConstraints2D a, BodyConstraints2D b) {
  return BodyConstraints2D(int(a) | int(b));
}
inline bool HasFlag(BodyConstraints2D set, BodyConstraints2D flag) { return (int(set) & int(flag)) == int(flag); }

template <>
struct EnumNames<BodyType2D> {
  static inline const std::vector<std::pair<std::string, BodyType2D>> values{
      {"Dynamic", BodyType2D::Dynamic}, {"Kinematic", BodyType2D::Kinematic}, {"Static", BodyType2D::Static}};
};
template <>
struct EnumNames<ForceMode2D> {
  static inline const std::vector<std::pair<std::string, ForceMode2D>> values{{"Force", ForceMode2D::Force},
                                                                              {"Impulse", ForceMode2D::Impulse}};
};
template <>
struct EnumNames<BodyConstraints2D> {
  static inline const std::vector<std::pair<std::string, BodyConstraints2D>> values{
      {"None", BodyConstraints2D::None},
      {"FreezePositionX", BodyConstraints2D::FreezePositionX},
      {"FreezePositionY", BodyConstraints2D::FreezePositionY},
      {"FreezePosition", BodyConstraints2D::FreezePosition},
      {"FreezeRotation", BodyConstraints2D::FreezeRotation},
      {"FreezeAll", BodyConstraints2D::FreezeAll}};
};

class Rigidbody2D : public Component {
public:
  ~Rigidbody2D() override;

  BodyType2D BodyType() const { return m_BodyType; }
  void BodyType(BodyType2D type);
  BodyConstraints2D Constraints() const { return m_Constraints; }
  void Constraints(BodyConstraints2D c);
  // Linear and angular damping, per second.
  float Drag() const { return m_LinearDrag; }
  void Drag(float d);
  float AngularDrag() const { return m_AngularDrag; }
  void AngularDrag(float d);
  float GravityScale() const { return m_GravityScale; }
  void GravityScale(float s);
  float Mass() const { return m_Mass; }
  void Mass(float m);

  // World units per second; degrees per second.
  Vector2 Velocity() const;
  void Velocity(Vector2 v);
  float AngularVelocity() const;
  void AngularVelocity(float degreesPerSecond);
  // Dynamic bodies only; nothing happens while the body is not in the world.
  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
  Vector2 Position() const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

  BodyType2D m_BodyType = BodyType2D::Dynamic;
  float m_Mass = 1;
  float m_LinearDrag = 0;
  float m_AngularDrag = 0.05f;
  float m_GravityScale = 1;
  BodyConstraints2D m_Constraints = BodyConstraints2D::None;

private:
  friend class PhysicsWorld2D;
  void Apply();  // pushes the settings to the live body

  PhysicsWorld2D* world_ = nullptr;
  b2Body* body_ = nullptr;
  unsigned seenVersion_ = ~0u;  // transform version the body was last placed from
  Vector2 frozenAt_{};           // position kept by the freeze constraints
  Vector2 pendingVelocity_{};
  float pendingAngular_ = 0;
};

}  // namespace Vanto
