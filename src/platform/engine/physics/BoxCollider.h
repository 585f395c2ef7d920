#pragma once
// A box shape of `size`, centred at the collider's `center`, turned with its object.
#include "platform/engine/physics/Collider.h"

namespace cb {

class BoxCollider : public Collider {
  CB_COMPONENT(BoxCollider)
 public:
  glm::vec3 size{1.0f};

  static void Describe(ClassBuilder<BoxCollider>& b);

 protected:
  ColliderShape ComputeWorldShape() const override;
  glm::vec3 Dimensions() const override { return size; }
};

}  // namespace cb
