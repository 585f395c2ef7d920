#pragma once
// The base of the solid and trigger shapes. Its enabled flag is the component's,
// its layer the object's. Colliders join the world's physics when their object
// is first active and stay known to it until they are destroyed.
#include <cstdint>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"

namespace cb {

class Rigidbody;

// A collider's placement in world space for one query or step.
struct ColliderShape {
  enum class Kind { Box, Sphere };
  Kind kind = Kind::Box;
  glm::vec3 center{0.0f};
  glm::mat3 axes{1.0f};  // the box's world axes (columns)
  glm::vec3 half{0.5f};  // box half sizes
  float radius = 0.5f;   // sphere radius
  glm::vec3 min{0.0f};   // world bounds
  glm::vec3 max{0.0f};

  void Translate(const glm::vec3& by) {
    center += by;
    min += by;
    max += by;
  }
};

// The point of the shape nearest to `point` (the point itself when inside).
glm::vec3 ClosestPointOnShape(const ColliderShape& shape, const glm::vec3& point);

class Collider : public Component {
  CB_COMPONENT(Collider)
 public:
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // local offset of the shape from the object

  // The shape at the current placement. It is kept until the object's world
  // placement or the collider's center or dimensions change.
  const ColliderShape& WorldShape() const;
  glm::vec3 WorldCenter() const;
  int layer() const;
  // Takes part in physics now: enabled and on an object active in the hierarchy.
  bool Participates() const { return IsActiveAndEnabled(); }
  // The body this collider moves with: a Rigidbody on its object or the nearest
  // ancestor that has one; null for a static collider. Kept until an object
  // changes parent or gains a component.
  Rigidbody* attachedRigidbody() const;
  // The point of the shape nearest to `point` (the point itself when inside).
  glm::vec3 ClosestPoint(const glm::vec3& point) const;

  void OnCreated() override;

  // Creation order in the physics world: the order of its hook dispatch.
  std::uint64_t PhysicsOrder() const { return physicsOrder_; }

  static void Describe(ClassBuilder<Collider>& b);

 protected:
  virtual ColliderShape ComputeWorldShape() const = 0;
  // What the shape depends on beside the placement and `center`.
  virtual glm::vec3 Dimensions() const = 0;

 private:
  friend class PhysicsWorld;
  // Whether WorldShape would make the shape again: the placement, `center` or
  // dimensions changed since it last did.
  bool ShapeStale() const {
    return shapeVersion_ != gameObject().PlacementVersion() || shapeCenter_ != center ||
           shapeDimensions_ != Dimensions();
  }
  // Whether the shape made when its count of changes was `changes` still holds.
  bool ShapeKeptSince(std::uint32_t changes) const { return changes == shapeChanges_ && !ShapeStale(); }
  std::uint64_t physicsOrder_ = 0;  // 0: not yet known to the physics world
  mutable ColliderShape shape_;
  mutable std::uint32_t shapeVersion_ = 0;  // the placement version shape_ was made at; 0: none
  mutable std::uint32_t shapeChanges_ = 0;  // how often shape_ was made
  mutable glm::vec3 shapeCenter_{0.0f}, shapeDimensions_{0.0f};
  mutable Rigidbody* body_ = nullptr;
  mutable std::uint64_t bodyVersion_ = 0;  // the world's structure version body_ was found at; 0: none
};

}  // namespace cb
