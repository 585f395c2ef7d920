/*
 * Supplies the store keys that PricedSelection asks for and adds a button method that jumps
 * straight to an entry and shows its model.
 */
#include "menus/VehicleSelection.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

#include "core/ProgressKeys.h"

namespace cb {

CB_DEFINE_COMPONENT(VehicleSelection)

void VehicleSelection::Describe(ClassBuilder<VehicleSelection>& b) {
  b.Inherits<PricedSelection>();
  b.Field("spawnpoint", &VehicleSelection::spawnpoint).Field("Spawnplayer", &VehicleSelection::Spawnplayer);
  b.Method("Monster_Select", &VehicleSelection::Monster_Select);
}

// Entries count from 0 but the keys from 1: entry 0 uses VehicleKey(1), entry 9 VehicleKey(10).
std::string VehicleSelection::FlagKey(int entry) const { return keys::VehicleKey(entry + 1); }

std::string_view VehicleSelection::ChoiceKey() const { return keys::kMyPlayer; }

void VehicleSelection::Monster_Select(int indexx) {
  // Checked first, since SetCurrent would accept any number.
  CheckEntry(indexx);
  SetCurrent(indexx);
  PlayClip(btnclip);
  ShowCurrentEntry();
  PlayClip(myclip);  // the last clip set is the one heard
}

}  // namespace cb
