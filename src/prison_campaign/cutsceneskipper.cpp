/*
 * Exposes skipcutscene by name through reflection; the method keeps no state and hands the scene
 * change straight to the world.
 */
#include "prison_campaign/cutsceneskipper.h"

#include "core/ProgressKeys.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(cutsceneskipper)

void cutsceneskipper::Describe(ClassBuilder<cutsceneskipper>& b) {
  b.Method("skipcutscene", &cutsceneskipper::skipcutscene);
}

void cutsceneskipper::skipcutscene() { world().LoadScene(scenes::kMainGamePlayFirst); }

}  // namespace cb
