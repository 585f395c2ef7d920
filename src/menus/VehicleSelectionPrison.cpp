/*
 * Fits the shared priced selection screen to the prison campaign. The base class works through the
 * keys and objects supplied here, and SelectPrison drives its browse steps for a direct jump.
 */
#include "menus/VehicleSelectionPrison.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(VehicleSelectionPrison)

void VehicleSelectionPrison::Describe(ClassBuilder<VehicleSelectionPrison>& b) {
  b.Inherits<PricedSelection>();
  b.Field("spawnpoitnplayer", &VehicleSelectionPrison::spawnpoitnplayer)
      .Field("SpawnPlayers", &VehicleSelectionPrison::SpawnPlayers);
  b.Method("SelectPrison", &VehicleSelectionPrison::SelectPrison);
}

std::string VehicleSelectionPrison::FlagKey(int entry) const {
  // Entries count from 0, key numbers from 1: entry 4 gives prison key 5, entry 5 shared key 6.
  return entry < kOwnFlags ? keys::VehiclePrisonKey(entry + 1) : keys::VehicleKey(entry + 1);
}

std::string_view VehicleSelectionPrison::ChoiceKey() const { return keys::kMyPlayerPrison; }

void VehicleSelectionPrison::SelectPrison(int index) {
  CheckEntry(index);
  SetCurrent(index);
  ShowCurrentEntry();
  PlayClip(btnclip);
}

}  // namespace cb
