#pragma once
// An enemy character's behaviour in the first-person package, switched on and off
// by its enabled flag: it walks toward its attack target (with the navigation
// agent on its object, when there is one) and attacks the first-person player
// within range.
#include "platform/runtime/Component.h"

namespace cb {

class NpcBehaviour : public Component {
  CB_COMPONENT(NpcBehaviour)
 public:
  ObjectRef attackTarget;     // optional: else the object tagged "Player"
  float sightRange = 40.0f;   // chases a target this near
  float attackRange = 12.0f;  // attacks a target this near
  float attackDamage = 5.0f;
  float attackInterval = 1.5f;  // seconds of scaled time between attacks
  bool melee = false;           // its attacks are melee hits: they reach only `meleeRange`
  float meleeRange = 2.0f;
  bool chase = true;  // walks toward the target with its navigation agent

  void OnActivated() override;
  void OnFrame() override;
  void OnDeactivated() override;

  GameObject* CurrentTarget() const;
  float ReachRange() const { return melee && meleeRange < attackRange ? meleeRange : attackRange; }
  int AttackCount() const { return attacks_; }

  static void Describe(ClassBuilder<NpcBehaviour>& b);

 private:
  double cooldown_ = 0.0;
  int attacks_ = 0;
};

}  // namespace cb
