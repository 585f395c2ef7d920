#pragma once
// The priced selection screen shared by VehicleSelection and VehicleSelectionPrison:
// a row of entries (models, prices, the `Specifications` panels), owned flags in the
// progress store, purchases from "TotalEarning", and a start button that stores the
// choice and loads the prison gameplay scene. The two screens differ only in their
// flag keys, the key the choice goes to, the names of their model-set fields and
// their jump button; those are the virtual points below.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Text.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/scene/AssetNames.h"

namespace cb {

class PricedSelection : public Component {
  CB_COMPONENT(PricedSelection)
 public:
  Ref<Text> vehiclePrice;
  ObjectRef playButton;  // shown, with touchbtn, only while the current entry is owned
  ObjectRef touchbtn;
  ObjectRef Lock;  // shown, with BuyButton, only while it is not
  ObjectRef BuyButton;
  ObjectRef LoadingPanel;
  ObjectRef insuficientCash;
  std::vector<ObjectRef> vehicleList;  // one per entry: its length is the number of entries
  std::vector<ObjectRef> Spawnablevehicle;
  std::vector<int> vehiclesPrice;
  std::vector<ObjectRef> Specifications;
  ObjectRef Players;  // state: the copy of the model set made at creation
  Ref<AudioSource> mybtnclick;
  AudioClip myclip;       // browse click
  AudioClip btnclip;      // select click
  bool isLocked = false;  // state
  int vehicleindex = 0;   // state: the current entry

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void NextVehicle();
  void PreviousVehicle();
  void SelectVehicle(int _index);
  void ShowDialogs();
  void Wait();
  void Play();
  void Loadscene();
  void Back();

  int EntryCount() const { return static_cast<int>(vehicleList.size()); }
  // The store key of entry i's owned flag.
  virtual std::string FlagKey(int entry) const = 0;
  // Entry i is owned when its flag reads exactly 1.
  bool Owned(int entry) const;

  static constexpr int kFirstBuyable = 1;
  static constexpr int kLastBuyable = 9;
  static constexpr double kNoticeSeconds = 2.5;
  static constexpr double kLoadDelay = 1.0;

  static void Describe(ClassBuilder<PricedSelection>& b);

 protected:
  // The model-set template and its placement, under each screen's own field names.
  virtual const ObjectRef& ModelTemplate() const = 0;
  virtual const ObjectRef& ModelPlacement() const = 0;
  // The key Play stores the current entry under.
  virtual std::string_view ChoiceKey() const = 0;
  // The class-wide copy of the current entry.
  virtual int& ActiveIndex() = 0;

  void SetCurrent(int entry);
  // A jump target must be an entry of the screen; anything else is bad button data.
  void CheckEntry(int entry) const;
  // Browse steps: show the current model, its `Specifications` panel and its price.
  void ShowCurrentEntry();
  void HideModels();
  void PlayClip(const AudioClip& clip);
};

}  // namespace cb
