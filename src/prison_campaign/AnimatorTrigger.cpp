/*
 * Fires the configured trigger on the referenced animator when Set is called.
 */
#include "prison_campaign/AnimatorTrigger.h"

namespace cb {

CB_DEFINE_COMPONENT(AnimatorTrigger)

void AnimatorTrigger::Set() { Req(animator).SetTrigger(trigger); }

}  // namespace cb
