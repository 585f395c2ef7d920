/*
 * Runs the stunt-car garage: browsing models, buying them with coins and choosing one to play.
 * c_no is the index of the visible model and is shared by the browsing, buying and choosing
 * methods. Whatever changes c_no or ownership then calls CarCheck, which sets the buttons and lock
 * image from the store. The choice is stored before the delayed scene load.
 */
#include "menus/Car_Stunt_handler.h"

#include <string>

#include "core/ProgressKeys.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb {

CB_DEFINE_COMPONENT(Car_Stunt_handler)

void Car_Stunt_handler::Describe(ClassBuilder<Car_Stunt_handler>& b) {
  b.Field("Cars_Model", &Car_Stunt_handler::Cars_Model)
      .Field("prices", &Car_Stunt_handler::prices)
      .Field("loadingPanel", &Car_Stunt_handler::loadingPanel)
      .Field("c_no", &Car_Stunt_handler::c_no)
      .Field("LowCashText", &Car_Stunt_handler::LowCashText)
      .Field("LockImage", &Car_Stunt_handler::LockImage)
      .Field("cash", &Car_Stunt_handler::cash)
      .Field("CashRequired", &Car_Stunt_handler::CashRequired)
      .Field("PlayButton", &Car_Stunt_handler::PlayButton)
      .Field("BuyButton", &Car_Stunt_handler::BuyButton);
  b.Method("CarCheck", &Car_Stunt_handler::CarCheck)
      .Method("NextModleBtn", &Car_Stunt_handler::NextModleBtn)
      .Method("PreviousModleBtn", &Car_Stunt_handler::PreviousModleBtn)
      .Method("buy_Cars", &Car_Stunt_handler::buy_Cars)
      .Method("textoff", &Car_Stunt_handler::textoff)
      .Method("Cars_Selected", &Car_Stunt_handler::Cars_Selected)
      .Method("LoadScene", &Car_Stunt_handler::LoadScene)
      .Method("back", &Car_Stunt_handler::back)
      .Method("BackBt", &Car_Stunt_handler::BackBt);
}

namespace {
constexpr double kNoticeTime = 3.0;  // the low-cash notice
constexpr double kLeaveDelay = 3.0;  // from the choice to the next scene
// A position in the build's scene list, so reordering the scenes changes where BackBt leads. It
// matches scenes::kStuntGarageBackBuildPosition and must stay in step with it.
constexpr int kBackBuildPosition = 2;
}  // namespace

bool Car_Stunt_handler::Owned(const ProgressStore& store, int index) {
  // Cars without a flag count as owned: index 0 and index 6 return true without a store read,
  // while index 3 depends on "StuntCar3", where an absent key reads 0 and means locked.
  if (index < 1 || index > keys::kStuntCarSlots) return true;
  return store.ReadInt(keys::StuntCarKey(index)) != 0;
}

GameObject& Car_Stunt_handler::Model(int index) const { return Req(Cars_Model, static_cast<std::size_t>(index)); }

void Car_Stunt_handler::ShowCash() { Req(cash).SetText("$ " + std::to_string(world().Store().ReadInt(keys::kCoins))); }

void Car_Stunt_handler::OnActivated() {
  c_no = world().Store().ReadInt(keys::kCurrentStuntCar);
  // A stored car the list no longer holds (a store from a build with more cars,
  // or edited by hand) opens on the first car rather than on nothing.
  if (c_no < 0 || static_cast<std::size_t>(c_no) >= Cars_Model.size()) c_no = 0;
  // c_no must be in range by now, since it indexes Cars_Model here and in the browsing methods.
  Model(c_no).SetActive(true);
  ShowCash();
  CarCheck();
}

void Car_Stunt_handler::OnFirstFrame() {
  // Restores normal speed, whatever time scale was set before the garage opened.
  world().SetTimeScale(1.0f);
  ProgressStore& store = world().Store();
  // Written while the mark still reads 0, so later visits leave the store alone.
  if (store.ReadInt(keys::kReward) == 0) store.WriteInt(keys::kReward, 1);
}

void Car_Stunt_handler::CarCheck() {
  const bool owned = Owned(world().Store(), c_no);
  // Buy and play are exact opposites, so one of the two is offered at a time.
  Req(BuyButton).SetActive(!owned);
  Req(PlayButton).SetActive(owned);
  Req(LockImage).SetActive(!owned);
  if (owned) Req(CashRequired).SetText("0");
}

void Car_Stunt_handler::NextModleBtn() {
  const int count = static_cast<int>(Cars_Model.size());
  // The old model is hidden before c_no moves, because c_no is the sole record of which one is
  // showing.
  Model(c_no).SetActive(false);
  // Wraps at the end: with 4 cars, index 3 gives 4 >= 4 and returns to 0.
  c_no = c_no + 1 >= count ? 0 : c_no + 1;
  Model(c_no).SetActive(true);
  CarCheck();
}

void Car_Stunt_handler::PreviousModleBtn() {
  const int count = static_cast<int>(Cars_Model.size());
  Model(c_no).SetActive(false);
  // Wraps at the start: with 4 cars, index 0 gives -1 < 0 and goes to 3.
  c_no = c_no - 1 < 0 ? count - 1 : c_no - 1;
  Model(c_no).SetActive(true);
  CarCheck();
}

void Car_Stunt_handler::buy_Cars() {
  // prices runs parallel to Cars_Model, so both lists need the same order.
  const int price = At(prices, static_cast<std::size_t>(c_no));
  ProgressStore& store = world().Store();
  const int coins = store.ReadInt(keys::kCoins);
  // An exact balance is enough: 300 coins buy a car priced 300 and leave 0.
  if (coins < price) {
    Req(LowCashText).SetActive(true);
    ScheduleCall(&Car_Stunt_handler::textoff, kNoticeTime);
    return;
  }
  store.WriteInt(keys::kCoins, coins - price);
  // ShowCash rereads the balance from the store, so it has to follow the write above.
  ShowCash();
  // The same range as in Owned, so no key beyond "StuntCar1" to "StuntCar5" is created. The flag
  // is written before CarCheck so that the play button replaces the buy button.
  if (c_no >= 1 && c_no <= keys::kStuntCarSlots) store.WriteInt(keys::StuntCarKey(c_no), 1);
  CarCheck();
}

void Car_Stunt_handler::textoff() { Req(LowCashText).SetActive(false); }

void Car_Stunt_handler::Cars_Selected() {
  // OnActivated reads this key back, so the garage reopens on the chosen car.
  world().Store().WriteInt(keys::kCurrentStuntCar, c_no);
  Req(loadingPanel).SetActive(true);
  ScheduleCall(&Car_Stunt_handler::LoadScene, kLeaveDelay);
}

void Car_Stunt_handler::LoadScene() { world().LoadScene(scenes::kPlayerSelectionPrisonkyn); }

void Car_Stunt_handler::back() { world().LoadScene(scenes::kStartkyn); }

void Car_Stunt_handler::BackBt() { world().LoadScene(kBackBuildPosition); }

}  // namespace cb
