/*
 * Drives the character selection scene through its controls and checks what reaches the store, the
 * animator and the scene loader. CharacterPickerTest holds the steps of a visit, which go in the
 * order Open, Pick, Confirm, and the tests run frames in between to place each effect in time.
 * Confirm takes a delayed path of store, loading screen and then scene, while the play button
 * stores the pick at once. Values the scene depends on go into the store before Open.
 */
#include "menus/playerselection.h"

#include <gtest/gtest.h>

#include "MenuTestWorld.h"
#include "platform/engine/animation/Animator.h"

namespace cb::test {
namespace {

class CharacterPickerTest : public MenuTestWorld {
 protected:
  void Open() { Load("PlayerSelectionPrisonkyn"); }
  Animator& Anim() { return Comp<Animator>("/Canvas/SelectButton"); }
  void Pick(int id) { Tap("playerselection", "selectcharactor", id); }
  void Confirm() { Press("/Canvas/SelectButton"); }
};

TEST_F(CharacterPickerTest, ConfirmRightAfterOpeningDoesNothing) {
  store_.WriteInt("SelectedCharactor", 4);  // left by an earlier visit
  Open();
  // Opening sets the old 4 back to 0, which counts as no pick, so the confirm below has nothing to
  // act on.
  EXPECT_EQ(Read("SelectedCharactor"), 0);
  Confirm();
  EXPECT_EQ(Anim().CurrentState(), "Idle");
  // Outlasts a confirm that works, which has loaded its scene by 3.1 in the parameterized test
  // below.
  Frames(4.0);
  EXPECT_EQ(world_->SceneName(), "PlayerSelectionPrisonkyn");
  EXPECT_FALSE(Shown("/Canvas/Loading"));
  EXPECT_EQ(Read("MyPlayerPrison"), 0);
}

struct ConfirmCase {
  int level;
  const char* scene;
};

class CharacterPickerConfirmTest : public CharacterPickerTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(CharacterPickerConfirmTest, ConfirmAnimatesStoresAndLoadsByLevel) {
  store_.WriteInt("MyCurrentLevel_First", GetParam().level);
  store_.WriteInt("MyMode", 3);  // the mode plays no part
  Open();
  Pick(3);
  Confirm();
  EXPECT_EQ(Anim().CurrentState(), "SelectButton");
  // The checks bracket two delays: the store changes between 1.9 and 2.1 after the confirm, the
  // scene between 2.9 and 3.1.
  Frames(1.9);
  EXPECT_EQ(Read("MyPlayerPrison"), 0);
  EXPECT_FALSE(Shown("/Canvas/Loading"));
  // Drops what came before, so the sound list below covers only the moment of storing.
  events_.clear();
  Frames(0.2);
  EXPECT_EQ(Read("MyPlayerPrison"), 3);
  EXPECT_TRUE(Shown("/Canvas/Loading"));
  EXPECT_EQ(Events(TraceKind::Sound), std::vector<std::string>{"select"});
  Frames(0.8);
  EXPECT_EQ(world_->SceneName(), "PlayerSelectionPrisonkyn");
  Frames(0.2);
  EXPECT_EQ(world_->SceneName(), GetParam().scene);
  EXPECT_EQ(Faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Levels, CharacterPickerConfirmTest,
                         ::testing::Values(ConfirmCase{0, "MainGamePlayFIRST 1"}, ConfirmCase{4, "MainGamePlayFIRST"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(CharacterPickerTest, TheLastPickBeforeConfirmingIsStored) {
  Open();
  Pick(2);
  Pick(5);
  Confirm();
  Frames(2.1);
  EXPECT_EQ(Read("MyPlayerPrison"), 5);
}

TEST_F(CharacterPickerTest, IdZeroCanNeverBeConfirmed) {
  Open();
  Pick(2);
  world_->InvokeByName(Comp<playerselection>("/Picker"), "selectcharactor", 0);  // no button passes 0
  Confirm();
  EXPECT_EQ(Anim().CurrentState(), "Idle");
  Frames(3.5);
  EXPECT_EQ(world_->SceneName(), "PlayerSelectionPrisonkyn");
}

TEST_F(CharacterPickerTest, EveryPickRestartsTheMarker) {
  Open();
  Pick(1);
  events_.clear();
  Pick(4);
  // Keeps only the marker's visibility changes. A hide followed by a show proves a restart even
  // though the marker was already visible.
  const std::vector<TraceEvent> marker = [&] {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : events_)
      if ((e.kind == TraceKind::Shown || e.kind == TraceKind::Hidden) &&
          e.text.find("/Canvas/Marker") != std::string::npos)
        out.push_back(e);
    return out;
  }();
  ASSERT_EQ(marker.size(), 2u);
  EXPECT_EQ(marker[0].kind, TraceKind::Hidden);
  EXPECT_EQ(marker[1].kind, TraceKind::Shown);
  EXPECT_TRUE(Shown("/Canvas/Marker"));
}

TEST_F(CharacterPickerTest, PlayLeavesAtOnceWithTheCurrentPick) {
  Open();
  Pick(4);
  Press("/Canvas/PlayButton");
  EXPECT_EQ(Read("MyPlayerPrison"), 4);
  Frames(1.1);
  // No level was stored, so this is the same scene as in the level 0 case above.
  EXPECT_EQ(world_->SceneName(), "MainGamePlayFIRST 1");
}

TEST_F(CharacterPickerTest, BackGoesToTheSecondCampaignMenu) {
  Open();
  events_.clear();
  Press("/Canvas/BackButton");
  EXPECT_EQ(Events(TraceKind::Sound), std::vector<std::string>{"select"});
  Frame();
  EXPECT_EQ(world_->SceneName(), "Main_Menu");
}

}  // namespace
}  // namespace cb::test
