#pragma once
// Turns its object in place about the vertical axis while the pointer is dragged
// over the object's collider.
#include "platform/runtime/Component.h"

namespace cb {

class Objects_Rotate : public Component {
  CB_COMPONENT(Objects_Rotate)
 public:
  float rotationSpeed = 0.2f;  // degrees per unit of pointer movement
  bool use_main = false;

  void OnPointerDrag() override;

  static void Describe(ClassBuilder<Objects_Rotate>& b);
};

}  // namespace cb
