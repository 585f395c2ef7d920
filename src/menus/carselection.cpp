/*
 * Turns a held pointer's sideways movement into an orbit around the target. The press frame only
 * records where the pointer is; each later held frame measures the step since the frame before,
 * turns the camera and sets it back at the orbit distance. Without a press or hold the camera is
 * left where it is.
 */
#include "menus/carselection.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/input/TouchInput.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(carselection)

void carselection::Describe(ClassBuilder<carselection>& b) {
  b.Field("cam", &carselection::cam)
      .Field("target", &carselection::target)
      .Field("distanceToTarget", &carselection::distanceToTarget)
      .Field("previousPosition", &carselection::previousPosition);
}

namespace {
constexpr float kDegreesPerScreen = -180.0f;  // a full-width drag
}  // namespace

void carselection::OnFrame() {
  const TouchInput& input = world().Service<TouchInput>();
  if (!input.PointerDown() && !input.PointerHeld()) return;
  Camera& camera = Req(cam);
  const glm::vec2 pointer = input.PointerPosition();
  const glm::vec3 now = camera.ScreenToViewportPoint({pointer.x, pointer.y, 0.0f});
  if (input.PointerDown()) {
    previousPosition = now;
    // Turning on the press frame would measure from where the last drag ended and make the camera
    // jump.
    return;
  }
  // Moving right from 0.25 to 0.75 gives dx = -0.5, so a turn of +90 degrees.
  const float dx = previousPosition.x - now.x;
  GameObject& self = camera.gameObject();
  self.SetPosition(Req(target).Position());
  const glm::quat turn = glm::angleAxis(glm::radians(dx * kDegreesPerScreen), glm::vec3(0.0f, 1.0f, 0.0f));
  self.SetRotation(glm::normalize(turn * self.Rotation()));
  // Backward along the camera's own axis: (0, 0, -distance) in its frame.
  self.SetPosition(self.Position() + self.Rotation() * glm::vec3(0.0f, 0.0f, -distanceToTarget));
  previousPosition = now;
}

}  // namespace cb
