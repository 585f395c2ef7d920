#include "combat/EdgeClimbTriggerActivate.h"

#include "platform/BoxCollider.h"
#include "platform/World.h"

namespace cb {

CB_DEFINE_COMPONENT(EdgeClimbTriggerActivate)

void EdgeClimbTriggerActivate::OnVolumeEnter(Collider& /*other*/) { Req(triggerToActivate).SetEnabled(true); }

}  // namespace cb
