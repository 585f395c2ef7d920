/*
 * Turns a box's size and its object's placement into the oriented box and world bounds that
 * Collider::WorldShape keeps.
 */
#include "platform/engine/physics/BoxCollider.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"

namespace cb {

CB_DEFINE_COMPONENT(BoxCollider)

void BoxCollider::Describe(ClassBuilder<BoxCollider>& b) {
  b.Inherits<Collider>();
  b.Field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::ComputeWorldShape() const {
  const GameObject& o = gameObject();
  const glm::quat rotation = o.Rotation();
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = o.Position() + rotation * center;
  s.axes = glm::mat3_cast(rotation);
  // A negative size counts as positive, since ClosestPointOnShape clamps between -half and half.
  s.half = glm::abs(size) * 0.5f;
  // Half sizes (1, 2, 1) turned 90 degrees about z give the extent (2, 1, 1).
  const glm::vec3 extent = glm::vec3(0.0f) + glm::abs(s.axes[0]) * s.half.x + glm::abs(s.axes[1]) * s.half.y +
                           glm::abs(s.axes[2]) * s.half.z;
  s.min = s.center - extent;
  s.max = s.center + extent;
  return s;
}

}  // namespace cb
