/*
 * Places a camera behind and above a target object and keeps track of which camera is current.
 * Activation stores the camera in the thread-local `current`; Current() returns it while it is
 * active and otherwise searches the world. Follow recomputes position and rotation from the
 * target's pose alone, so no smoothing or earlier state is involved.
 */
#include "platform/packages/vehicle/VehicleCamera.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/audio/AudioListener.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(VehicleCamera)

void VehicleCamera::Describe(ClassBuilder<VehicleCamera>& b) {
  b.Field("target", &VehicleCamera::target)
      .Field("distance", &VehicleCamera::distance)
      .Field("height", &VehicleCamera::height);
  b.Method("Follow", &VehicleCamera::Follow);
}

VehicleCamera* VehicleCamera::Current() {
  if (VehicleCamera* camera = current.Get(); camera && camera->IsActiveAndEnabled()) return camera;
  World* world = World::CurrentOrNull();
  if (!world) return nullptr;
  VehicleCamera* found = world->FindComponent<VehicleCamera>();
  // A failed search stores null, so the next call searches again.
  current = found;
  return found;
}

void VehicleCamera::OnCreated() {
  if (!GetComponent<AudioListener>()) gameObject().AddComponent<AudioListener>();
}

AudioListener* VehicleCamera::Listener() const { return GetComponent<AudioListener>(); }

void VehicleCamera::Follow() {
  GameObject* car = target.Get();
  if (!car) return;
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  glm::vec3 back = car->Forward();
  // Dropping the vertical part keeps the camera level when the car pitches. Despite its name,
  // `back` holds the forward heading, which is subtracted below; a car pointing straight up or
  // down falls back to +Z.
  back.y = 0.0f;
  back = glm::length(back) > 1e-4f ? glm::normalize(back) : glm::vec3(0.0f, 0.0f, 1.0f);
  const glm::vec3 position = car->Position() - back * distance + up * height;
  gameObject().SetPosition(position);
  const glm::vec3 look = car->Position() - position;
  // With distance and height both zero there is no direction to normalize, so the rotation stays.
  if (glm::length(look) > 1e-4f) gameObject().SetRotation(glm::quatLookAtLH(glm::normalize(look), up));
}

}  // namespace cb
