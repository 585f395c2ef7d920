#pragma once
// What a hitting object deals: read by HealthManager_AA; by itself it hurts the
// first-person player it touches.
#include "platform/runtime/Component.h"

namespace cb {

class damageGiver : public Component {
  CB_COMPONENT(damageGiver)
 public:
  int DamageToGive = 0;
  ObjectRef HitFx;

  // The first-person player always takes this much, whatever DamageToGive holds.
  static constexpr float kPlayerDamage = 25.0f;

  void OnVolumeEnter(Collider& other) override;

  static void Describe(ClassBuilder<damageGiver>& b);
};

}  // namespace cb
