// The 2D physics world of the running app and its queries. One world per App, stepped at the
// fixed step of the frame loop; bodies and colliders join it while they are enabled. Queries
// first bring the world up to date with transforms moved by code, so they see this frame's
// positions.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class b2World;
class b2Fixture;

namespace Vanto {

class Collider2D;
class Component;
class Rigidbody2D;
struct Ray;

struct RaycastHit2D {
  Collider2D* collider = nullptr;  // valid until objects are next destroyed
  Vector2 point{};
  Vector2 normal{};
  float distance = 0;
  float fraction = 0;
  explicit operator bool() const { return collider != nullptr; }
};

class PhysicsWorld2D : public EngineSystem {
public:
  explicit PhysicsWorld2D(App& app);
  ~PhysicsWorld2D() override;

  // The running app's world, or null without an app.
  static PhysicsWorld2D* Current();

  int Order() const override { return -100; }
  void FixedStep(float dt) override;

  Vector2 Gravity() const;
  void Gravity(Vector2 g);

  // Creates missing bodies and shapes and moves bodies whose transform was moved by code.
  void Sync();

  // Colliders under a point, in creation order, at most results.size().
  int OverlapPoint(Vector2 point, std::span<Collider2D*> results, int layerMask);
  // Colliders crossed by a 2D ray, nearest first, at most results.size().
  int Raycast(Vector2 origin, Vector2 direction, float distance, std::span<RaycastHit2D> results, int layerMask);
  // Colliders met by a ray through the world's depth (a camera ray): each collider is tested
  // where the ray crosses its object's z, nearest first, at most results.size().
  int GetRayIntersection(const Ray& ray, float distance, std::span<RaycastHit2D> results, int layerMask);

  std::size_t ColliderCount() const { return colliders_.size(); }

private:
  friend class Collider2D;
  friend class Rigidbody2D;

  void AddBody(Rigidbody2D* rb);
  void RemoveBody(Rigidbody2D* rb);
  void AddCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c, bool notify);
  void RebuildCollider(Collider2D* c);
  void DestroyFixtures(Collider2D* c);
  void MarkCollidersOf(Rigidbody2D* rb);
  void ApplyMass(Rigidbody2D* rb);
  void WriteBackTransforms();

  struct PairKey {
    ObjectHandle a, b;  // a is the collider created first
    friend bool operator==(const PairKey&, const PairKey&) = default;
  };
  struct PairHash {
    std::size_t operator()(const PairKey& k) const noexcept {
      return std::hash<std::uint64_t>()(k.a.Bits() * 0x9E3779B97F4A7C15ull ^ k.b.Bits());
    }
  };
  struct Overlap {
    Ref<Collider2D> a, b;
    std::uint64_t step = 0;  // last step in which the pair overlapped
  };
  enum class NoteKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };
  struct PhysicsNote {
    NoteKind kind;
    Ref<Collider2D> self, other;
  };
  // Both sides of a pair, so each object hears of the other.
  static void AddPair(std::vector<PhysicsNote>& notes, NoteKind kind, const Overlap& o);
  void UpdateContacts(std::vector<PhysicsNote>& notes);
  void UpdateTriggers(std::vector<PhysicsNote>& notes);
  void Deliver(const std::vector<PhysicsNote>& notes);

  App& app_;
  std::unique_ptr<b2World> world_;
  std::vector<Rigidbody2D*> bodies_;
  std::vector<Collider2D*> colliders_;  // in order of joining
  std::unordered_map<PairKey, Overlap, PairHash> overlaps_;  // trigger pairs
  std::unordered_map<PairKey, Overlap, PairHash> contacts_;  // touching solid pairs
  std::uint64_t step_ = 0;
  std::vector<b2Fixture*> scratch_;
  // Buffers kept between steps so a step allocates nothing once the scene has been seen.
  std::vector<PhysicsNote> stepNotes_;
  std::vector<b2Fixture*> triggerCandidates_;
  std::vector<std::vector<Ref<Component>>> deliverBuffers_;
  std::size_t deliverDepth_ = 0;
  std::vector<RaycastHit2D> hitScratch_;
};

// Static access to the running app's world.
class Physics2D {
public:
  static constexpr int AllLayers = ~0;

  static Vector2 Gravity();
  static void Gravity(Vector2 g);

  // The first collider under the point (in creation order), or null.
  static Collider2D* OverlapPoint(Vector2 point, int layerMask = AllLayers);
  // Fills results with the colliders under the point; returns how many, at most its size.
  static int OverlapPointNonAlloc(Vector2 point, std::span<Collider2D*> results, int layerMask = AllLayers);
  // The nearest collider on the ray, or an empty hit.
  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = 1e30f, int layerMask = AllLayers);
  static int RaycastNonAlloc(Vector2 origin, Vector2 direction, std::span<RaycastHit2D> results,
                             float distance = 1e30f, int layerMask = AllLayers);
  static int GetRayIntersectionNonAlloc(const Ray& ray, std::span<RaycastHit2D> results, float distance = 1e30f,
                                        int layerMask = AllLayers);
};

}  // namespace Vanto
