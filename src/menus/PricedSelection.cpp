/*
 * Drives a selection screen around one number, the current entry, which indexes the models,
 * panels, prices and owned flags alike. Creation makes the model set that the later steps switch
 * on and off, so it must come before them. Browsing and jumping change the entry, and the
 * per-frame step then derives the lock and the buttons from the store. Buying therefore only
 * writes the store, and starting writes the choice before a delayed scene load.
 */
#include "menus/PricedSelection.h"

#include <algorithm>

#include "core/ProgressKeys.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/services/AppServices.h"
#include "platform/engine/ui/Text.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb {

CB_DEFINE_COMPONENT(PricedSelection)

void PricedSelection::Describe(ClassBuilder<PricedSelection>& b) {
  b.Field("vehiclePrice", &PricedSelection::vehiclePrice)
      .Field("playButton", &PricedSelection::playButton)
      .Field("touchbtn", &PricedSelection::touchbtn)
      .Field("Lock", &PricedSelection::Lock)
      .Field("BuyButton", &PricedSelection::BuyButton)
      .Field("LoadingPanel", &PricedSelection::LoadingPanel)
      .Field("insuficientCash", &PricedSelection::insuficientCash)
      .Field("vehicleList", &PricedSelection::vehicleList)
      .Field("Spawnablevehicle", &PricedSelection::Spawnablevehicle)
      .Field("vehiclesPrice", &PricedSelection::vehiclesPrice)
      .Field("Specifications", &PricedSelection::Specifications)
      .Field("Players", &PricedSelection::Players)
      .Field("mybtnclick", &PricedSelection::mybtnclick)
      .Field("myclip", &PricedSelection::myclip)
      .Field("btnclip", &PricedSelection::btnclip)
      .Field("isLocked", &PricedSelection::isLocked)
      .Field("vehicleindex", &PricedSelection::vehicleindex);
  b.Method("NextVehicle", &PricedSelection::NextVehicle)
      .Method("PreviousVehicle", &PricedSelection::PreviousVehicle)
      .Method("SelectVehicle", &PricedSelection::SelectVehicle)
      .Method("ShowDialogs", &PricedSelection::ShowDialogs)
      .Method("Wait", &PricedSelection::Wait)
      .Method("Play", &PricedSelection::Play)
      .Method("Loadscene", &PricedSelection::Loadscene)
      .Method("Back", &PricedSelection::Back);
}

bool PricedSelection::Owned(int entry) const { return world().Store().ReadInt(FlagKey(entry)) == 1; }

void PricedSelection::OnCreated() {
  Req(LoadingPanel).SetActive(false);
  world().Store().WriteInt(FlagKey(0), 1);  // the first entry is always owned
  // The virtual getters can be used here because this is a callback, not the constructor.
  // OnFirstFrame and the browse steps work on this copy, never on the template.
  Players = &world().Instantiate(Req(ModelTemplate()), Req(ModelPlacement()));
}

void PricedSelection::OnFirstFrame() {
  // The previous scene may have ended muted or paused.
  world().SetListenerVolume(1.0f);
  // Scheduled calls count scaled seconds, so a scale left at 0 would keep Wait and Loadscene from
  // ever running.
  world().SetTimeScale(1.0f);
  world().Service<AppServices>().SetSleepTimeout(AppServices::kNeverSleep);
  // Matches entry 0, whose owned flag OnCreated has just written, so the first frame shows the
  // play button and not the lock.
  isLocked = false;
  SetCurrent(0);
  if (GameObject* model = Req(Players).Child(0)) model->SetActive(true);
  else FailField(&Players, "the model set has no child 0");
}

void PricedSelection::OnFrame() {
  // The look follows the flag computed on the previous frame, so the buttons lag
  // the store by one frame.
  Req(Lock).SetActive(isLocked);
  Req(BuyButton).SetActive(isLocked);
  Req(playButton).SetActive(!isLocked);
  Req(touchbtn).SetActive(!isLocked);
  // Read again on each frame, so a purchase in ShowDialogs or a change of entry needs no refresh
  // call of its own.
  isLocked = !Owned(vehicleindex);
}

// Keeps the member and the class-wide index equal, so change the entry through here. It does no
// range check: callers clamp the number or call CheckEntry first.
void PricedSelection::SetCurrent(int entry) {
  vehicleindex = entry;
  ActiveIndex() = entry;
}

void PricedSelection::CheckEntry(int entry) const {
  // With 3 entries, 0 to 2 pass, while -1 and 3 are reported.
  if (entry < 0 || entry >= EntryCount())
    FailField(&vehicleList, "entry " + std::to_string(entry) + " is outside the " + std::to_string(EntryCount()) +
                                " entries of vehicleList");
}

void PricedSelection::PlayClip(const AudioClip& clip) {
  AudioSource& source = Req(mybtnclick);
  source.clip = clip;
  source.Play();
}

void PricedSelection::HideModels() {
  // Every model of the set, not only the first few: with more entries than that a
  // browse would otherwise leave earlier models standing beside the current one.
  for (GameObject* model : Req(Players).Children()) model->SetActive(false);
}

void PricedSelection::ShowCurrentEntry() {
  HideModels();
  // The model set, Specifications and vehiclesPrice each need an item at this index; a missing
  // model is reported before it is used.
  GameObject* model = Req(Players).Child(static_cast<std::size_t>(vehicleindex));
  if (!model) FailField(&Players, "the model set has no child " + std::to_string(vehicleindex));
  model->SetActive(true);
  for (std::size_t i = 0; i < Specifications.size(); ++i) Req(Specifications, i).SetActive(false);
  Req(Specifications, static_cast<std::size_t>(vehicleindex)).SetActive(true);
  Req(vehiclePrice).SetText("$" + std::to_string(At(vehiclesPrice, static_cast<std::size_t>(vehicleindex))));
}

void PricedSelection::NextVehicle() {
  // Stops at the last entry instead of wrapping: with 4 entries, 3 gives min(4, 3) = 3. With no
  // entries the inner max turns -1 into 0, so the index never goes negative.
  SetCurrent(std::min(vehicleindex + 1, std::max(EntryCount() - 1, 0)));
  ShowCurrentEntry();
  PlayClip(myclip);
}

void PricedSelection::PreviousVehicle() {
  SetCurrent(std::max(vehicleindex - 1, 0));
  ShowCurrentEntry();
  PlayClip(myclip);
}

void PricedSelection::SelectVehicle(int _index) {
  CheckEntry(_index);
  PlayClip(btnclip);
  SetCurrent(_index);
  // The two lists may differ in length: 5 entries with 3 spawnable objects hide just those 3. The
  // models, panel and price are left as they are, unlike in the browse steps.
  const std::size_t hide = std::min(static_cast<std::size_t>(EntryCount()), Spawnablevehicle.size());
  for (std::size_t i = 0; i < hide; ++i) Req(Spawnablevehicle, i).SetActive(false);
  Req(Spawnablevehicle, static_cast<std::size_t>(_index)).SetActive(true);
}

void PricedSelection::ShowDialogs() {
  ProgressStore& store = world().Store();
  const int entry = vehicleindex;
  // Entry 0 is outside the range because it is given away at creation, so asking to buy it leads
  // to the notice.
  if (entry >= kFirstBuyable && entry <= kLastBuyable) {
    const int price = At(vehiclesPrice, static_cast<std::size_t>(entry));
    const int balance = store.ReadInt(keys::kTotalEarning);
    const std::string flag = FlagKey(entry);
    // A balance equal to the price is enough: 300 coins for a price of 300 leave 0. Checking the
    // flag as well keeps an owned entry from being charged twice.
    if (balance >= price && store.ReadInt(flag) == 0) {
      store.WriteInt(keys::kTotalEarning, balance - price);
      store.WriteInt(flag, 1);
      return;
    }
  }
  // Too few coins, an entry that is not for sale, or one already owned.
  Req(insuficientCash).SetActive(true);
  ScheduleCall(&PricedSelection::Wait, kNoticeSeconds);
}

void PricedSelection::Wait() { Req(insuficientCash).SetActive(false); }

void PricedSelection::Play() {
  // Stores the zero-based entry at once; the scene change follows one second later, with the
  // loading panel up and the models hidden.
  world().Store().WriteInt(ChoiceKey(), vehicleindex);
  PlayClip(btnclip);
  HideModels();
  Req(LoadingPanel).SetActive(true);
  ScheduleCall(&PricedSelection::Loadscene, kLoadDelay);
}

void PricedSelection::Loadscene() { world().LoadScene(scenes::kGamePlaykyn); }

void PricedSelection::Back() {
  world().LoadScene(scenes::kMainMenukyn);
  PlayClip(btnclip);
}

}  // namespace cb
