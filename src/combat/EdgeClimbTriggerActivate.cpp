#include "combat/EdgeClimbTriggerActivate.h"

#include "platform/engine/physics/BoxCollider.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(EdgeClimbTriggerActivate)

void EdgeClimbTriggerActivate::OnVolumeEnter(Collider& /*other*/) { Req(triggerToActivate).SetEnabled(true); }

}  // namespace cb
