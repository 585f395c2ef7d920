/*
 * Checks what is particular to the free selection screen: the sounds of its jump, its own keys,
 * the class-wide entry that can be looked up by name, and the city button that starts a different
 * scene from the play button. SetUp() opens the screen, and the tests then jump or browse to an
 * entry and compare the store, the sounds and the scene.
 */
#include "menus/VehicleSelection.h"

#include <gtest/gtest.h>

#include "SelectionScreenTest.h"
#include "platform/engine/ui/Text.h"
#include "platform/runtime/ClassWideValues.h"

namespace cb::test {
namespace {

class VehicleSelectionTest : public SelectionScreenTest {
 protected:
  void SetUp() override {
    SelectionScreenTest::SetUp();
    Open(kFreeScreen);
  }
};

TEST_F(VehicleSelectionTest, JumpThenPlayStoresTheJumpedEntry) {
  events_.clear();
  Tap("VehicleSelection", "Monster_Select", 2);
  // The order matters: this jump plays two clicks, where the prison screen's jump plays "select"
  // alone.
  EXPECT_EQ(Events(TraceKind::Sound), (std::vector<std::string>{"select", "browse"}))
      << "the browse click is heard last";
  EXPECT_EQ(Selection().vehicleindex, 2);
  EXPECT_EQ(VehicleSelection::activeObjectIdx.Get(), 2);
  EXPECT_EQ(ShownModels(), std::vector<int>{2});
  EXPECT_EQ(ShownSpecifications(), std::vector<int>{2});
  EXPECT_EQ(Price(), "$3000");
  Press("/Canvas/PlayButton");
  EXPECT_EQ(Read("MyPlayer"), 2);
  EXPECT_EQ(Read("MyPlayerPrison"), 0);
}

TEST_F(VehicleSelectionTest, ClassWideEntryIsVisibleByName) {
  Browse(3);
  // The lookup goes by a text name and gives null for an unknown one, hence the assertion before
  // the reader is called. The reader returns the value as text.
  const ClassWideValues::Reader* reader = ClassWideValues::Find("VehicleSelection.activeObjectIdx");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ((*reader)(), "3");
}

TEST_F(VehicleSelectionTest, CreationOwnsOnlyItsOwnFirstFlag) {
  EXPECT_EQ(Read("Vehicle1"), 1);
  EXPECT_EQ(Read("VehiclePrison1"), 0);
}

TEST_F(VehicleSelectionTest, CityButtonStoresTheChoiceAndStartsTheSecondCampaign) {
  store_.WriteInt("MyMode", 2);  // a mode whose level menu lists the second campaign
  Jump(1);
  // Marks entry 1 as owned before the two frames run; otherwise they would hide the city button
  // that is pressed next.
  store_.WriteInt("Vehicle2", 1);
  Frame(2);
  Press("/Canvas/CityPlayButton");
  EXPECT_EQ(Read("MyPlayer"), 1);
  Frame();
  EXPECT_EQ(world_->SceneName(), "MainGamePlay");
  // Goes past the one second after which the play button's load would fire, to show that no such
  // load replaces the new scene.
  Frames(1.5);
  EXPECT_EQ(world_->SceneName(), "MainGamePlay") << "the delayed prison load died with the screen";
  EXPECT_EQ(Faults(), "");
}

TEST_F(VehicleSelectionTest, CityButtonHidesWithTheStartButtonOnALockedEntry) {
  Jump(1);
  Frame(2);
  EXPECT_FALSE(Shown("/Canvas/CityPlayButton"));
}

}  // namespace
}  // namespace cb::test
