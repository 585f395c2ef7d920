#include "combat/CombatClasses.h"

#include "platform/ClassInfo.h"

namespace cb {

void RegisterCombatClasses(ClassRegistry& registry) { (void)registry; }

}  // namespace cb
