/*
 * Turns the entry of a "Player" collider into a fixed kPlayerDamage hit on the FPSPlayer of the
 * same object.
 */
#include "combat/damageGiver.h"

#include "platform/engine/physics/Collider.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(damageGiver)

void damageGiver::Describe(ClassBuilder<damageGiver>& b) {
  b.Field("DamageToGive", &damageGiver::DamageToGive).Field("HitFx", &damageGiver::HitFx);
}

void damageGiver::OnVolumeEnter(Collider& other) {
  GameObject& object = other.gameObject();
  if (object.tag != "Player") return;
  auto* player = object.GetComponent<FPSPlayer>();
  // The tag promises an FPSPlayer, so its absence is raised as a scene fault naming the object's
  // path.
  if (!player) throw SceneDataFault("", "the \"Player\" object " + object.Path() + " has no FPSPlayer");
  player->ApplyDamage(kPlayerDamage, nullptr, false);
}

}  // namespace cb
