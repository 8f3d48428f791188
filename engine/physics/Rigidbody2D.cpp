/*
 * Keeps a body's settings in plain fields and pushes them to a Box2D body while one exists.
 * Enabling joins the running app's world; disabling or destroying leaves it. Setters store the
 * value first and then call Apply, so changes made without a body are kept in the fields. Getters
 * for motion and position read the live body when there is one and otherwise fall back to stored
 * values or the transform.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Physics2D.h"

namespace Vanto {

static RegisterComponent<Rigidbody2D> registerRigidbody2D("Rigidbody2D");

Rigidbody2D::~Rigidbody2D() {
  if (world_) world_->RemoveBody(this);
}

void Rigidbody2D::OnEnable() {
  // Without an app there is no world and the component stays out; the world_ test keeps it from
  // joining twice.
  if (auto* w = PhysicsWorld2D::Current(); w && !world_) w->AddBody(this);
}

void Rigidbody2D::OnDisable() {
  if (world_) world_->RemoveBody(this);
}

void Rigidbody2D::Apply() {
  if (!body_) return;
  b2BodyType type = m_BodyType == BodyType2D::Static      ? b2_staticBody
                    : m_BodyType == BodyType2D::Kinematic ? b2_kinematicBody
                                                          : b2_dynamicBody;
  if (body_->GetType() != type) body_->SetType(type);
  body_->SetLinearDamping(m_LinearDrag);
  body_->SetAngularDamping(m_AngularDrag);
  body_->SetGravityScale(m_GravityScale);
  // FreezeAll (7 & 4 = 4) fixes rotation, FreezePosition (3 & 4 = 0) does not.
  body_->SetFixedRotation(HasFlag(m_Constraints, BodyConstraints2D::FreezeRotation));
  // Must follow SetType and SetFixedRotation, since Box2D recomputes the mass from the fixtures in
  // both.
  world_->ApplyMass(this);
  // A sleeping body is not simulated, so new settings would otherwise go unnoticed until something
  // touched it.
  body_->SetAwake(true);
}

void Rigidbody2D::BodyType(BodyType2D type) {
  m_BodyType = type;
  Apply();
}

void Rigidbody2D::Constraints(BodyConstraints2D c) {
  m_Constraints = c;
  // Taken before Apply, so a position freeze holds the body where it is now, not where it was at
  // an earlier call.
  if (body_) frozenAt_ = {body_->GetPosition().x, body_->GetPosition().y};
  Apply();
}

void Rigidbody2D::Drag(float d) {
  m_LinearDrag = d;
  Apply();
}

void Rigidbody2D::AngularDrag(float d) {
  m_AngularDrag = d;
  Apply();
}

void Rigidbody2D::GravityScale(float s) {
  m_GravityScale = s;
  Apply();
}

void Rigidbody2D::Mass(float m) {
  m_Mass = m;
  Apply();
}

Vector2 Rigidbody2D::Velocity() const {
  if (!body_) return pendingVelocity_;
  b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::Velocity(Vector2 v) {
  pendingVelocity_ = v;
  if (body_) {
    body_->SetLinearVelocity({v.x, v.y});
    // Box2D wakes a body by itself only for a nonzero velocity; this covers zero too.
    body_->SetAwake(true);
  }
}

float Rigidbody2D::AngularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * Mathf::Rad2Deg : pendingAngular_;
}

void Rigidbody2D::AngularVelocity(float degreesPerSecond) {
  pendingAngular_ = degreesPerSecond;
  // Box2D works in radians: 180 degrees per second goes in as about 3.14 and is converted back by
  // the getter.
  if (body_) body_->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  if (!body_) return;
  if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
  else body_->ApplyForceToCenter({force.x, force.y}, true);
}

Vector2 Rigidbody2D::Position() const {
  if (!body_) return GetTransform()->Position().XY();
  b2Vec2 p = body_->GetPosition();
  return {p.x, p.y};
}

void Rigidbody2D::Fields(FieldVisitor& v) {
  v("m_BodyType", m_BodyType);
  v("m_Mass", m_Mass);
  v("m_LinearDrag", m_LinearDrag);
  v("m_AngularDrag", m_AngularDrag);
  v("m_GravityScale", m_GravityScale);
  v("m_Constraints", m_Constraints);
  // Applied once after the last field is read, so the body never sees a half-loaded mix of
  // settings.
  if (v.Reading()) Apply();
}

}  // namespace Vanto
