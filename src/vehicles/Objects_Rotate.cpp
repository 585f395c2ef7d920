/*
 * Turns the pointer's horizontal movement into a rotation, without frame time, so the angle
 * follows how far the pointer moved.
 */
#include "vehicles/Objects_Rotate.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/input/TouchInput.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Objects_Rotate)

void Objects_Rotate::Describe(ClassBuilder<Objects_Rotate>& b) {
  b.Field("rotationSpeed", &Objects_Rotate::rotationSpeed).Field("use_main", &Objects_Rotate::use_main);
}

void Objects_Rotate::OnPointerDrag() {
  const float degrees = world().Service<TouchInput>().GetAxis("Mouse X") * rotationSpeed;
  GameObject& self = gameObject();
  // Multiplying on the left turns about the world's vertical, even when the object is tilted.
  self.SetRotation(
      glm::normalize(glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, -1.0f, 0.0f)) * self.Rotation()));
}

}  // namespace cb
