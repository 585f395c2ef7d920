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
  // The aimed hit looks past the rounds still in flight (on their template's layer)
  // and is found before this shot's round exists.
  int mask = ~0;
  if (const GameObject* round = bullet.Get(); round && round->layer >= 0 && round->layer < 32)
    mask &= ~(1 << round->layer);
  const auto hit = world().Service<PhysicsWorld>().Raycast(origin, direction, range, mask, /*hitTriggers=*/false);
  if (const GameObject* round = bullet.Get()) {
    // Starts just ahead of the muzzle, clear of the shooter's own body.
    const glm::vec3 along = glm::normalize(direction);
    GameObject& shot = world().Instantiate(*round, origin + along * 0.6f, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (auto* body = shot.GetComponent<Rigidbody>()) body->velocity = along * bulletSpeed;
    shot.SetActive(true);  // a template kept inactive in the scene flies all the same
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
