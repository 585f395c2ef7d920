#pragma once
// Rotation helpers shared by the stand-ins and the game.
#include <glm/fwd.hpp>
#include <glm/vec3.hpp>

namespace cb {

// The rotation whose forward axis (+z) is `forward`, with +y kept up.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));
// `from` turned toward `to` by at most `maxRadians`.
glm::quat RotateToward(const glm::quat& from, const glm::quat& to, float maxRadians);

}  // namespace cb
