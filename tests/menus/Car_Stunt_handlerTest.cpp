/*
 * Runs a garage of eight cars, and separately an orbiting camera, in small worlds with an
 * in-memory progress store. GarageTest wires the garage while it is inactive; a test writes coins,
 * flags or the stored car first and then calls Open, because the opening reads them. The button
 * handlers are called directly, and results are read from the store, from the texts and from which
 * objects are active. The camera test feeds pointer positions and steps one frame after each,
 * since a drag is the difference between two frames.
 */
#include "menus/Car_Stunt_handler.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "core/ProgressKeys.h"
#include "menus/carselection.h"
#include "platform/engine/input/TouchInput.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/view/Camera.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A garage of eight cars built in code; Open() activates it as a scene would.
class GarageTest : public ::testing::Test {
 protected:
  // The garage object is created inactive so that the component does not start before its lists
  // and references are filled. Cars, panels and buttons start inactive too, so whatever is active
  // after Open was shown by the garage.
  GarageTest() {
    GameObject& holder = world.CreateObject("Garage", nullptr, false);
    garage = &holder.AddComponent<Car_Stunt_handler>();
    for (int i = 0; i < 8; ++i) {
      garage->Cars_Model.push_back(&world.CreateObject("Car " + std::to_string(i), nullptr, false));
      // Car i costs 100 * i: car 0 is free, car 3 costs 300 and car 7 costs 700. The purchase
      // tests count on these prices.
      garage->prices.push_back(100 * i);
    }
    garage->loadingPanel = &world.CreateObject("Loading", nullptr, false);
    garage->LowCashText = &world.CreateObject("LowCash", nullptr, false);
    garage->LockImage = &world.CreateObject("Lock", nullptr, false);
    garage->cash = &world.CreateObject("Cash").AddComponent<Text>();
    garage->CashRequired = &world.CreateObject("CashRequired").AddComponent<Text>();
    // A marker text: if it is still there after opening, the garage did not write the price field.
    garage->CashRequired->text = "PRICE";
    garage->PlayButton = &world.CreateObject("Play", nullptr, false);
    garage->BuyButton = &world.CreateObject("Buy", nullptr, false);
    world.SetTraceSink([&](const TraceEvent& e) {
      if (e.kind == TraceKind::Fault) faults.push_back(e.text);
    });
  }
  // Activation and one frame belong together; progress written to the store before this call is
  // what the garage opens with.
  void Open() {
    garage->gameObject().SetActive(true);
    world.Step(kFrame);
  }
  bool Shown(const ObjectRef& object) const { return object.Get()->ActiveSelf(); }
  // Checking for a count of 1 catches a previous car that was left visible, which a look at the
  // current car alone would miss.
  int ShownCars() const {
    int n = 0;
    for (const ObjectRef& car : garage->Cars_Model) n += Shown(car) ? 1 : 0;
    return n;
  }

  // Declared before the world, which keeps a pointer to it: members are destroyed in reverse
  // order, so the store outlives its user.
  MemoryProgressStore store;
  World world{WorldOptions{nullptr, &store}};
  Car_Stunt_handler* garage = nullptr;
  std::vector<std::string> faults;
};

// One ownership case. Cars 1 to 5 have a flag, and for the others the flag column is not written.
struct OwnedRow {
  int car;
  int flag;  // written under "StuntCar<car>" when the car has one
  bool owned;
};

TEST_F(GarageTest, OwnershipByCarAndFlag) {
  // Cars 1, 3 and 5 with flag 0 are locked, while 1, 2 and -1 all count as owned, so the test is
  // for non-zero and not for exactly 1. Cars 0, 6 and 7 are owned without a flag.
  const std::vector<OwnedRow> rows = {
      {0, 0, true},  {1, 0, false}, {1, 1, true}, {3, 0, false}, {4, 2, true},
      {5, -1, true}, {5, 0, false}, {6, 0, true}, {7, 0, true},
  };
  for (const OwnedRow& row : rows) {
    SCOPED_TRACE("car " + std::to_string(row.car) + " flag " + std::to_string(row.flag));
    // A new store for each row, so the flag of one row cannot decide another; car 5 appears with
    // both -1 and 0.
    MemoryProgressStore fresh;
    if (row.car >= 1 && row.car <= 5) fresh.WriteInt(keys::StuntCarKey(row.car), row.flag);
    EXPECT_EQ(Car_Stunt_handler::Owned(fresh, row.car), row.owned);
  }
  // Keys of cars 0 and 6 are not the game's: writing them owns nothing less.
  store.WriteInt("StuntCar0", 0);
  store.WriteInt("StuntCar6", 0);
  EXPECT_TRUE(Car_Stunt_handler::Owned(store, 0));
  EXPECT_TRUE(Car_Stunt_handler::Owned(store, 6));
}

TEST_F(GarageTest, FreshGarageOpensOnCarZeroOwnedWithTheBalanceShown) {
  Open();
  EXPECT_EQ(garage->c_no, 0);
  EXPECT_TRUE(Shown(garage->Cars_Model[0]));
  EXPECT_EQ(ShownCars(), 1);
  EXPECT_EQ(garage->cash->text, "$ 0");
  // Replaces the marker text "PRICE": a car that is already owned shows a price of 0.
  EXPECT_EQ(garage->CashRequired->text, "0");
  EXPECT_TRUE(Shown(garage->PlayButton));
  EXPECT_FALSE(Shown(garage->BuyButton));
  EXPECT_FALSE(Shown(garage->LockImage));
  // The key read 0 in the new store and opening raised it to 1.
  EXPECT_EQ(store.ReadInt(keys::kReward), 1);
}

TEST_F(GarageTest, RewardIsWrittenOnlyWhileItReadsZero) {
  store.WriteInt(keys::kReward, 7);
  Open();
  EXPECT_EQ(store.ReadInt(keys::kReward), 7);
}

TEST_F(GarageTest, OpensOnTheStoredCarAndALockedOneKeepsThePriceText) {
  store.WriteInt(keys::kCurrentStuntCar, 3);
  // More than the price of 300, yet the car stays locked: ownership comes from the flag and not
  // from the balance.
  store.WriteInt(keys::kCoins, 1234);
  Open();
  EXPECT_TRUE(Shown(garage->Cars_Model[3]));
  EXPECT_EQ(garage->cash->text, "$ 1234");
  EXPECT_EQ(garage->CashRequired->text, "PRICE");
  EXPECT_TRUE(Shown(garage->BuyButton));
  EXPECT_TRUE(Shown(garage->LockImage));
  EXPECT_FALSE(Shown(garage->PlayButton));
}

// A stored car outside the list opens on car 0 instead of showing nothing.
TEST_F(GarageTest, StoredCarOutsideTheListOpensOnCarZero) {
  // 8 is the first index past the eight cars, 100 is far beyond them and -1 lies below the list.
  for (int stored : {8, 100, -1}) {
    SCOPED_TRACE(stored);
    // The garage is active after the first round, so it must be switched off for Open to activate
    // it again. Car 0 is hidden as well, or the check below could pass on what the previous round
    // left visible.
    garage->gameObject().SetActive(false);
    garage->Cars_Model[0]->SetActive(false);
    store.WriteInt(keys::kCurrentStuntCar, stored);
    Open();
    EXPECT_EQ(garage->c_no, 0);
    EXPECT_TRUE(Shown(garage->Cars_Model[0]));
  }
  EXPECT_TRUE(faults.empty());
}

TEST_F(GarageTest, CyclingWrapsBothWays) {
  Open();
  // One step back from car 0 lands on 7, the last index, and one step forward from there returns
  // to 0.
  garage->PreviousModleBtn();
  EXPECT_EQ(garage->c_no, 7);
  EXPECT_TRUE(Shown(garage->Cars_Model[7]));
  EXPECT_EQ(ShownCars(), 1);
  garage->NextModleBtn();
  EXPECT_EQ(garage->c_no, 0);
  garage->NextModleBtn();
  EXPECT_EQ(garage->c_no, 1);
  EXPECT_EQ(ShownCars(), 1);
  EXPECT_TRUE(Shown(garage->LockImage));
}

TEST_F(GarageTest, BuyingNeedsTheWholePrice) {
  store.WriteInt(keys::kCurrentStuntCar, 3);  // price 300
  // One coin short of the price: the purchase must change neither balance nor flag.
  store.WriteInt(keys::kCoins, 299);
  Open();
  garage->buy_Cars();
  EXPECT_EQ(store.ReadInt(keys::kCoins), 299);
  EXPECT_EQ(store.ReadInt(keys::StuntCarKey(3)), 0);
  EXPECT_TRUE(Shown(garage->LowCashText));
  for (int i = 0; i < 170; ++i) world.Step(kFrame);  // 2.83 s
  EXPECT_TRUE(Shown(garage->LowCashText));
  // 170 + 12 = 182 frames, about 3.03 s, so the message goes away somewhere between 2.83 s and
  // that moment.
  for (int i = 0; i < 12; ++i) world.Step(kFrame);
  EXPECT_FALSE(Shown(garage->LowCashText));

  // Written behind the open garage's back; the purchase succeeds because it reads the balance from
  // the store and not from the text on screen.
  store.WriteInt(keys::kCoins, 300);
  garage->buy_Cars();
  EXPECT_EQ(store.ReadInt(keys::kCoins), 0);
  EXPECT_EQ(store.ReadInt(keys::StuntCarKey(3)), 1);
  EXPECT_EQ(garage->cash->text, "$ 0");
  EXPECT_EQ(garage->CashRequired->text, "0");
  EXPECT_TRUE(Shown(garage->PlayButton));
  EXPECT_FALSE(Shown(garage->LockImage));
}

TEST_F(GarageTest, BuyingACarWithoutAFlagWritesNoFlag) {
  store.WriteInt(keys::kCurrentStuntCar, 7);
  store.WriteInt(keys::kCoins, 1000);
  Open();
  garage->buy_Cars();
  // 1000 - 700: the price is taken although this car has no flag to set.
  EXPECT_EQ(store.ReadInt(keys::kCoins), 300);
  EXPECT_EQ(store.ReadInt("StuntCar7"), 0);
}

TEST_F(GarageTest, ChoosingStoresTheCarAndShowsTheLoadingScreen) {
  Open();
  garage->NextModleBtn();
  garage->NextModleBtn();
  garage->Cars_Selected();
  // Two steps from car 0. This is the same key that decides which car the garage opens on.
  EXPECT_EQ(store.ReadInt(keys::kCurrentStuntCar), 2);
  EXPECT_TRUE(Shown(garage->loadingPanel));
}

// The orbit: half a screen of horizontal drag turns the camera a quarter circle
// about the car and leaves it distanceToTarget away; vertical drag does nothing.
TEST(CarSelectionTest, HalfScreenDragTurnsAQuarterAtTheOrbitDistance) {
  MemoryProgressStore store;
  World world{WorldOptions{nullptr, &store}};
  GameObject& target = world.CreateObject("Car");
  target.SetLocalPosition({2.0f, 0.5f, 3.0f});
  GameObject& camObject = world.CreateObject("Cam");
  // Deliberately far from the car, so that the distance of 6 measured later can only come from the
  // orbit code.
  camObject.SetLocalPosition({40.0f, 9.0f, -7.0f});
  auto& orbit = world.CreateObject("Orbit").AddComponent<carselection>();
  orbit.cam = &camObject.AddComponent<Camera>();
  orbit.target = &target;
  orbit.distanceToTarget = 6.0f;
  TouchInput& input = world.Service<TouchInput>();
  input.SetPointer({1440.0f, 500.0f}, true);
  world.Step(kFrame);
  EXPECT_NEAR(camObject.LocalPosition().x, 40.0f, 1e-4f) << "the press only records the pointer";
  // The pointer moves from 1440 to 480, which is 960 pixels or half of a 1920 wide screen: dx =
  // 960 / 1920 = 0.5, and 0.5 * 180 = 90 degrees.
  input.SetPointer({480.0f, 900.0f}, true);  // half the width to the left, and up
  world.Step(kFrame);
  const glm::vec3 offset = camObject.Position() - target.Position();
  EXPECT_NEAR(glm::length(offset), 6.0f, 1e-3f);
  EXPECT_NEAR(offset.y, 0.0f, 1e-3f);
  // dx = +0.5 turns -90 degrees about up: the forward axis (0, 0, 1) ends on (-1, 0, 0),
  // and the camera sits 6 m behind it.
  EXPECT_NEAR(camObject.Forward().x, -1.0f, 1e-3f);
  // The position is the car minus 6 times the forward axis: -6 * (-1, 0, 0) = (6, 0, 0).
  EXPECT_NEAR(offset.x, 6.0f, 1e-3f);
  input.SetPointer({480.0f, 100.0f}, true);  // vertical only
  world.Step(kFrame);
  EXPECT_NEAR(camObject.Forward().x, -1.0f, 1e-3f);
  input.SetPointer({480.0f, 100.0f}, false);
  world.Step(kFrame);
  // Taken after the release frame, so the jump of 1420 pixels that follows is the one thing that
  // could move the camera.
  const glm::vec3 before = camObject.Position();
  input.SetPointer({1900.0f, 100.0f}, false);
  world.Step(kFrame);
  EXPECT_NEAR(glm::length(camObject.Position() - before), 0.0f, 1e-5f) << "released: nothing moves";
}

}  // namespace
}  // namespace cb::test
