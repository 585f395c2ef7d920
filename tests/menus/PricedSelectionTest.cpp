/*
 * Runs the same browse, buy and play checks against the free and the prison selection screen,
 * which differ in scene, class, flag names and jump handler. SetUp() opens the screen named by the
 * parameter; the tests then press buttons or call handlers and read the result from the store, the
 * shown objects and the recorded events. The owned or locked look trails the store by one frame,
 * so a test steps two frames after a change before it relies on the buttons. A second suite keeps
 * one store while it moves between the screens, to show which ownership flags they share.
 */
#include "menus/PricedSelection.h"

#include <gtest/gtest.h>

#include "SelectionScreenTest.h"
#include "platform/engine/ui/Text.h"

namespace cb::test {
namespace {

// Every case runs on both screens.
class PricedSelectionTest : public SelectionScreenTest, public ::testing::WithParamInterface<const Screen*> {
 protected:
  void SetUp() override {
    SelectionScreenTest::SetUp();
    Open(*GetParam());
  }
  // Builds the store key of an entry's ownership flag; keys count from 1 while entries count from
  // 0. Entry 2 gives "Vehicle3" on the free screen and "VehiclePrison3" on the prison screen, but
  // entry 5 gives "Vehicle6" on both.
  std::string Flag(int entry) const {
    return entry < 5 ? GetParam()->flagPrefix1to5 + std::to_string(entry + 1) : "Vehicle" + std::to_string(entry + 1);
  }
};

TEST_P(PricedSelectionTest, FirstVisitShowsEntryZeroOwned) {
  EXPECT_EQ(Read(Flag(0)), 1);
  EXPECT_EQ(Selection().vehicleindex, 0);
  EXPECT_EQ(ShownModels(), std::vector<int>{0});
  EXPECT_FALSE(Shown("/Canvas/Loading"));
  Frame();
  EXPECT_TRUE(LooksOwned());
  EXPECT_EQ(Faults(), "");
}

TEST_P(PricedSelectionTest, StartResetsTimeVolumeAndSleep) {
  world_->SetTimeScale(0.0f);
  world_->SetListenerVolume(0.0f);
  // SetUp() has already opened the scene once, so this second load has to undo the frozen time and
  // the silence set just above.
  Load(GetParam()->scene);
  EXPECT_EQ(world_->TimeScale(), 1.0f);
  EXPECT_EQ(world_->ListenerVolume(), 1.0f);
  EXPECT_FALSE(Events(TraceKind::App).empty()) << "the screen is kept awake";
}

TEST_P(PricedSelectionTest, BrowsingStopsAtBothEnds) {
  Press("/Canvas/PreviousButton");
  EXPECT_EQ(Selection().vehicleindex, 0);
  EXPECT_EQ(Price(), "$0");
  // Entries run from 0 to 10, so 14 presses go four past the end and must stay on the last one.
  Browse(14);
  EXPECT_EQ(Selection().vehicleindex, 10);
  EXPECT_EQ(ShownModels(), std::vector<int>{10}) << "earlier models do not stay behind";
  EXPECT_EQ(ShownSpecifications(), std::vector<int>{10});
  EXPECT_EQ(Price(), "$50000");
  Press("/Canvas/PreviousButton");
  EXPECT_EQ(Selection().vehicleindex, 9);
  EXPECT_EQ(ShownModels(), std::vector<int>{9});
  EXPECT_EQ(Events(TraceKind::Sound).back(), "browse");
}

TEST_P(PricedSelectionTest, ButtonsFollowTheStoreOneFrameLate) {
  Frame();
  Browse(1);  // entry 1 is not owned
  Frame();
  // A change of entry or of the store reaches the buttons on the second frame, which is why other
  // tests call Frame(2) before they read the look or press the buy button.
  EXPECT_TRUE(LooksOwned()) << "the first frame still shows the look of entry 0";
  Frame();
  EXPECT_FALSE(LooksOwned());
}

TEST_P(PricedSelectionTest, BuyingAtExactlyThePriceOwnsTheEntry) {
  store_.WriteInt("TotalEarning", 3000);
  Browse(2);  // priced 3000
  Frame(2);
  ASSERT_FALSE(LooksOwned());
  events_.clear();
  Press("/Canvas/BuyButton");
  // The comparison with the price is inclusive: 3000 - 3000 leaves 0 and the sale still goes
  // through.
  EXPECT_EQ(Read("TotalEarning"), 0);
  EXPECT_EQ(Read(Flag(2)), 1);
  EXPECT_FALSE(Shown("/Canvas/InsufficientCash"));
  EXPECT_TRUE(Events(TraceKind::Sound).empty());
  Frame();
  // The flag is already stored, yet the buttons need the same two frames to catch up with it.
  EXPECT_FALSE(LooksOwned());
  Frame();
  EXPECT_TRUE(LooksOwned());
}

TEST_P(PricedSelectionTest, OneCoinShortChangesNothingAndShowsTheNotice) {
  store_.WriteInt("TotalEarning", 2999);
  Browse(2);
  Frame(2);
  // A copy of the whole store catches a stray write to any key, not just to the money or this
  // entry's flag.
  const auto before = store_.All();
  Press("/Canvas/BuyButton");
  EXPECT_EQ(store_.All(), before);
  EXPECT_TRUE(Shown("/Canvas/InsufficientCash"));
  // The two waits bracket the life of the notice: still up after 2.4 s, gone by 2.6 s.
  Frames(2.4);
  EXPECT_TRUE(Shown("/Canvas/InsufficientCash"));
  Frames(0.2);
  EXPECT_FALSE(Shown("/Canvas/InsufficientCash"));
}

TEST_P(PricedSelectionTest, EntriesZeroAndTenAndOwnedOnesAreNeverSold) {
  // With this much money, a refusal below cannot come from a lack of cash, although the same
  // notice is shown.
  store_.WriteInt("TotalEarning", 1000000);
  store_.WriteInt(Flag(3), 1);
  for (int entry : {0, 3, 10}) {
    SCOPED_TRACE(entry);
    Jump(entry);
    Frame(2);
    // Taken after the jump and the frames, so that the comparison covers the purchase attempt
    // alone.
    const auto before = store_.All();
    // Entry 10 shows its buy button; entries 0 and 3 are owned and only the handler is left.
    world_->InvokeByName(Selection(), "ShowDialogs");
    EXPECT_EQ(store_.All(), before);
    EXPECT_TRUE(Shown("/Canvas/InsufficientCash"));
    // Outlasts the notice, so that the next entry has to bring it up again by its own refusal.
    Frames(2.6);
    EXPECT_FALSE(Shown("/Canvas/InsufficientCash"));
  }
}

TEST_P(PricedSelectionTest, PlayStoresTheEntryAndLoadsThePrisonGameplayAfterOneSecond) {
  Jump(2);
  events_.clear();
  // No frame passes between the jump and this press. Entry 2 is not owned, so two frames here
  // would switch to the locked look and hide the play button.
  Press("/Canvas/PlayButton");
  EXPECT_EQ(Read(GetParam()->choiceKey), 2);
  EXPECT_EQ(Events(TraceKind::Sound), std::vector<std::string>{"select"});
  EXPECT_TRUE(ShownModels().empty());
  EXPECT_TRUE(Shown("/Canvas/Loading"));
  // After 0.9 s the old scene is still loaded; at 1.1 s in total the one-second delay has run out.
  Frames(0.9);
  EXPECT_EQ(world_->SceneName(), GetParam()->scene);
  Frames(0.2);
  EXPECT_EQ(world_->SceneName(), "GamePlaykyn");
}

TEST_P(PricedSelectionTest, ComingBackStartsAgainAtEntryZero) {
  Browse(3);
  Frame(2);
  Load(GetParam()->scene);
  EXPECT_EQ(Selection().vehicleindex, 0);
  EXPECT_EQ(ShownModels(), std::vector<int>{0});
  Frame();
  EXPECT_TRUE(LooksOwned());
  // Enough for entry 3, priced 5000 on the prison screen. A purchase that still used the entry
  // browsed to before the reload would bring this down to 0.
  store_.WriteInt("TotalEarning", 5000);
  world_->InvokeByName(Selection(), "ShowDialogs");
  EXPECT_EQ(Read("TotalEarning"), 5000) << "the purchase follows entry 0, not entry 3";
}

// The preview row moves vehicleindex to 4 but leaves the main models, the specifications and the
// price at entry 0, so after it the index and the displayed entry disagree.
TEST_P(PricedSelectionTest, PreviewRowSwitchesOnlyTheSecondModelSet) {
  Tap(GetParam()->cls, "SelectVehicle", 4);
  EXPECT_EQ(Selection().vehicleindex, 4);
  std::vector<int> preview;
  for (int i = 0; i < 11; ++i)
    if (Selection().Spawnablevehicle[static_cast<std::size_t>(i)]->ActiveSelf()) preview.push_back(i);
  EXPECT_EQ(preview, std::vector<int>{4});
  EXPECT_EQ(ShownModels(), std::vector<int>{0});
  EXPECT_EQ(ShownSpecifications(), std::vector<int>{0});
  EXPECT_EQ(Price(), "$0");
  EXPECT_EQ(Events(TraceKind::Sound).back(), "select");
}

TEST_P(PricedSelectionTest, JumpOutsideTheEntriesIsReportedAndChangesNothing) {
  Jump(3);
  // 11 is the first index past the last entry. The fault has to come before any state changes,
  // since the index and the shown model must both stay at 3.
  world_->InvokeByName(Selection(), GetParam()->jump, 11);
  EXPECT_EQ(Selection().vehicleindex, 3);
  EXPECT_EQ(ShownModels(), std::vector<int>{3});
  EXPECT_NE(Faults().find("vehicleList"), std::string::npos);
}

TEST_P(PricedSelectionTest, BackReturnsToTheModeMenu) {
  events_.clear();
  Press("/Canvas/BackButton");
  EXPECT_EQ(Events(TraceKind::Sound), std::vector<std::string>{"select"});
  // The scene change shows up after a frame has run, not inside the button press.
  Frame();
  EXPECT_EQ(world_->SceneName(), "Main_Menukyn");
}

// Test names may hold only letters, digits and underscores, so the class name serves here; the
// scene name "CarSelection 1" has a space.
INSTANTIATE_TEST_SUITE_P(Screens, PricedSelectionTest, ::testing::Values(&kFreeScreen, &kPrisonScreen),
                         [](const auto& info) { return std::string(info.param->cls); });

// --- what the two screens share -----------------------------------------------

struct SharedCase {
  int entry;
  bool shared;
};

class SharedFlagsTest : public SelectionScreenTest, public ::testing::WithParamInterface<SharedCase> {};

// Buying entry 4 on the prison screen sets "VehiclePrison5" while the free screen reads
// "Vehicle5", so it stays locked there. Entry 5 uses "Vehicle6" on both and is owned at once.
// Entries 4 and 5 are in the list because they lie on either side of that boundary.
TEST_P(SharedFlagsTest, BuyingOnOneScreenOwnsOnTheOtherOnlyFromEntryFive) {
  const int entry = GetParam().entry;
  store_.WriteInt("TotalEarning", 1000000);
  Open(kPrisonScreen);
  Jump(entry);
  Frame(2);
  Press("/Canvas/BuyButton");
  Open(kFreeScreen);
  Jump(entry);
  Frame(2);
  EXPECT_EQ(LooksOwned(), GetParam().shared);
}

INSTANTIATE_TEST_SUITE_P(Entries, SharedFlagsTest,
                         ::testing::Values(SharedCase{1, false}, SharedCase{4, false}, SharedCase{5, true},
                                           SharedCase{6, true}, SharedCase{9, true}),
                         [](const auto& info) { return "Entry" + std::to_string(info.param.entry); });

// Both screens would use the flag "Vehicle11" for entry 10, so a sale on either one would unlock
// it on both. The buy button is pressed with ample money on each, and the flag must still read 0.
TEST_F(SelectionScreenTest, SharedEntryTenStaysLockedOnBoth) {
  store_.WriteInt("TotalEarning", 1000000);
  for (const Screen* s : {&kFreeScreen, &kPrisonScreen}) {
    Open(*s);
    Jump(10);
    Frame(2);
    Press("/Canvas/BuyButton");
    Frame(2);
    EXPECT_FALSE(LooksOwned()) << s->scene;
  }
  EXPECT_EQ(Read("Vehicle11"), 0);
}

}  // namespace
}  // namespace cb::test
