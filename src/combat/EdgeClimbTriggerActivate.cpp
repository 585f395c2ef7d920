/*
 * Enables the referenced BoxCollider on entry. There is no tag check, and a repeated entry just
 * sets the same flag again.
 */
#include "combat/EdgeClimbTriggerActivate.h"

#include "platform/engine/physics/BoxCollider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(EdgeClimbTriggerActivate)

void EdgeClimbTriggerActivate::Describe(ClassBuilder<EdgeClimbTriggerActivate>& b) {
  b.Field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}

void EdgeClimbTriggerActivate::OnVolumeEnter(Collider& /*other*/) { Req(triggerToActivate).SetEnabled(true); }

}  // namespace cb
