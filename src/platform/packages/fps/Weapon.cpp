#include "platform/packages/fps/Weapon.h"

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Weapon)

void Weapon::Describe(ClassBuilder<Weapon>& b) {
  b.Field("owned", &Weapon::owned)
      .Field("damage", &Weapon::damage)
      .Field("range", &Weapon::range)
      .Field("fireSound", &Weapon::fireSound);
}

bool Weapon::Fire(const glm::vec3& origin, const glm::vec3& direction) {
  if (!fireSound.IsNull())
    if (AudioSource* source = GetComponent<AudioSource>()) source->PlayOneShot(fireSound);
  const auto hit = world().Service<PhysicsWorld>().Raycast(origin, direction, range, ~0, /*hitTriggers=*/false);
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
