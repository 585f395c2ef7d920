/*
 * Adds the menu component classes to the registry and publishes the current entry of the two
 * vehicle screens as text under fixed names.
 */
#include "menus/MenusClasses.h"

#include <string>

#include "menus/Car_Stunt_handler.h"
#include "menus/CityMissionButton.h"
#include "menus/LockOverlay.h"
#include "menus/Menumangerkyn.h"
#include "menus/Start_Scenekyn.h"
#include "menus/VehicleSelection.h"
#include "menus/VehicleSelectionPrison.h"
#include "menus/carselection.h"
#include "menus/crosspromotionscript.h"
#include "menus/dayselectorkyn.h"
#include "menus/icon.h"
#include "menus/originaltime.h"
#include "menus/playerselection.h"
#include "platform/reflect/ClassInfo.h"
#include "platform/runtime/ClassWideValues.h"

namespace cb {

void RegisterMenusClasses(ClassRegistry& registry) {
  registry.Add<Start_Scenekyn>();
  registry.Add<dayselectorkyn>();
  registry.Add<Menumangerkyn>();
  // PricedSelection, the base of this class and the next, is not added: it has pure virtual
  // methods, so no object of it can be made.
  registry.Add<VehicleSelection>();
  registry.Add<VehicleSelectionPrison>();
  registry.Add<playerselection>();
  registry.Add<LockOverlay>();
  registry.Add<CityMissionButton>();
  registry.Add<icon>();
  registry.Add<crosspromotionscript>();
  registry.Add<originaltime>();
  registry.Add<Car_Stunt_handler>();
  registry.Add<carselection>();
  // The lambda reads the index when it is called, not at registration, so it reports the value of
  // that moment. It needs no instance, as the index belongs to the class.
  ClassWideValues::Register("VehicleSelection.activeObjectIdx",
                            [] { return std::to_string(VehicleSelection::activeObjectIdx.Get()); });
  ClassWideValues::Register("VehicleSelectionPrison.activeObjectIdx",
                            [] { return std::to_string(VehicleSelectionPrison::activeObjectIdx.Get()); });
}

}  // namespace cb
