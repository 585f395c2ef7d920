#include "vehicles/VehiclesClasses.h"

#include "platform/ClassInfo.h"

namespace cb {

void RegisterVehiclesClasses(ClassRegistry& registry) { (void)registry; }

}  // namespace cb
