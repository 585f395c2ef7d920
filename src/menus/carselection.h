#pragma once
// The garage's orbit camera: a horizontal drag turns the camera about the car
// shown (a drag across the whole screen turns it half a circle), at a fixed
// distance; vertical movement does nothing.
#include <glm/vec3.hpp>

#include "platform/engine/view/Camera.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

class carselection : public Component {
  CB_COMPONENT(carselection)
 public:
  Ref<Camera> cam;
  ObjectRef target;                  // the point orbited
  float distanceToTarget = 10.0f;    // orbit radius
  glm::vec3 previousPosition{0.0f};  // pointer of the previous frame, viewport units

  void OnFrame() override;

  static void Describe(ClassBuilder<carselection>& b);
};

}  // namespace cb
