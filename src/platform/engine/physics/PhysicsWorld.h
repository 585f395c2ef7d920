#pragma once
// The world's physics: rigid bodies, trigger volumes, solid contacts, ray casts
// and overlap queries, plus the movement of navigation agents and path followers.
//
// A physics step (after every component's OnPhysicsStep): dynamic bodies are
// integrated; every overlap is found through a broad phase (a sweep along x for a
// few colliders, a uniform grid for many: cost near-linear in the number of
// colliders), and a pair's overlap is kept while neither shape changes; dynamic
// bodies are pushed out of solid colliders; then the volume and contact hooks of
// the step are dispatched, in the creation order of the colliders involved, each
// under the scene-data guard.
//
// Trigger rule: an enabled collider overlapping an enabled trigger collider, both
// on active objects, gives both objects' components OnVolumeEnter at the step the
// overlap begins, OnVolumeStay at every later step, and OnVolumeExit once when it
// ends, also when one side is disabled or deactivated. A destroyed collider ends
// its overlaps silently. Solid contact: two non-trigger colliders of which at least
// one moves with a Rigidbody give OnContact once to both objects when they begin
// to touch (within `contactOffset`).
//
// Queries see colliders at their current placement through a second uniform grid
// that follows what moved: an object whose placement changes tells the world,
// and the next query moves its colliders between cells. A change of a collider's
// `center` or dimensions by code is seen from the next frame, or at once after
// SyncTransforms.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/physics/Collider.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Handle.h"
#include "platform/runtime/WorldService.h"

namespace cb {

class GameObject;
class NavMeshAgent;
class Rigidbody;
class WaypointFollower;

struct RayHit {
  Collider* collider = nullptr;
  GameObject* object = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // of the surface hit, facing the ray
  float distance = 0.0f;
};

class PhysicsWorld : public WorldService, public PlacementWatcher {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  float contactOffset = 0.01f;
  // Queries test every collider one by one when the world holds at most this many
  // (a check of the grid: both give the same answers); 0: always the grid.
  std::size_t bruteForceLimit = 0;

  // The nearest surface hit within maxDistance by a ray from origin along
  // direction, among enabled colliders on active objects whose layer bit is in
  // layerMask. A ray that starts inside a collider does not hit that collider.
  std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, int layerMask = ~0,
                                bool hitTriggers = true);
  // Enabled colliders on active objects, in the layers of the mask, that overlap
  // the sphere, in creation order.
  std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, int layerMask = ~0, bool hitTriggers = true);
  // Makes the next query see changes of the colliders' own shapes made by code.
  void SyncTransforms() { querySweep_ = true; }

  // Registration, by the components themselves when they are first active.
  void Add(Collider& collider);
  void Add(Rigidbody& body);
  void Add(NavMeshAgent& agent);
  void Add(WaypointFollower& follower);
  std::size_t ColliderCount() const { return colliders_.size(); }

  // Trigger overlaps and solid contacts alive after the last step.
  std::size_t VolumeOverlapCount() const { return volumePairs_.size(); }
  std::size_t ContactCount() const { return contactPairs_.size(); }

  void BeginFrame() override { querySweep_ = true; }
  void PhysicsStep(double step) override;
  void Frame(double delta) override;
  void SceneUnloaded() override;
  void PlacementChanged(GameObject& object) override;

 private:
  struct PairState {
    std::uint64_t lo = 0, hi = 0;  // creation order of the two colliders
    Ref<Collider> a, b;            // a has order lo
    // Solid contacts: where and how the two met (normal from a toward b).
    glm::vec3 point{0.0f}, normal{0.0f}, velocityA{0.0f}, velocityB{0.0f};
  };
  struct Candidate {
    int i, j;
  };
  struct KeyedPair {
    int i, meeting, j;  // meeting: where the walk of i's cells meets j first
  };
  struct SweepEntry {
    float x;  // the lowest x of the collider's bounds
    int i;
  };
  struct Solid;
  struct KnownOverlap;
  struct Grid;
  struct QueryIndex;

  // Brings the query grid up to date with what moved (or, after a phase, with everything).
  QueryIndex& FreshQueryIndex();
  void BuildIndex();
  void AssignBodies();
  void FindPairs(std::vector<Candidate>& out);
  // Every indexed collider whose bounds may overlap the box, once each.
  void MoveBody(int body, const glm::vec3& by);
  void DispatchVolumes(std::vector<PairState>& current);
  void DispatchContacts(std::vector<PairState>& current);

  std::uint64_t nextOrder_ = 1;
  std::vector<Ref<Collider>> colliders_;  // creation order
  std::vector<Ref<Rigidbody>> bodies_;
  std::vector<Ref<NavMeshAgent>> agents_;
  std::vector<Ref<WaypointFollower>> followers_;

  // The index: live colliders and their shapes, in creation order. The lists of
  // colliders and bodies are kept from step to step until a collider or body comes
  // or goes or the world's structure (parents, components) changes.
  std::vector<Collider*> live_;
  std::vector<ColliderShape> shapes_;
  std::vector<std::uint32_t> shapeStamps_;  // each collider's count of shape changes when shapes_ took it
  bool layoutChanged_ = true;
  std::uint64_t layoutStructure_ = 0;  // the world's structure version the lists were made at
  std::vector<int> bodyOf_;            // index in stepBodies_, or -1
  std::vector<Rigidbody*> stepBodies_;
  std::vector<std::vector<int>> bodyColliders_;
  std::unique_ptr<Grid> grid_;
  std::unique_ptr<QueryIndex> query_;
  bool querySweep_ = true;

  // The step's work lists, kept to reuse their memory.
  std::vector<char> participates_;
  std::vector<Candidate> candidates_;
  std::vector<Solid> solid_;
  std::vector<std::uint32_t> pushedAt_;  // by step body: the step's push count at its last push
  std::uint32_t pushes_ = 0;
  std::vector<KeyedPair> keyedPairs_;
  std::vector<SweepEntry> sweep_;                           // by x, nearly sorted from the last step
  std::vector<KnownOverlap> knownOverlaps_, nextOverlaps_;  // sorted by (lo, hi)
  std::vector<std::uint32_t> stamp_;                        // FindPairs' marks, by collider
  std::uint32_t stampNow_ = 0;
  std::vector<PairState> volumes_, contacts_;

  std::vector<PairState> volumePairs_;  // sorted by (lo, hi)
  std::vector<PairState> contactPairs_;
};

}  // namespace cb
