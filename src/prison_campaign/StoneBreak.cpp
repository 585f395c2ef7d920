/*
 * Passes each Stonesss call to cracker on the running level events, and faults when there are
 * none.
 */
#include "prison_campaign/StoneBreak.h"

#include "platform/reflect/ClassBuilder.h"
#include "prison_campaign/LevelHandlers.h"

namespace cb {

CB_DEFINE_COMPONENT(StoneBreak)

void StoneBreak::Describe(ClassBuilder<StoneBreak>& b) { b.Method("Stonesss", &StoneBreak::Stonesss); }

void StoneBreak::Stonesss() { LevelHandlers::Running().cracker(); }

}  // namespace cb
