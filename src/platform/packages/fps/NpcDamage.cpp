/*
 * Takes an enemy from damage to death, with the game's hooks called in between. ApplyDamage lowers
 * the hit points and ends in a hit animation, a death run by the hook, or Die. Die can also be
 * called directly; it stops the enemy's behaviour and agent before starting one of the two deaths.
 * The dead flag makes death happen once.
 */
#include "platform/packages/fps/NpcDamage.h"

#include <functional>

#include "platform/engine/animation/Animator.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/packages/fps/DamageHooks.h"
#include "platform/packages/fps/NpcBehaviour.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(NpcDamage)

void NpcDamage::Describe(ClassBuilder<NpcDamage>& b) {
  b.Field("hitPoints", &NpcDamage::hitPoints)
      .Field("ragdoll", &NpcDamage::ragdoll)
      .Field("hitTrigger", &NpcDamage::hitTrigger)
      .Field("deathTrigger", &NpcDamage::deathTrigger)
      .Field("MyPolice", &NpcDamage::MyPolice)
      .Field("Doc", &NpcDamage::Doc)
      .Field("MyDocPlayer", &NpcDamage::MyDocPlayer)
      .Field("MyHealth", &NpcDamage::MyHealth)
      .Field("one_time", &NpcDamage::one_time)
      .Field("dead", &NpcDamage::dead);
  b.Method("ApplyDamage", &NpcDamage::ApplyDamage).Method("Die", &NpcDamage::Die);
}

namespace {

void ForSubtree(GameObject& object, const std::function<void(GameObject&)>& f) {
  f(object);
  for (GameObject* child : object.Children()) ForSubtree(*child, f);
}

}  // namespace

void NpcDamage::ApplyDamage(float amount) {
  const auto hooks = DamageHooks::For(world());
  if (!hooks->EnemyDamageStart(*this, amount)) return;
  // Checked after the start hook, so that hook also hears of hits on a dead enemy, and a hook that
  // kills the enemy itself ends the operation here.
  if (dead) return;
  hitPoints -= amount;
  // The result counts only if the hit points are at 0 or less afterwards, and they are read after
  // the hook, which may have changed them.
  const bool handled = hooks->EnemyDamageApplied(*this, amount);
  // With 100 hit points and hits of 25, the first three leave 75, 50 and 25 and play the hit; the
  // fourth leaves 0 and kills.
  if (hitPoints > 0.0f) {
    if (Animator* animator = gameObject().GetComponentInChildren<Animator>(); animator && !hitTrigger.empty())
      animator->SetTrigger(hitTrigger);
    return;
  }
  if (handled) {
    // The game ran the death its own way; the enemy is still dead for the package.
    dead = true;
    return;
  }
  Die();
}

void NpcDamage::Die() {
  if (dead) return;
  // Set before the ragdoll hook, so a hook that calls Die again changes nothing.
  dead = true;
  // Clears what is left when Die is called directly; a killing hit may leave a negative value,
  // such as -15 after 25 damage to 10 points.
  if (hitPoints > 0.0f) hitPoints = 0.0f;
  // The game's ragdoll hook runs before anything of the ragdoll death happens.
  if (ragdoll) DamageHooks::For(world())->EnemyRagdollDeath(*this);
  StopActing();
  if (ragdoll) RagdollDeath();
  else AnimatedDeath();
}

void NpcDamage::StopActing() {
  for (NpcBehaviour* behaviour : gameObject().GetComponents<NpcBehaviour>()) behaviour->SetEnabled(false);
  if (NavMeshAgent* agent = GetComponent<NavMeshAgent>()) agent->Stop();
}

void NpcDamage::AnimatedDeath() {
  diedByRagdoll_ = false;
  if (Animator* animator = gameObject().GetComponentInChildren<Animator>(); animator && !deathTrigger.empty())
    animator->SetTrigger(deathTrigger);
}

void NpcDamage::RagdollDeath() {
  diedByRagdoll_ = true;
  // The body goes limp: the animation lets go and every body part falls freely.
  ForSubtree(gameObject(), [](GameObject& part) {
    for (Animator* animator : part.GetComponents<Animator>()) animator->SetEnabled(false);
    // A body that is not kinematic is moved by the physics simulation.
    for (Rigidbody* body : part.GetComponents<Rigidbody>()) body->isKinematic = false;
  });
  if (NavMeshAgent* agent = GetComponent<NavMeshAgent>()) agent->SetEnabled(false);
}

}  // namespace cb
