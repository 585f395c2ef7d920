/*
 * Hands the registry each component class whose header is included here, in one call made by the
 * caller that owns the registry. A new class needs both its header and its own Add line.
 */
#include "vehicles/VehiclesClasses.h"

#include "platform/reflect/ClassInfo.h"
#include "vehicles/Movement.h"
#include "vehicles/MySimpleWpSystem.h"
#include "vehicles/Objects_Rotate.h"
#include "vehicles/StopTraffic.h"
#include "vehicles/StuntCarModel.h"
#include "vehicles/StuntPause.h"
#include "vehicles/TexRepeat.h"
#include "vehicles/aircontrol.h"
#include "vehicles/camorbit.h"

namespace cb {

void RegisterVehiclesClasses(ClassRegistry& registry) {
  registry.Add<MySimpleWpSystem>();
  registry.Add<StopTraffic>();
  registry.Add<camorbit>();
  registry.Add<aircontrol>();
  registry.Add<StuntPause>();
  registry.Add<StuntCarModel>();
  registry.Add<Objects_Rotate>();
  registry.Add<Movement>();
  registry.Add<TexRepeat>();
}

}  // namespace cb
