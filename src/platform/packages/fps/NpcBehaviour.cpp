/*
 * Decides afresh each frame whether an enemy stands, walks or attacks. The distance to the current
 * target is checked against sight range first and then against reach, and the agent is stopped
 * whenever the enemy is not chasing. Damage goes to the player through FPSPlayer::ApplyDamage,
 * paced by a cooldown; a dead enemy does nothing.
 */
#include "platform/packages/fps/NpcBehaviour.h"

#include <glm/geometric.hpp>

#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(NpcBehaviour)

void NpcBehaviour::Describe(ClassBuilder<NpcBehaviour>& b) {
  b.Field("attackTarget", &NpcBehaviour::attackTarget)
      .Field("sightRange", &NpcBehaviour::sightRange)
      .Field("attackRange", &NpcBehaviour::attackRange)
      .Field("attackDamage", &NpcBehaviour::attackDamage)
      .Field("attackInterval", &NpcBehaviour::attackInterval)
      .Field("melee", &NpcBehaviour::melee)
      .Field("meleeRange", &NpcBehaviour::meleeRange)
      .Field("chase", &NpcBehaviour::chase);
}

namespace {

// The first-person player on the object or one of its ancestors.
FPSPlayer* PlayerOf(GameObject* object) {
  for (GameObject* o = object; o; o = o->Parent())
    if (auto* player = o->GetComponent<FPSPlayer>()) return player;
  return nullptr;
}

}  // namespace

GameObject* NpcBehaviour::CurrentTarget() const {
  // An assigned target that is inactive yields null; the tag search is not tried in its place.
  if (GameObject* target = attackTarget.Get()) return target->ActiveInHierarchy() ? target : nullptr;
  return world().FindWithTag("Player");
}

// Switching the behaviour on again allows an attack on the first frame within reach.
void NpcBehaviour::OnActivated() { cooldown_ = 0.0; }

void NpcBehaviour::OnDeactivated() {
  if (NavMeshAgent* agent = GetComponent<NavMeshAgent>()) agent->Stop();
}

void NpcBehaviour::OnFrame() {
  if (NpcDamage* damage = GetComponent<NpcDamage>(); damage && damage->dead) return;
  if (cooldown_ > 0.0) cooldown_ -= world().Time().delta;
  GameObject* target = CurrentTarget();
  NavMeshAgent* agent = chase ? GetComponent<NavMeshAgent>() : nullptr;
  FPSPlayer* player = target ? PlayerOf(target) : nullptr;
  // A target without a player component passes this test: it is still chased, but never attacked.
  if (!target || (player && player->dead)) {
    if (agent) agent->Stop();
    return;
  }
  const float distance = glm::length(target->Position() - gameObject().Position());
  if (distance > sightRange) {
    if (agent) agent->Stop();
    return;
  }
  if (distance > ReachRange()) {
    if (agent && agent->Enabled()) {
      agent->SetDestination(target->Position());
      agent->Resume();
    }
    return;
  }
  if (agent) agent->Stop();
  if (player && cooldown_ <= 0.0 && attackDamage > 0.0f) {
    // Restarted in full, not added to what is left: at 1.5 s, a cooldown that ended at -0.1 still
    // begins again at 1.5.
    cooldown_ = attackInterval;
    ++attacks_;
    player->ApplyDamage(attackDamage, &gameObject(), melee);
  }
}

}  // namespace cb
