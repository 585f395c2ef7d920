#pragma once
// The stunt-car garage: shows one car model at a time, cycles through them with
// wrap-around, shows whether the car is owned, sells cars for the "Coins" balance,
// and stores the chosen car under "CurrentStuntCar" before moving on.
#include <vector>

#include "platform/engine/ui/Text.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

class ProgressStore;

class Car_Stunt_handler : public Component {
  CB_COMPONENT(Car_Stunt_handler)
 public:
  std::vector<ObjectRef> Cars_Model;  // one model per car
  std::vector<int> prices;            // per car
  ObjectRef loadingPanel;
  int c_no = 0;  // the car shown
  ObjectRef LowCashText;
  ObjectRef LockImage;
  Ref<Text> cash;
  Ref<Text> CashRequired;
  ObjectRef PlayButton;
  ObjectRef BuyButton;

  void OnActivated() override;
  void OnFirstFrame() override;

  void CarCheck();
  void NextModleBtn();
  void PreviousModleBtn();
  void buy_Cars();
  void textoff();
  void Cars_Selected();
  void LoadScene();
  void back();
  void BackBt();

  // Whether car `index` is owned: cars 1 to 5 by a non-zero flag, every other car always.
  static bool Owned(const ProgressStore& store, int index);

  static void Describe(ClassBuilder<Car_Stunt_handler>& b);

 private:
  void ShowCash();
  GameObject& Model(int index) const;
};

}  // namespace cb
