#pragma once
// Switches a further trigger volume on when anything enters its own.
#include "platform/engine/physics/BoxCollider.h"
#include "platform/runtime/Component.h"

namespace cb {

class EdgeClimbTriggerActivate : public Component {
  CB_COMPONENT(EdgeClimbTriggerActivate)
 public:
  Ref<BoxCollider> triggerToActivate;

  void OnVolumeEnter(Collider& other) override;

  static void Describe(ClassBuilder<EdgeClimbTriggerActivate>& b);
};

}  // namespace cb
