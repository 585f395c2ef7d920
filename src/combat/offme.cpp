/*
 * Each activation schedules offnow, which deactivates the object kDelay seconds later; showing it
 * again takes a new activation.
 */
#include "combat/offme.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(offme)

void offme::Describe(ClassBuilder<offme>& b) { b.Method("offnow", &offme::offnow); }

void offme::OnActivated() { ScheduleCall(&offme::offnow, kDelay); }

void offme::offnow() { gameObject().SetActive(false); }

}  // namespace cb
