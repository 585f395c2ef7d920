#pragma once
// The selection screen whose choice the second campaign reads ("MyPlayer"), with
// owned flags "Vehicle1".."Vehicle11".
#include "menus/PricedSelection.h"
#include "platform/runtime/PerWorld.h"

namespace cb {

class VehicleSelection : public PricedSelection {
  CB_COMPONENT(VehicleSelection)
 public:
  // The current entry, shared by every instance of the class.
  static inline thread_local PerWorld<int> activeObjectIdx;

  ObjectRef spawnpoint;   // where the model set is placed
  ObjectRef Spawnplayer;  // the model set: one child model per entry

  // Jump to an entry: the select click, then the browse steps with the browse click.
  void Monster_Select(int indexx);

  std::string FlagKey(int entry) const override;

  static void Describe(ClassBuilder<VehicleSelection>& b);

 protected:
  const ObjectRef& ModelTemplate() const override { return Spawnplayer; }
  const ObjectRef& ModelPlacement() const override { return spawnpoint; }
  std::string_view ChoiceKey() const override;
  int& ActiveIndex() override { return activeObjectIdx.Get(); }
};

}  // namespace cb
