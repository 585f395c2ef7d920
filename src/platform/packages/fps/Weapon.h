#pragma once
// One weapon of the first-person player's weapon set.
#include <glm/fwd.hpp>

#include "platform/runtime/Component.h"
#include "platform/scene/AssetNames.h"

namespace cb {

class Weapon : public Component {
  CB_COMPONENT(Weapon)
 public:
  bool owned = false;    // the player may select it
  float damage = 25.0f;  // per shot, to the enemy hit
  float range = 100.0f;  // metres
  AudioClip fireSound;   // played on the audio source of the weapon's object, when it has one
  // Optional: a bullet template shot with each round besides the aimed hit, moving
  // at bulletSpeed along the shot and gone after bulletLife seconds; with a rigid
  // body and a solid collider it hits what it meets (hit boxes, bodies).
  ObjectRef bullet;
  float bulletSpeed = 15.0f;  // m/s: slow enough that a fixed step never jumps a hit box
  float bulletLife = 3.0f;

  // One shot along `direction` from `origin`: the first solid collider hit within
  // range takes the damage when it belongs to an enemy, and the bullet (if any)
  // flies. Returns whether an enemy was hit.
  bool Fire(const glm::vec3& origin, const glm::vec3& direction);

  static void Describe(ClassBuilder<Weapon>& b);
};

}  // namespace cb
