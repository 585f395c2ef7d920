/*
 * Adds the combat component classes to the registry the caller passes in, and keeps no state of
 * its own. Each class is named only as a template argument, so its header has to be included here
 * as well.
 */
#include "combat/CombatClasses.h"

#include "combat/CharacterBlood.h"
#include "combat/Coin.h"
#include "combat/Coinav.h"
#include "combat/EdgeClimbTriggerActivate.h"
#include "combat/FightingPed_AA.h"
#include "combat/HealthManager_AA.h"
#include "combat/HitBoxEnemy_AA.h"
#include "combat/NavMeshMovementPoints.h"
#include "combat/OffFade.h"
#include "combat/damageGiver.h"
#include "combat/offme.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/engine/ui/Image.h"
#include "platform/reflect/ClassInfo.h"

namespace cb {

// A new combat component needs both an include above and an Add line here; defining the class in
// its own source file does not put it in this list.
void RegisterCombatClasses(ClassRegistry& registry) {
  registry.Add<FightingPed_AA>();
  registry.Add<NavMeshMovementPoints>();
  registry.Add<HealthManager_AA>();
  registry.Add<HitBoxEnemy_AA>();
  registry.Add<damageGiver>();
  registry.Add<Coin>();
  registry.Add<Coinav>();
  registry.Add<CharacterBlood>();
  registry.Add<OffFade>();
  registry.Add<offme>();
  registry.Add<EdgeClimbTriggerActivate>();
}

}  // namespace cb
