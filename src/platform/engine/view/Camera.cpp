/*
 * Picks the main camera and converts between pixels, viewport shares (0 to 1 across the screen)
 * and world rays. The screen size comes from the world's Screen service at each call, so a resize
 * takes effect at once.
 */
#include "platform/engine/view/Camera.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/engine/view/Screen.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Camera)

void Camera::Describe(ClassBuilder<Camera>& b) {
  b.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane);
}

Camera* Camera::Main() { return Main(World::Current()); }

Camera* Camera::Main(const World& world) {
  for (GameObject* o : world.FindAllWithTag("MainCamera")) {
    // Tagged objects that are inactive, and disabled cameras, are passed over; null means no
    // usable camera.
    if (!o->ActiveInHierarchy()) continue;
    for (Camera* c : o->GetComponents<Camera>())
      if (c->Enabled()) return c;
  }
  return nullptr;
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
  const Screen& s = world().Service<Screen>();
  // A screen without a size divides by 1 instead of zero.
  const float w = s.width > 0 ? static_cast<float>(s.width) : 1.0f;
  const float h = s.height > 0 ? static_cast<float>(s.height) : 1.0f;
  return {screen.x / w, screen.y / h, screen.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& viewport) const {
  const Screen& s = world().Service<Screen>();
  return {viewport.x * static_cast<float>(s.width), viewport.y * static_cast<float>(s.height), viewport.z};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  const glm::vec3 v = ScreenToViewportPoint(glm::vec3(screen, 0.0f));
  // The field of view is vertical: aspect widens only x. At 60 degrees tanHalf is about 0.577, so
  // the top edge (v.y = 1) gives local y 0.577 and the screen's centre gives (0, 0, 1), straight
  // ahead.
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const float aspect = world().Service<Screen>().Aspect();
  // The point on the plane one unit ahead, in the camera's own frame.
  const glm::vec3 local((v.x * 2.0f - 1.0f) * tanHalf * aspect, (v.y * 2.0f - 1.0f) * tanHalf, 1.0f);
  const glm::quat rotation = gameObject().Rotation();
  Ray ray;
  ray.direction = glm::normalize(rotation * local);
  // As local has z = 1, scaling it by nearClipPlane puts the origin on the near plane; the
  // normalized direction would fall short of it off-centre.
  ray.origin = gameObject().Position() + rotation * (local * nearClipPlane);
  return ray;
}

}  // namespace cb
