#pragma once
// A sphere shape of `radius` around the collider's `center`.
#include "platform/engine/physics/Collider.h"

namespace cb {

class SphereCollider : public Collider {
  CB_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;

  ColliderShape WorldShape() const override;

  static void Describe(ClassBuilder<SphereCollider>& b);
};

}  // namespace cb
