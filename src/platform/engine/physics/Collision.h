#pragma once
// What a solid contact hook receives. The pointers are valid only during the hook.
#include <glm/vec3.hpp>

namespace cb {

class Collider;
class GameObject;

struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // the other collider's object
  glm::vec3 point{0.0f};             // the first contact point, world space
  glm::vec3 normal{0.0f};            // unit, from the other collider toward the receiver
  glm::vec3 relativeVelocity{0.0f};  // the receiver's body velocity minus the other's, just before the contact
};

}  // namespace cb
