/*
 * Gives colliders their world shape, nearest points and carrying body. Shape and body are found on
 * demand and kept until the versions or values they were found at differ. Creation registers the
 * collider with PhysicsWorld, whose steps and queries read the shape.
 */
#include "platform/engine/physics/Collider.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Collider)

void Collider::Describe(ClassBuilder<Collider>& b) {
  b.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

glm::vec3 ClosestPointOnShape(const ColliderShape& shape, const glm::vec3& point) {
  if (shape.kind == ColliderShape::Kind::Sphere) {
    const glm::vec3 d = point - shape.center;
    const float len = glm::length(d);
    // A point at the centre returns here too, so the division below never meets a zero length.
    if (len <= shape.radius) return point;
    return shape.center + d * (shape.radius / len);
  }
  // The axes are a rotation, so the transpose is the inverse. With half (1, 1, 1), local (3, 0.2,
  // 0) clamps to (1, 0.2, 0).
  const glm::vec3 local = glm::transpose(shape.axes) * (point - shape.center);
  return shape.center + shape.axes * glm::clamp(local, -shape.half, shape.half);
}

glm::vec3 Collider::WorldCenter() const {
  const GameObject& o = gameObject();
  return o.Position() + o.Rotation() * center;
}

int Collider::layer() const { return gameObject().layer; }

const ColliderShape& Collider::WorldShape() const {
  if (ShapeStale()) {
    shape_ = ComputeWorldShape();
    // PhysicsWorld compares this count to tell whether its own copies still hold.
    ++shapeChanges_;
    shapeVersion_ = gameObject().PlacementVersion();
    shapeCenter_ = center;
    shapeDimensions_ = Dimensions();
  }
  return shape_;
}

Rigidbody* Collider::attachedRigidbody() const {
  const std::uint64_t version = world().StructureVersion();
  if (bodyVersion_ != version) {
    body_ = nullptr;
    for (const GameObject* o = &gameObject(); o && !body_; o = o->Parent()) body_ = o->GetComponent<Rigidbody>();
    // A null result is kept as well, so static colliders skip the walk too.
    bodyVersion_ = version;
  }
  return body_;
}

glm::vec3 Collider::ClosestPoint(const glm::vec3& point) const { return ClosestPointOnShape(WorldShape(), point); }

void Collider::OnCreated() { world().Service<PhysicsWorld>().Add(*this); }

}  // namespace cb
