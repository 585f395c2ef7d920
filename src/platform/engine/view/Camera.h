#pragma once
// A perspective camera: field of view (vertical, degrees), clipping distances,
// and the conversions from screen pixels (origin bottom-left) of the world's
// Screen. It looks along its object's forward axis (+z), right is +x, up is +y.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/runtime/Component.h"

namespace cb {

class World;

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public Component {
  CB_COMPONENT(Camera)
 public:
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;

  // The first enabled camera on an active object tagged "MainCamera" (scene
  // order), or null.
  static Camera* Main();
  static Camera* Main(const World& world);

  // Screen pixels to viewport units (0 to 1 across the screen); z is kept.
  glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
  glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
  // The ray from the near plane through a screen point.
  Ray ScreenPointToRay(const glm::vec2& screen) const;

  static void Describe(ClassBuilder<Camera>& b);
};

}  // namespace cb
