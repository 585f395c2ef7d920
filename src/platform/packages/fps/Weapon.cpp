#include "platform/packages/fps/Weapon.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Weapon)

void Weapon::Describe(ClassBuilder<Weapon>& b) {
  b.Field("owned", &Weapon::owned)
      .Field("damage", &Weapon::damage)
      .Field("range", &Weapon::range)
      .Field("fireSound", &Weapon::fireSound)
      .Field("bullet", &Weapon::bullet)
      .Field("bulletSpeed", &Weapon::bulletSpeed)
      .Field("bulletLife", &Weapon::bulletLife);
}

bool Weapon::Fire(const glm::vec3& origin, const glm::vec3& direction) {
  if (!fireSound.IsNull())
    if (AudioSource* source = GetComponent<AudioSource>()) source->PlayOneShot(fireSound);
  const auto hit = world().Service<PhysicsWorld>().Raycast(origin, direction, range, ~0, /*hitTriggers=*/false);
  // The aimed hit is found before the bullet exists, so that it never meets its own round.
  if (const GameObject* round = bullet.Get()) {
    // Starts just ahead of the muzzle, clear of the shooter's own body.
    const glm::vec3 along = glm::normalize(direction);
    GameObject& shot = world().Instantiate(*round, origin + along * 0.6f, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (auto* body = shot.GetComponent<Rigidbody>()) body->velocity = along * bulletSpeed;
    world().Destroy(shot, bulletLife);
  }
  if (!hit || !hit->object) return false;
  for (GameObject* o = hit->object; o; o = o->Parent()) {
    if (auto* enemy = o->GetComponent<NpcDamage>()) {
      enemy->ApplyDamage(damage);
      return true;
    }
  }
  return false;
}

}  // namespace cb
