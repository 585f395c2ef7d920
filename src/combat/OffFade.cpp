#include "combat/OffFade.h"

#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(OffFade)

void OffFade::OnActivated() { ScheduleCall("offfnow", kDelay); }

void OffFade::offfnow() { gameObject().SetActive(false); }

}  // namespace cb
