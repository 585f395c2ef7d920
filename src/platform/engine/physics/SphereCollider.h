#pragma once
// A sphere shape of `radius` around the collider's `center`.
#include "platform/engine/physics/Collider.h"

namespace cb {

class SphereCollider : public Collider {
  CB_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;

  static void Describe(ClassBuilder<SphereCollider>& b);

 protected:
  ColliderShape ComputeWorldShape() const override;
  glm::vec3 Dimensions() const override { return glm::vec3(radius, 0.0f, 0.0f); }
};

}  // namespace cb
