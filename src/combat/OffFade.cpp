/*
 * Each activation schedules offfnow, which deactivates the object kDelay seconds later; showing
 * the effect again takes a new activation.
 */
#include "combat/OffFade.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(OffFade)

void OffFade::Describe(ClassBuilder<OffFade>& b) { b.Method("offfnow", &OffFade::offfnow); }

void OffFade::OnActivated() { ScheduleCall(&OffFade::offfnow, kDelay); }

void OffFade::offfnow() { gameObject().SetActive(false); }

}  // namespace cb
