/*
 * Checks what is particular to the prison selection screen: its jump handler, its own choice key
 * and its own flags for the first five entries. SetUp() opens that screen for each test, and the
 * tests confirm that neither screen's separate keys leak into the other.
 */
#include "menus/VehicleSelectionPrison.h"

#include <gtest/gtest.h>

#include "SelectionScreenTest.h"
#include "platform/engine/ui/Text.h"

namespace cb::test {
namespace {

class VehicleSelectionPrisonTest : public SelectionScreenTest {
 protected:
  void SetUp() override {
    SelectionScreenTest::SetUp();
    Open(kPrisonScreen);
  }
};

TEST_F(VehicleSelectionPrisonTest, JumpPlaysOnlyTheSelectClick) {
  // Drops what was recorded while the screen opened, so that the list below holds the sounds of
  // the jump alone.
  events_.clear();
  Tap("VehicleSelectionPrison", "SelectPrison", 3);
  EXPECT_EQ(Events(TraceKind::Sound), std::vector<std::string>{"select"});
  EXPECT_EQ(Selection().vehicleindex, 3);
  EXPECT_EQ(VehicleSelectionPrison::activeObjectIdx.Get(), 3);
  EXPECT_EQ(ShownModels(), std::vector<int>{3});
  EXPECT_EQ(Price(), "$5000");
}

TEST_F(VehicleSelectionPrisonTest, JumpThenPlayStoresThePrisonChoice) {
  // The flag of entry 3, so the play button is still shown once the two frames have applied the
  // owned look.
  store_.WriteInt("VehiclePrison4", 1);
  Tap("VehicleSelectionPrison", "SelectPrison", 3);
  Frame(2);
  Press("/Canvas/PlayButton");
  EXPECT_EQ(Read("MyPlayerPrison"), 3);
  EXPECT_EQ(Read("MyPlayer"), 0);
}

TEST_F(VehicleSelectionPrisonTest, CreationOwnsOnlyItsOwnFirstFlag) {
  EXPECT_EQ(Read("VehiclePrison1"), 1);
  EXPECT_EQ(Read("Vehicle1"), 0);
}

// Entry 2 reads "VehiclePrison3" here, so "Vehicle3" must not unlock it. Flags from entry 5
// upwards are shared and would behave differently.
TEST_F(VehicleSelectionPrisonTest, OwnFlagsOfTheFreeScreenDoNotCountHere) {
  store_.WriteInt("Vehicle3", 1);  // entry 2 of the other screen
  Jump(2);
  Frame(2);
  EXPECT_FALSE(LooksOwned());
}

}  // namespace
}  // namespace cb::test
