/*
 * Runs an app's Box2D world: it keeps bodies and colliders in step with transforms, advances fixed
 * steps, reports contacts and trigger overlaps, and answers point and ray queries. Sync pushes
 * transform changes and dirty colliders into Box2D before a step or query, and a step writes the
 * new poses back. Touching pairs live in maps stamped with the step number, so a missing stamp
 * means the pair has ended. Notes go out at the end, because handlers may change the world.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"

namespace Vanto {
namespace {

struct RegisterWorld {
  // Registration happens during static initialisation; the factory binds each world it makes to
  // the app it is given.
  RegisterWorld() {
    RegisterSystemFactory([](App& app) -> std::unique_ptr<EngineSystem> { return std::make_unique<PhysicsWorld2D>(app); });
  }
} registerWorld;

b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
Vector2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

b2BodyType ToB2(BodyType2D t) {
  switch (t) {
    case BodyType2D::Kinematic: return b2_kinematicBody;
    case BodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

// RebuildCollider stores the collider's address in each fixture, which makes this cast valid. The
// user data of a rigid body's b2Body holds a Rigidbody2D instead.
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

bool InMask(const Collider2D* c, int mask) {
  int layer = c->GetStagebit()->Layer();
  // A layer outside 0 to 31 has no bit and passes every mask; testing for it first also avoids an
  // undefined shift. Layer 3 passes mask 8 but not mask 4.
  return layer < 0 || layer > 31 || (unsigned(mask) & (1u << unsigned(layer))) != 0;
}

// Collects the fixtures whose fat boxes meet an area.
struct AabbCollector : b2QueryCallback {
  std::vector<b2Fixture*>& out;
  explicit AabbCollector(std::vector<b2Fixture*>& o) : out(o) {}
  // Returning true lets the query go on to the next fixture. The boxes are only a rough test, so
  // users of the list check the shapes afterwards.
  bool ReportFixture(b2Fixture* f) override {
    out.push_back(f);
    return true;
  }
};

struct RayCollector : b2RayCastCallback {
  std::vector<RaycastHit2D>& out;
  int mask;
  RayCollector(std::vector<RaycastHit2D>& o, int m) : out(o), mask(m) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    Collider2D* c = ColliderOf(f);
    // The distance is left at 0 here; Raycast fills it in from the fraction, since only it knows
    // the ray's length.
    if (InMask(c, mask)) out.push_back({c, FromB2(point), FromB2(normal), 0, fraction});
    return 1;  // keep going: every crossing is wanted, not just the nearest
  }
};

// Keeps the nearest hit of each collider (a concave polygon has several fixtures), sorted by
// distance, ties in creation order so runs repeat.
void NearestPerCollider(std::vector<RaycastHit2D>& hits) {
  // Brings each collider's hits together, nearest first, because std::unique keeps the first of a
  // run: A 0.5, B 0.3, A 0.2 becomes A 0.2, A 0.5, B 0.3 and then A 0.2, B 0.3.
  std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
    if (a.collider != b.collider) return a.collider->GetInstanceID() < b.collider->GetInstanceID();
    return a.fraction < b.fraction;
  });
  hits.erase(std::unique(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.collider == b.collider; }), hits.end());
  // Nearest first, ties by creation: the order a stable sort of the id-ordered list gives, but
  // in place (a stable sort takes a buffer from the heap on every query).
  std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return a.collider->GetInstanceID() < b.collider->GetInstanceID();
  });
}

// Expects a sorted list, so a short span receives the nearest hits. Slots past the returned count
// are left untouched.
int CopyOut(const std::vector<RaycastHit2D>& hits, std::span<RaycastHit2D> results) {
  std::size_t n = std::min(hits.size(), results.size());
  std::copy_n(hits.begin(), n, results.begin());
  return int(n);
}

}  // namespace

PhysicsWorld2D::PhysicsWorld2D(App& app) : app_(app), world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))) {}

PhysicsWorld2D::~PhysicsWorld2D() {
  // Components that outlive the world must not reach back into it.
  for (Collider2D* c : colliders_) {
    // Only the pointers are cleared; the b2World frees its bodies and fixtures when it is
    // destroyed.
    c->world_ = nullptr;
    c->body_ = c->ownBody_ = nullptr;
    c->rigidbody_ = nullptr;
    c->fixtures_.clear();
  }
  for (Rigidbody2D* rb : bodies_) {
    rb->world_ = nullptr;
    rb->body_ = nullptr;
  }
}

PhysicsWorld2D* PhysicsWorld2D::Current() {
  App* app = App::Current();
  return app ? app->GetSystem<PhysicsWorld2D>() : nullptr;
}

Vector2 PhysicsWorld2D::Gravity() const { return FromB2(world_->GetGravity()); }
void PhysicsWorld2D::Gravity(Vector2 g) { world_->SetGravity(ToB2(g)); }

void PhysicsWorld2D::AddBody(Rigidbody2D* rb) {
  Transform* t = rb->GetTransform();
  Vector3 p = t->Position();
  b2BodyDef def;
  def.type = ToB2(rb->m_BodyType);
  def.position = {p.x, p.y};
  // Box2D works in radians and the engine in degrees, so 90 becomes about 1.571.
  def.angle = t->EulerAngles().z * Mathf::Deg2Rad;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(rb);
  rb->world_ = this;
  rb->body_ = world_->CreateBody(&def);
  // The pose was just handed over, so its version is noted as seen and the next Sync does not push
  // it again.
  rb->seenVersion_ = t->Version();
  rb->frozenAt_ = p.XY();
  rb->Apply();
  // RemoveBody saves the velocities here, so a body taken out and put back keeps its motion.
  rb->body_->SetLinearVelocity(ToB2(rb->pendingVelocity_));
  rb->body_->SetAngularVelocity(rb->pendingAngular_ * Mathf::Deg2Rad);
  bodies_.push_back(rb);
  // The object's colliders may be sitting on static bodies of their own; rebuilding moves them to
  // this one.
  MarkCollidersOf(rb);
}

void PhysicsWorld2D::RemoveBody(Rigidbody2D* rb) {
  if (rb->body_) {
    // Read while the body still exists, for AddBody to restore.
    rb->pendingVelocity_ = FromB2(rb->body_->GetLinearVelocity());
    rb->pendingAngular_ = rb->body_->GetAngularVelocity() * Mathf::Rad2Deg;
    // Attached colliders let go before the body is destroyed, or they would hold freed fixtures.
    // Being dirty, they are placed anew at the next Sync.
    for (Collider2D* c : colliders_)
      if (c->rigidbody_ == rb) {
        c->fixtures_.clear();  // destroyed with the body
        c->body_ = nullptr;
        c->rigidbody_ = nullptr;
        c->dirty_ = true;
      }
    world_->DestroyBody(rb->body_);
    rb->body_ = nullptr;
  }
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end());
  rb->world_ = nullptr;
}

void PhysicsWorld2D::MarkCollidersOf(Rigidbody2D* rb) {
  for (Collider2D* c : colliders_)
    if (c->GetStagebit() == rb->GetStagebit()) c->dirty_ = true;
}

void PhysicsWorld2D::ApplyMass(Rigidbody2D* rb) {
  b2Body* body = rb->body_;
  if (!body || body->GetType() != b2_dynamicBody) return;
  // Starts again from the shapes at density 1, so scaling from an earlier call does not build up.
  // A 2 by 1 box then has mass 2; with a set mass of 6, its inertia is tripled to match.
  body->ResetMassData();
  b2MassData md;
  body->GetMassData(&md);
  // A zero or negative mass is raised to a small positive one.
  float mass = std::max(rb->m_Mass, 1e-4f);
  if (md.mass > 0) md.I *= mass / md.mass;
  md.mass = mass;
  // Box2D gives a body with zero rotational inertia no response to torque.
  if (rb->m_Constraints != BodyConstraints2D::None && HasFlag(rb->m_Constraints, BodyConstraints2D::FreezeRotation)) md.I = 0;
  body->SetMassData(&md);
}

void PhysicsWorld2D::AddCollider(Collider2D* c) {
  c->world_ = this;
  // No fixtures are made yet; the next Sync builds them, so several changes before it cost one
  // rebuild.
  c->dirty_ = true;
  colliders_.push_back(c);
}

void PhysicsWorld2D::RemoveCollider(Collider2D* c, bool notify) {
  DestroyFixtures(c);
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
  // A local list, because Deliver may be walking stepNotes_ when a handler disables a collider.
  std::vector<PhysicsNote> notes;
  ObjectHandle h = c->Handle();
  // A pair that loses a side ends now, so no counter of touches or overlaps stays up.
  auto drop = [&](std::unordered_map<PairKey, Overlap, PairHash>& pairs, NoteKind exit) {
    for (auto it = pairs.begin(); it != pairs.end();) {
      if (it->first.a == h || it->first.b == h) {
        // Without notify the pair is still forgotten, only silently.
        if (notify) AddPair(notes, exit, it->second);
        it = pairs.erase(it);
      } else {
        ++it;
      }
    }
  };
  drop(contacts_, NoteKind::CollisionExit);
  drop(overlaps_, NoteKind::TriggerExit);
  // Cleared before delivery: waiting enter and stay notes of this collider are then skipped, while
  // exits still go out.
  c->world_ = nullptr;
  if (!notes.empty()) Deliver(notes);
}

void PhysicsWorld2D::DestroyFixtures(Collider2D* c) {
  // A body of the collider's own takes its fixtures with it. On a shared body they are removed one
  // by one, and the mass is worked out again from what remains.
  if (c->ownBody_) {
    world_->DestroyBody(c->ownBody_);
  } else if (c->body_) {
    for (b2Fixture* f : c->fixtures_) c->body_->DestroyFixture(f);
    if (c->rigidbody_) ApplyMass(c->rigidbody_);
  }
  c->fixtures_.clear();
  c->body_ = c->ownBody_ = nullptr;
  c->rigidbody_ = nullptr;
}

void PhysicsWorld2D::RebuildCollider(Collider2D* c) {
  DestroyFixtures(c);
  Transform* t = c->GetTransform();
  Rigidbody2D* rb = c->GetComponent<Rigidbody2D>();
  // A Rigidbody2D without a b2Body, as after RemoveBody, counts as none, and the collider gets a
  // static body.
  if (rb && rb->body_) {
    c->body_ = rb->body_;
    c->rigidbody_ = rb;
  } else {
    Vector3 p = t->Position();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = {p.x, p.y};
    def.angle = t->EulerAngles().z * Mathf::Deg2Rad;
    c->ownBody_ = c->body_ = world_->CreateBody(&def);
  }
  Vector3 s = t->LossyScale();
  // Remembered so that Sync can tell a change of scale, which needs new shapes, from a plain move.
  c->builtScale_ = {s.x, s.y};
  std::vector<std::unique_ptr<b2Shape>> shapes;
  c->BuildShapes(c->builtScale_, shapes);
  for (auto& shape : shapes) {
    b2FixtureDef fd;
    // CreateFixture clones the shape, so the local list may free its own copies on return.
    fd.shape = shape.get();
    // Equal density makes each shape's share of the mass follow its area; ApplyMass then scales
    // the total.
    fd.density = 1;
    fd.friction = c->m_Friction;
    fd.restitution = c->m_Bounciness;
    fd.isSensor = c->m_IsTrigger;
    fd.userData.pointer = reinterpret_cast<std::uintptr_t>(c);
    c->fixtures_.push_back(c->body_->CreateFixture(&fd));
  }
  if (c->rigidbody_) ApplyMass(c->rigidbody_);
  // Cleared even when no shape came out, so a collider too small to build is not retried at each
  // Sync.
  c->dirty_ = false;
  c->seenVersion_ = t->Version();
}

void PhysicsWorld2D::Sync() {
  for (Rigidbody2D* rb : bodies_) {
    Transform* t = rb->GetTransform();
    // Comparing version numbers skips bodies whose transform has not changed since the last look.
    if (t->Version() == rb->seenVersion_) continue;
    Vector3 p = t->Position();
    rb->body_->SetTransform({p.x, p.y}, t->EulerAngles().z * Mathf::Deg2Rad);
    // A sleeping body would otherwise hang where it was put, even in mid-air.
    rb->body_->SetAwake(true);
    // Moving the object by code also moves the point that its frozen axes return to.
    rb->frozenAt_ = p.XY();
    rb->seenVersion_ = t->Version();
  }
  for (Collider2D* c : colliders_) {
    Transform* t = c->GetTransform();
    if (!c->dirty_ && t->Version() != c->seenVersion_) {
      Vector3 s = t->LossyScale();
      // Box2D shapes cannot be rescaled, so a new scale means a rebuild. After a plain move only a
      // static body of the collider's own has to follow; a rigid body was placed in the loop
      // above.
      if (Vector2{s.x, s.y} != c->builtScale_) {
        c->dirty_ = true;
      } else if (c->ownBody_) {
        Vector3 p = t->Position();
        c->ownBody_->SetTransform({p.x, p.y}, t->EulerAngles().z * Mathf::Deg2Rad);
      }
      c->seenVersion_ = t->Version();
    }
    if (c->dirty_) RebuildCollider(c);
  }
}

void PhysicsWorld2D::FixedStep(float dt) {
  Sync();
  for (Rigidbody2D* rb : bodies_) {
    if (rb->m_BodyType == BodyType2D::Static || rb->m_Constraints == BodyConstraints2D::None) continue;
    b2Vec2 v = rb->body_->GetLinearVelocity();
    // Cleared before the step so that the body does not set off along a frozen axis.
    if (HasFlag(rb->m_Constraints, BodyConstraints2D::FreezePositionX)) v.x = 0;
    if (HasFlag(rb->m_Constraints, BodyConstraints2D::FreezePositionY)) v.y = 0;
    rb->body_->SetLinearVelocity(v);
  }
  // The last two arguments are the solver's velocity and position iterations.
  world_->Step(dt, 8, 3);
  // Advanced before the updates below, which stamp live pairs with the new number.
  ++step_;
  // Kept between steps, so a step allocates nothing once the scene's notes have been seen.
  std::vector<PhysicsNote>& notes = stepNotes_;
  notes.clear();
  // Read before anything can rebuild a shape, which would drop its contacts until the next step.
  UpdateContacts(notes);
  // Contacts may still push a frozen body along the frozen axis; put it back.
  for (Rigidbody2D* rb : bodies_) {
    if (rb->m_BodyType == BodyType2D::Static || rb->m_Constraints == BodyConstraints2D::None) continue;
    bool fx = HasFlag(rb->m_Constraints, BodyConstraints2D::FreezePositionX);
    bool fy = HasFlag(rb->m_Constraints, BodyConstraints2D::FreezePositionY);
    if (!fx && !fy) continue;
    b2Vec2 p = rb->body_->GetPosition();
    b2Vec2 v = rb->body_->GetLinearVelocity();
    // Only the frozen axis is restored: with x frozen at 2, a body pushed to (2.03, 5) returns to
    // (2, 5).
    if (fx) p.x = rb->frozenAt_.x, v.x = 0;
    if (fy) p.y = rb->frozenAt_.y, v.y = 0;
    // SetTransform also updates the broad-phase boxes, so it is called only when the position
    // really changed.
    if (p != rb->body_->GetPosition()) rb->body_->SetTransform(p, rb->body_->GetAngle());
    rb->body_->SetLinearVelocity(v);
  }
  WriteBackTransforms();
  Sync();  // colliders on children of moved bodies follow before overlaps are judged
  UpdateTriggers(notes);
  // Last of all, since handlers may destroy bodies and colliders that the passes above walk over.
  Deliver(notes);
}

void PhysicsWorld2D::WriteBackTransforms() {
  for (Rigidbody2D* rb : bodies_) {
    b2Body* body = rb->body_;
    // Static and sleeping bodies were not moved by the step, so their transforms stand.
    if (body->GetType() == b2_staticBody || !body->IsAwake()) continue;
    Transform* t = rb->GetTransform();
    Vector3 cur = t->Position();
    b2Vec2 p = body->GetPosition();
    // Written only on a difference, to leave an unchanged transform alone. The object's z is kept,
    // as Box2D knows none.
    if (cur.x != p.x || cur.y != p.y) t->Position({p.x, p.y, cur.z});
    if (!body->IsFixedRotation()) {
      // A Box2D angle keeps counting past a full turn, so it is wrapped before the comparison: -90
      // degrees becomes 270.
      float deg = Mathf::Repeat360(body->GetAngle() * Mathf::Rad2Deg);
      Vector3 e = t->EulerAngles();
      if (std::fabs(e.z - deg) > 1e-4f) t->EulerAngles({e.x, e.y, deg});
    }
    // Marks this write as seen. Otherwise the next Sync would take it for a move by code, push it
    // back and wake the body.
    rb->seenVersion_ = t->Version();
  }
}

// Queues one note for each side, so both objects hear of the pair with the other as the argument.
void PhysicsWorld2D::AddPair(std::vector<PhysicsNote>& notes, NoteKind kind, const Overlap& o) {
  notes.push_back({kind, o.a, o.b});
  notes.push_back({kind, o.b, o.a});
}

void PhysicsWorld2D::UpdateContacts(std::vector<PhysicsNote>& notes) {
  // Box2D makes contacts only where a dynamic body is involved, and keeps the touching state of
  // sleeping pairs, so a body at rest on the floor stays in contact.
  for (b2Contact* ct = world_->GetContactList(); ct; ct = ct->GetNext()) {
    if (!ct->IsTouching()) continue;
    b2Fixture* fa = ct->GetFixtureA();
    b2Fixture* fb = ct->GetFixtureB();
    // Sensors are left to UpdateTriggers, which finds overlaps by its own queries.
    if (fa->IsSensor() || fb->IsSensor()) continue;
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (ca == cb) continue;
    // A fixed order by instance id gives the two colliders one key, whichever way round Box2D
    // lists them.
    if (cb->GetInstanceID() < ca->GetInstanceID()) std::swap(ca, cb);
    // A concave polygon has several fixtures: one pair per two colliders.
    auto [it, inserted] = contacts_.try_emplace(PairKey{ca->Handle(), cb->Handle()});
    Overlap& o = it->second;
    if (inserted) {
      o.a = ca;
      o.b = cb;
      AddPair(notes, NoteKind::CollisionEnter, o);
    }
    o.step = step_;
  }
  for (auto it = contacts_.begin(); it != contacts_.end();) {
    // An old stamp means the pair no longer touches: with contact in steps 10 and 11 but not 12,
    // the enter is sent in 10, nothing in 11 and the exit in 12.
    if (it->second.step != step_) {
      AddPair(notes, NoteKind::CollisionExit, it->second);
      it = contacts_.erase(it);
    } else {
      ++it;
    }
  }
}

// Searches for overlaps itself instead of reading the contact list, because Box2D makes no contact
// between two bodies that are both kinematic or static, and triggers on kinematic bodies count
// here too.
void PhysicsWorld2D::UpdateTriggers(std::vector<PhysicsNote>& notes) {
  std::vector<b2Fixture*>& candidates = triggerCandidates_;
  AabbCollector collect(candidates);
  // Index loop: colliders_ is not changed here, notes are delivered after the scan.
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    Collider2D* c = colliders_[i];
    if (!c->m_IsTrigger || c->fixtures_.empty()) continue;
    for (b2Fixture* f : c->fixtures_) {
      candidates.clear();
      // Child index 0 is enough, as the polygon and circle shapes built here have a single child.
      world_->QueryAABB(&collect, f->GetAABB(0));
      for (b2Fixture* g : candidates) {
        Collider2D* other = ColliderOf(g);
        // Colliders on the same body move together and are not reported against each other.
        if (other == c || other->body_ == c->body_) continue;
        // As with contacts, a pair needs a rigid body on at least one side: a static trigger
        // lying on static scenery is not an overlap anyone waits for.
        if (!c->rigidbody_ && !other->rigidbody_) continue;
        if (!b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, c->body_->GetTransform(), other->body_->GetTransform()))
          continue;
        bool cFirst = c->GetInstanceID() < other->GetInstanceID();
        Collider2D* a = cFirst ? c : other;
        Collider2D* b = cFirst ? other : c;
        auto [it, inserted] = overlaps_.try_emplace(PairKey{a->Handle(), b->Handle()});
        Overlap& o = it->second;
        if (inserted) {
          o.a = a;
          o.b = b;
          AddPair(notes, NoteKind::TriggerEnter, o);
        } else if (o.step == step_) {
          continue;
        }
        o.step = step_;
        // A new pair falls through to here as well, so its first step queues an enter and then a
        // stay.
        AddPair(notes, NoteKind::TriggerStay, o);
      }
    }
  }
  for (auto it = overlaps_.begin(); it != overlaps_.end();) {
    if (it->second.step != step_) {
      AddPair(notes, NoteKind::TriggerExit, it->second);
      it = overlaps_.erase(it);
    } else {
      ++it;
    }
  }
}

void PhysicsWorld2D::Deliver(const std::vector<PhysicsNote>& notes) {
  for (const PhysicsNote& n : notes) {
    Collider2D* self = n.self.Get();
    Collider2D* other = n.other.Get();
    // Exits are treated apart: they must reach the other side even after a collider has left the
    // world.
    const bool ending = n.kind == NoteKind::TriggerExit || n.kind == NoteKind::CollisionExit;
    // Looked up again before each call: an earlier handler may have destroyed either side, or
    // disabled one and so already sent the pair's exit, which a late enter or stay would follow.
    auto gone = [&] {
      Collider2D* s = n.self.Get();
      Collider2D* o = n.other.Get();
      return !s || !o || (!ending && (!s->world_ || !o->world_));
    };
    if (gone()) continue;
    Stagebit* s = self->GetStagebit();
    // Components of an inactive object are not called, whatever the note.
    if (!s->ActiveInHierarchy()) continue;
    // The handlers may add or remove components: they run over a copy, held in a buffer per
    // depth of delivery (a handler that disables a collider delivers its exits from inside, and
    // may so grow the list of buffers: each is reached by its index, never by a reference).
    const std::size_t level = deliverDepth_;
    if (deliverBuffers_.size() <= level) deliverBuffers_.resize(level + 1);
    deliverBuffers_[level].assign(s->Components().begin(), s->Components().end());
    // The destructor lowers the depth on every way out of this note, keeping the levels in
    // balance.
    struct Depth {
      std::size_t& d;
      ~Depth() { --d; }
    } depth{++deliverDepth_};
    for (std::size_t ci = 0; ci < deliverBuffers_[level].size(); ++ci) {
      Ref<Component> ref = deliverBuffers_[level][ci];
      Component* comp = ref.Get();
      // An earlier component's handler may have destroyed or disabled this one, or ended the pair.
      if (!comp || !comp->IsActiveAndEnabled() || gone()) continue;
      switch (n.kind) {
        case NoteKind::TriggerEnter:
          // The name is wrapped in a lambda, so the string is built only if Guarded asks for it.
          Guarded([&] { return comp->ClassName() + ".OnTriggerEnter2D"; }, [&] { comp->OnTriggerEnter2D(other); });
          break;
        case NoteKind::TriggerStay:
          Guarded([&] { return comp->ClassName() + ".OnTriggerStay2D"; }, [&] { comp->OnTriggerStay2D(other); });
          break;
        case NoteKind::TriggerExit:
          Guarded([&] { return comp->ClassName() + ".OnTriggerExit2D"; }, [&] { comp->OnTriggerExit2D(other); });
          break;
        case NoteKind::CollisionEnter:
          Guarded([&] { return comp->ClassName() + ".OnCollisionEnter2D"; }, [&] { comp->OnCollisionEnter2D(other); });
          break;
        case NoteKind::CollisionExit:
          Guarded([&] { return comp->ClassName() + ".OnCollisionExit2D"; }, [&] { comp->OnCollisionExit2D(other); });
          break;
      }
    }
  }
}

int PhysicsWorld2D::OverlapPoint(Vector2 point, std::span<Collider2D*> results, int layerMask) {
  Sync();
  scratch_.clear();
  AabbCollector collect(scratch_);
  b2AABB box;
  // The query takes a box, so the point is widened by a hair; TestPoint below decides exactly.
  box.lowerBound = {point.x - 1e-4f, point.y - 1e-4f};
  box.upperBound = {point.x + 1e-4f, point.y + 1e-4f};
  world_->QueryAABB(&collect, box);
  std::vector<Collider2D*> found;
  for (b2Fixture* f : scratch_) {
    Collider2D* c = ColliderOf(f);
    if (InMask(c, layerMask) && f->TestPoint(ToB2(point))) found.push_back(c);
  }
  // Sorting by instance id puts repeats of a collider with several fixtures side by side for
  // unique, and makes the order repeatable. A short span receives the lowest ids.
  std::sort(found.begin(), found.end(), [](Collider2D* a, Collider2D* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::size_t n = std::min(found.size(), results.size());
  std::copy_n(found.begin(), n, results.begin());
  return int(n);
}

int PhysicsWorld2D::Raycast(Vector2 origin, Vector2 direction, float distance, std::span<RaycastHit2D> results,
                            int layerMask) {
  Sync();
  Vector2 d = direction.Normalized();
  // Written as a negation so that a distance that is not a number is refused as well.
  if (d == Vector2{} || !(distance > 0) || results.empty()) return 0;
  // An infinite distance would give an end point that is not finite, so the ray is capped.
  distance = std::min(distance, 1e6f);
  hitScratch_.clear();
  RayCollector collect(hitScratch_, layerMask);
  world_->RayCast(&collect, ToB2(origin), ToB2(origin + d * distance));
  // Box2D does not report shapes that contain the origin; they are hit at distance 0.
  scratch_.clear();
  AabbCollector inside(scratch_);
  b2AABB box;
  box.lowerBound = {origin.x - 1e-4f, origin.y - 1e-4f};
  box.upperBound = {origin.x + 1e-4f, origin.y + 1e-4f};
  world_->QueryAABB(&inside, box);
  for (b2Fixture* f : scratch_) {
    Collider2D* c = ColliderOf(f);
    // There is no surface crossing to take a normal from, so the reverse of the ray's direction is
    // used.
    if (InMask(c, layerMask) && f->TestPoint(ToB2(origin))) hitScratch_.push_back({c, origin, -d, 0, 0});
  }
  // A fraction of 0.25 on a ray of length 8 is a distance of 2.
  for (auto& h : hitScratch_) h.distance = h.fraction * distance;
  NearestPerCollider(hitScratch_);
  return CopyOut(hitScratch_, results);
}

// Treats each collider as a flat figure at its object's z and tests the point where the ray passes
// through that plane.
int PhysicsWorld2D::GetRayIntersection(const Ray& ray, float distance, std::span<RaycastHit2D> results, int layerMask) {
  Sync();
  Vector3 d = ray.direction;
  float len = d.Magnitude();
  if (len < 1e-6f || !(distance > 0) || results.empty()) return 0;
  d = d / len;
  // A ray lying in the plane has no single crossing point, and dividing by d.z would fail, so it
  // becomes an ordinary 2D ray.
  if (std::fabs(d.z) < 1e-6f)
    return Raycast(ray.origin.XY(), d.XY(), distance, results, layerMask);
  distance = std::min(distance, 1e6f);
  // The box spans the ray's whole track seen in the plane; a ray straight along z shrinks it to
  // little more than a point.
  Vector2 a = ray.origin.XY(), b = (ray.origin + d * distance).XY();
  scratch_.clear();
  AabbCollector collect(scratch_);
  b2AABB box;
  box.lowerBound = {std::min(a.x, b.x) - 1e-4f, std::min(a.y, b.y) - 1e-4f};
  box.upperBound = {std::max(a.x, b.x) + 1e-4f, std::max(a.y, b.y) + 1e-4f};
  world_->QueryAABB(&collect, box);
  hitScratch_.clear();
  for (b2Fixture* f : scratch_) {
    Collider2D* c = ColliderOf(f);
    if (!InMask(c, layerMask)) continue;
    // From z -10 looking along +z, a collider at z 0 is met at t = 10. Values below zero lie
    // behind the origin.
    float t = (c->GetTransform()->Position().z - ray.origin.z) / d.z;
    if (t < 0 || t > distance) continue;
    Vector2 p = (ray.origin + d * t).XY();
    if (f->TestPoint(ToB2(p))) hitScratch_.push_back({c, p, -d.XY(), t, t / distance});
  }
  NearestPerCollider(hitScratch_);
  return CopyOut(hitScratch_, results);
}

Vector2 Physics2D::Gravity() {
  auto* w = PhysicsWorld2D::Current();
  // Without a world this gives the same gravity a new one starts with; setting it then has no
  // effect.
  return w ? w->Gravity() : Vector2{0, -9.81f};
}

void Physics2D::Gravity(Vector2 g) {
  if (auto* w = PhysicsWorld2D::Current()) w->Gravity(g);
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
  // With a single slot the query returns the collider with the lowest instance id, not the one
  // drawn on top.
  Collider2D* one[1] = {nullptr};
  return OverlapPointNonAlloc(point, one, layerMask) ? one[0] : nullptr;
}

int Physics2D::OverlapPointNonAlloc(Vector2 point, std::span<Collider2D*> results, int layerMask) {
  auto* w = PhysicsWorld2D::Current();
  return w ? w->OverlapPoint(point, results, layerMask) : 0;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  RaycastHit2D one[1];
  // One slot receives the nearest hit; a miss gives a default RaycastHit2D.
  return RaycastNonAlloc(origin, direction, one, distance, layerMask) ? one[0] : RaycastHit2D{};
}

int Physics2D::RaycastNonAlloc(Vector2 origin, Vector2 direction, std::span<RaycastHit2D> results, float distance,
                               int layerMask) {
  auto* w = PhysicsWorld2D::Current();
  return w ? w->Raycast(origin, direction, distance, results, layerMask) : 0;
}

int Physics2D::GetRayIntersectionNonAlloc(const Ray& ray, std::span<RaycastHit2D> results, float distance,
                                          int layerMask) {
  auto* w = PhysicsWorld2D::Current();
  return w ? w->GetRayIntersection(ray, distance, results, layerMask) : 0;
}

}  // namespace Vanto
