/*
 * Drives the start screen through its buttons and checks the sound switch, the delayed and
 * immediate scene loads, quitting and the outside links. Tests load the scene, press buttons by
 * path and step frames, then look at the scene name, the shown objects or the recorded events. The
 * listener volume belongs to the world rather than the scene, so it has to be set before a load if
 * the buttons are to start from it.
 */
#include "menus/Start_Scenekyn.h"

#include <gtest/gtest.h>

#include "MenuTestWorld.h"
#include "core/WebLinks.h"

namespace cb::test {
namespace {

class StartScreenTest : public MenuTestWorld {};

// A starting volume and which of the two sound buttons can then be pressed.
struct VolumeCase {
  float volume;
  bool soundOnPressable;
  bool soundOffPressable;
};

class StartScreenVolumeTest : public StartScreenTest, public ::testing::WithParamInterface<VolumeCase> {};

// Full volume leaves just SoundOff pressable and silence just SoundOn. At 0.5 neither end is
// reached, so both stay pressable.
TEST_P(StartScreenVolumeTest, SoundButtonsFollowTheVolumeAtCreation) {
  world_->SetListenerVolume(GetParam().volume);  // the volume outlives scenes
  Load("Startkyn");
  EXPECT_EQ(Interactable("/Canvas/SoundOn"), GetParam().soundOnPressable);
  EXPECT_EQ(Interactable("/Canvas/SoundOff"), GetParam().soundOffPressable);
}

INSTANTIATE_TEST_SUITE_P(Volumes, StartScreenVolumeTest,
                         ::testing::Values(VolumeCase{1.0f, false, true}, VolumeCase{0.0f, true, false},
                                           VolumeCase{0.5f, true, true}),
                         [](const auto& info) {
                           // A decimal point is not allowed in a test name, so 0.5 becomes
                           // "Volume50".
                           return "Volume" + std::to_string(static_cast<int>(info.param.volume * 100));
                         });

TEST_F(StartScreenTest, SoundSwitchSetsTheVolumeAndSwapsTheButtons) {
  Load("Startkyn");
  Press("/Canvas/SoundOff");
  EXPECT_EQ(world_->ListenerVolume(), 0.0f);
  EXPECT_TRUE(Interactable("/Canvas/SoundOn"));
  EXPECT_FALSE(Interactable("/Canvas/SoundOff"));
  Press("/Canvas/SoundOn");
  EXPECT_EQ(world_->ListenerVolume(), 1.0f);
  EXPECT_FALSE(Interactable("/Canvas/SoundOn"));
  EXPECT_TRUE(Interactable("/Canvas/SoundOff"));
}

// The second load builds the buttons anew, so their state can come only from the volume that was
// left at 0.
TEST_F(StartScreenTest, VolumeOffCarriesOverToTheNextVisit) {
  Load("Startkyn");
  Press("/Canvas/SoundOff");
  Load("Startkyn");
  EXPECT_FALSE(Interactable("/Canvas/SoundOff"));
  EXPECT_TRUE(Interactable("/Canvas/SoundOn"));
}

// A button with a delayed load, the scene it leads to, and whether the press also hides the main
// character.
struct DelayedCase {
  const char* button;
  const char* scene;
  bool hidesCharacter;
};

class StartScreenDelayTest : public StartScreenTest, public ::testing::WithParamInterface<DelayedCase> {};

TEST_P(StartScreenDelayTest, LoadsAfterFiveSecondsBehindTheLoadingScreen) {
  Load("Startkyn");
  Press(std::string("/Canvas/") + GetParam().button);
  EXPECT_TRUE(Shown("/Canvas/Loading"));
  EXPECT_EQ(Shown("/MainCharacter"), !GetParam().hidesCharacter);
  // At 4.9 s the start screen is still there; at 5.1 s in total the five-second delay is over.
  Frames(4.9);
  EXPECT_EQ(world_->SceneName(), "Startkyn");
  Frames(0.2);
  EXPECT_EQ(world_->SceneName(), GetParam().scene);
  EXPECT_EQ(Faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Buttons, StartScreenDelayTest,
                         ::testing::Values(DelayedCase{"PlayButton", "cityselectionkyn", true},
                                           DelayedCase{"LevelModeButton", "Main_Menukyn", false}),
                         [](const auto& info) { return std::string(info.param.button); });

// The delay counts scaled time. Six seconds at scale 0 use up none of it, so nearly the full five
// seconds are still needed after time resumes.
TEST_F(StartScreenTest, DelayedLoadWaitsWhileTimeIsFrozen) {
  Load("Startkyn");
  Press("/Canvas/PlayButton");
  world_->SetTimeScale(0.0f);
  Frames(6.0);
  EXPECT_EQ(world_->SceneName(), "Startkyn");
  world_->SetTimeScale(1.0f);
  Frames(5.1);
  EXPECT_EQ(world_->SceneName(), "cityselectionkyn");
}

TEST_F(StartScreenTest, CancelOnTheLoadingScreenDropsThePendingLoad) {
  Load("Startkyn");
  Press("/Canvas/LevelModeButton");
  Press("/Canvas/Loading/CancelButton");
  Frame();
  EXPECT_EQ(world_->SceneName(), "Startkyn");
  EXPECT_FALSE(Shown("/Canvas/Loading"));
  // Longer than the five-second delay, so a load that was merely hidden by the cancel would still
  // replace the scene here.
  Frames(6.0);
  EXPECT_EQ(world_->SceneName(), "Startkyn");
}

// Unlike the play and level mode buttons, this one needs a single frame and no waiting time.
TEST_F(StartScreenTest, CutsceneLoadsAtOnce) {
  Load("Startkyn");
  Press("/Canvas/CutsceneButton");
  Frame();
  EXPECT_EQ(world_->SceneName(), "Start 1");
}

TEST_F(StartScreenTest, QuitAsksTheApplicationToQuit) {
  Load("Startkyn");
  Press("/Canvas/QuitButton");
  // The count covers the loading of the scene as well, so the quit request must be the sole
  // application event up to this point.
  EXPECT_EQ(Events(TraceKind::App).size(), 1u);
  EXPECT_EQ(Faults(), "");
}

TEST_F(StartScreenTest, LinksOpenTheirThreeFixedPages) {
  Load("Startkyn");
  Press("/Canvas/RateButton");
  Press("/Canvas/MoreButton");
  Press("/Canvas/PrivacyButton");
  const std::vector<std::string> urls = Events(TraceKind::Url);
  ASSERT_EQ(urls.size(), 3u);
  // The events keep the order of the presses. A substring search is used, so an event may carry
  // more text than the address.
  EXPECT_NE(urls[0].find(weblinks::kRateGame), std::string::npos);
  EXPECT_NE(urls[1].find(weblinks::kMoreGames), std::string::npos);
  EXPECT_NE(urls[2].find(weblinks::kPrivacyPolicy), std::string::npos);
}

}  // namespace
}  // namespace cb::test
