/*
 * Swings an object around a fixed centre while keeping it turned toward that point. The first
 * frame records the centre and sets the facing; each later frame eases the turn rate `x` and then
 * applies one rotation to both position and orientation. The centre is not read again, so a target
 * that moves later is not followed.
 */
#include "vehicles/camorbit.h"

#include <algorithm>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/input/TouchInput.h"
#include "platform/engine/view/Camera.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneFileError.h"

namespace cb {

CB_DEFINE_COMPONENT(camorbit)

void camorbit::Describe(ClassBuilder<camorbit>& b) {
  b.Field("target", &camorbit::target)
      .Field("speedMod", &camorbit::speedMod)
      .Field("point", &camorbit::point)
      .Field("x", &camorbit::x)
      .Field("y", &camorbit::y)
      .Field("cameraRotateSpeed", &camorbit::cameraRotateSpeed)
      .Field("rotatio", &camorbit::rotatio);
}

void camorbit::OnFirstFrame() {
  point = Req(target).Position();
  GameObject& self = gameObject();
  self.SetRotation(LookRotation(point - self.Position()));
}

void camorbit::OnFrame() {
  Camera* main = Camera::Main(world());
  if (!main) throw SceneDataFault("main camera", "no enabled camera tagged \"MainCamera\" in the scene");
  const TouchInput& input = world().Service<TouchInput>();
  const float dt = static_cast<float>(world().Time().delta);
  if (input.PointerHeld() && rotatio) {
    // With the default speed of 5 the wanted turn is held within ±10 degrees a frame.
    const float drag = std::clamp(input.GetAxis("Mouse X"), -2.0f, 2.0f) * cameraRotateSpeed;
    x = glm::mix(x, drag, std::clamp(dt * 5.0f, 0.0f, 1.0f));
    main->fieldOfView = std::clamp(main->fieldOfView, kNarrowFieldOfView, kWideFieldOfView);
    main->fieldOfView = glm::mix(main->fieldOfView, kNarrowFieldOfView, std::clamp(dt, 0.0f, 1.0f));
  } else {
    // The idle drift settles at 5 * 0.02 = 0.1 degrees a frame by default.
    x = glm::mix(x, cameraRotateSpeed * 0.02f, std::clamp(dt * 10.0f, 0.0f, 1.0f));
    main->fieldOfView = glm::mix(main->fieldOfView, kWideFieldOfView, std::clamp(dt, 0.0f, 1.0f));
  }
  GameObject& self = gameObject();
  const glm::quat turn = glm::angleAxis(glm::radians(x), glm::vec3(0.0f, 1.0f, 0.0f));
  // Turning the offset about the centre preserves distance and height.
  self.SetPosition(point + turn * (self.Position() - point));
  self.SetRotation(glm::normalize(turn * self.Rotation()));
}

}  // namespace cb
