#pragma once
// Moves its object at a constant velocity, in scaled time.
#include <glm/vec3.hpp>

#include "platform/runtime/Component.h"

namespace cb {

class Movement : public Component {
  CB_COMPONENT(Movement)
 public:
  glm::vec3 movementVector{0.0f};  // metres per second, world axes

  void OnFrame() override;

  static void Describe(ClassBuilder<Movement>& b);
};

}  // namespace cb
