#include "platform/runtime/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cb {

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
  const float len = glm::length(forward);
  if (len < 1e-7f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  forward /= len;
  // An up along the forward axis says nothing: take world up, or for a look
  // straight up or down, backward.
  if (glm::length(glm::cross(up, forward)) < 1e-6f)
    up = std::abs(forward.y) < 0.999f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, 0.0f, -1.0f);
  return glm::normalize(glm::quatLookAtLH(forward, up));
}

glm::quat RotateToward(const glm::quat& from, const glm::quat& to, float maxRadians) {
  const float d = std::min(std::abs(glm::dot(from, to)), 1.0f);
  const float angle = 2.0f * std::acos(d);
  if (angle <= maxRadians || angle < 1e-6f) return to;
  return glm::normalize(glm::slerp(from, to, maxRadians / angle));
}

}  // namespace cb
