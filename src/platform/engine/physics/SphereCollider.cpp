/*
 * Gives the sphere's world shape and bounds from the object's position and rotation; the object's
 * scale plays no part in the radius.
 */
#include "platform/engine/physics/SphereCollider.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"

namespace cb {

CB_DEFINE_COMPONENT(SphereCollider)

void SphereCollider::Describe(ClassBuilder<SphereCollider>& b) {
  b.Inherits<Collider>();
  b.Field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::ComputeWorldShape() const {
  const GameObject& o = gameObject();
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = o.Position() + o.Rotation() * center;
  // A negative radius counts as its size, which keeps min at or below max.
  s.radius = std::abs(radius);
  s.min = s.center - glm::vec3(s.radius);
  s.max = s.center + glm::vec3(s.radius);
  return s;
}

}  // namespace cb
