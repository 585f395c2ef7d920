/*
 * Fills the one global ClassRegistry by passing it to the registration function of each module in
 * turn, platform classes first; the runner's coverage reports and input-name lookups find classes
 * by name in that same registry.
 */
#include "runner/GameClasses.h"

#include "combat/CombatClasses.h"
#include "core/CoreClasses.h"
#include "menus/MenusClasses.h"
#include "platform/PlatformClasses.h"
#include "platform/reflect/ClassInfo.h"
#include "prison_campaign/PrisonCampaignClasses.h"
#include "second_campaign/SecondCampaignClasses.h"
#include "vehicles/VehiclesClasses.h"

namespace cb {

void RegisterGameClasses() {
  ClassRegistry& registry = ClassRegistry::Global();
  RegisterPlatformClasses(registry);
  RegisterCoreClasses(registry);
  RegisterCombatClasses(registry);
  RegisterVehiclesClasses(registry);
  RegisterPrisonCampaignClasses(registry);
  RegisterSecondCampaignClasses(registry);
  RegisterMenusClasses(registry);
}

}  // namespace cb
