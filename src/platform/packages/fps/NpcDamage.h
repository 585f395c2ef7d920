#pragma once
// An enemy character's hit points in the first-person package: the damage
// operation, and death by animation or by ragdoll. The game's hooks run inside
// the damage operation and the ragdoll death (see DamageHooks).
#include <string>

#include "platform/runtime/Component.h"

namespace cb {

class NpcDamage : public Component {
  CB_COMPONENT(NpcDamage)
 public:
  float hitPoints = 100.0f;
  bool ragdoll = false;               // death by ragdoll instead of by animation
  std::string hitTrigger = "Hit";     // animation trigger of a hit that does not kill
  std::string deathTrigger = "Dead";  // animation trigger of the animated death
  // The game's own fields, read by its hooks.
  bool MyPolice = false;
  bool Doc = false;
  ObjectRef MyDocPlayer;
  ObjectRef MyHealth;
  bool one_time = false;

  bool dead = false;

  // Lowers the hit points (after the game's start hook agreed); at 0 or less the
  // enemy dies, unless the game's hook ran the death itself.
  void ApplyDamage(float amount);
  // Dies now (once): the behaviour stops, then the animated or ragdoll death.
  void Die();
  bool DiedByRagdoll() const { return diedByRagdoll_; }

  static void Describe(ClassBuilder<NpcDamage>& b);

 private:
  void StopActing();
  void AnimatedDeath();
  void RagdollDeath();
  bool diedByRagdoll_ = false;
};

}  // namespace cb
