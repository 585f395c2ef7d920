#pragma once
// The selection screen whose choice the prison campaign reads ("MyPlayerPrison"),
// with owned flags "VehiclePrison1".."VehiclePrison5" for its first five entries and
// "Vehicle6".."Vehicle11", shared with VehicleSelection, for the rest.
#include "core/ProgressKeys.h"
#include "menus/PricedSelection.h"
#include "platform/runtime/PerWorld.h"

namespace cb {

class VehicleSelectionPrison : public PricedSelection {
  CB_COMPONENT(VehicleSelectionPrison)
 public:
  // The current entry, shared by every instance of the class.
  static inline thread_local PerWorld<int> activeObjectIdx;

  ObjectRef spawnpoitnplayer;  // where the model set is placed
  ObjectRef SpawnPlayers;      // the model set: one child model per entry

  // Jump to an entry: the browse steps without the browse click, then the select click.
  void SelectPrison(int index);

  std::string FlagKey(int entry) const override;

  // Entries below this use the screen's own flags; the others are shared.
  static constexpr int kOwnFlags = keys::kVehiclePrisonSlots;

  static void Describe(ClassBuilder<VehicleSelectionPrison>& b);

 protected:
  const ObjectRef& ModelTemplate() const override { return SpawnPlayers; }
  const ObjectRef& ModelPlacement() const override { return spawnpoitnplayer; }
  std::string_view ChoiceKey() const override;
  int& ActiveIndex() override { return activeObjectIdx.Get(); }
};

}  // namespace cb
