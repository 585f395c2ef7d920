#include "prison_campaign/StoneBreak.h"

#include "prison_campaign/LevelHandlers.h"

namespace cb {

CB_DEFINE_COMPONENT(StoneBreak)

void StoneBreak::Stonesss() { LevelHandlers::Running().cracker(); }

}  // namespace cb
