#pragma once
// An orbiting camera: it circles slowly around its target, and while the pointer
// is held (and `rotatio` allows it) follows the pointer's horizontal movement and
// narrows the main camera's field of view. The orbit step is per frame.
#include <glm/vec3.hpp>

#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

class camorbit : public Component {
  CB_COMPONENT(camorbit)
 public:
  ObjectRef target;
  float speedMod = 0.9f;
  glm::vec3 point{0.0f};  // the orbit centre: the target's position at first frame
  float x = 0.0f;         // degrees per frame
  float y = 0.0f;
  float cameraRotateSpeed = 5.0f;
  bool rotatio = false;  // pointer control allowed

  void OnFirstFrame() override;
  void OnFrame() override;

  static constexpr float kNarrowFieldOfView = 50.0f;
  static constexpr float kWideFieldOfView = 60.0f;

  static void Describe(ClassBuilder<camorbit>& b);
};

}  // namespace cb
