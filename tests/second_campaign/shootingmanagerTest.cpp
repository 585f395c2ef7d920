/*
 * Checks a shooting range played in stages: kills are counted, reaching the stage's target starts
 * a two-second wait, and then the success panel opens and time freezes until next is called. Kills
 * and the player's death arrive through the static ShootingRangeLink slot, while pause, resume and
 * next are called on the manager itself. The manager compares the count with the target as frames
 * run, so how kills are spread over frames matters. Waits run on scaled time, so a frozen world
 * holds them.
 */
#include "second_campaign/shootingmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "combat/ShootingRangeLink.h"
#include "platform/engine/ui/Text.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb::testing {
namespace {

// A range built in code: the manager with its panels, label, in-play objects
// and the three player looks, created at once (its object is active).
class RangeTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  RangeTest() {
    // Created inactive so that the fields can be filled first. Activating it at the end of the
    // constructor runs the creation code, which already needs the panels and materials.
    GameObject& holder = world_.CreateObject("Range", nullptr, false);
    range_ = &holder.AddComponent<shootingmanager>();
    range_->enemycounter = &Make("Counter").AddComponent<Text>();
    range_->Fail_Panel = &Make("Fail", false);
    range_->Pasue_Panel = &Make("Pause", false);
    range_->Success_panel = &Make("Success", false);
    range_->enemyui = &Make("EnemyUi", false);
    range_->audio = &Make("Audio");
    // Each pair is the material the player wears and the look copied into it. The worn ones start
    // without a colour and each look has its own shade, so a missed or swapped copy shows up.
    for (auto [target, look, colour] : {std::tuple{&range_->MainBody, &range_->simpleclothbody, 0.1f},
                                        {&range_->pent, &range_->simplepent, 0.2f},
                                        {&range_->shirt, &range_->simpleshirt, 0.3f}}) {
      *target = world_.AddMaterial(Material{});
      Material plain;
      plain.colors["_Color"] = {colour, colour, colour, 1.0f};
      *look = world_.AddMaterial(plain);
    }
    holder.SetActive(true);
  }

  GameObject& Make(const std::string& name, bool active = true) { return world_.CreateObject(name, nullptr, active); }
  // Rounds to whole frames of unscaled time: 2.1 s is 126 frames. The frames run even when the
  // time scale is 0.
  void Seconds(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) world_.Step(kFrame);
  }
  // Goes through the running slot as the game's kills do, and steps no frame, so all the kills of
  // one call land between two frames.
  void Kill(int count = 1) {
    for (int i = 0; i < count; ++i) ShootingRangeLink::Running()->CountRagdollKill();
  }
  bool Shown(const ObjectRef& object) const { return object.Get()->ActiveSelf(); }
  bool Playing() const { return Shown(range_->enemyui) && Shown(range_->audio) && world_.TimeScale() == 1.0f; }
  // Kills the stage's target, lets the win fire and presses next.
  void WinStage() {
    // Adds only the kills still needed: in stage 3 with 5 counted, 2 * 3 - 5 = 1.
    Kill(2 * range_->levelcount - range_->enemycount);
    Seconds(2.1);
    // A failed assertion leaves only this helper, so next is skipped but the calling test goes on.
    ASSERT_TRUE(Shown(range_->Success_panel));
    range_->next();
  }

  // Declared before the world, which holds its address, so that it is destroyed after it.
  MemoryProgressStore store_;
  World world_{WorldOptions{nullptr, &store_}};
  shootingmanager* range_ = nullptr;
};

TEST_F(RangeTest, CreationFillsBothSlotsShowsThePlayAndDressesThePlayer) {
  EXPECT_EQ(shootingmanager::instance.Get(), range_);
  EXPECT_EQ(ShootingRangeLink::Running(), range_);
  EXPECT_TRUE(Shown(range_->enemyui));
  EXPECT_EQ(range_->levelcount, 1);
  EXPECT_FLOAT_EQ(range_->MainBody->colors.at("_Color").x, 0.1f);
  EXPECT_FLOAT_EQ(range_->pent->colors.at("_Color").x, 0.2f);
  EXPECT_FLOAT_EQ(range_->shirt->colors.at("_Color").x, 0.3f);
}

TEST_F(RangeTest, LabelShowsTheCountAlone) {
  Kill(3);
  // The label is refreshed as a frame runs, not at the kill itself.
  Seconds(kFrame);
  EXPECT_EQ(range_->enemycounter->text, "Enemy Killed = 3");
}

TEST_F(RangeTest, StageIsWonTwoSecondsAfterItsTargetAndFreezesUntilNext) {
  Kill(1);
  Seconds(3.0);
  EXPECT_FALSE(Shown(range_->Success_panel)) << "one kill is short of stage 1";
  Kill(1);
  // 1.9 s and then 0.2 s bracket the two-second wait: the win is pending at 114 frames and has
  // fired by 126.
  Seconds(1.9);
  EXPECT_FALSE(Shown(range_->Success_panel));
  EXPECT_TRUE(range_->trigger);
  Seconds(0.2);
  EXPECT_TRUE(Shown(range_->Success_panel));
  EXPECT_FALSE(Shown(range_->enemyui));
  EXPECT_FALSE(Shown(range_->audio));
  EXPECT_EQ(world_.TimeScale(), 0.0f);
  // The stage number rises when the win fires, before next is pressed, whereas the kill count is
  // reset by next.
  EXPECT_EQ(range_->levelcount, 2);
  EXPECT_FALSE(range_->trigger);
  range_->next();
  EXPECT_TRUE(Playing());
  EXPECT_FALSE(Shown(range_->Success_panel));
  EXPECT_EQ(range_->enemycount, 0);
}

// Stage n needs 2 × n kills counted from the next that opened it.
TEST_F(RangeTest, StagesNeedTwiceTheirNumberCountedFromNext) {
  for (int stage = 1; stage <= 5; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ASSERT_EQ(range_->levelcount, stage);
    ASSERT_EQ(range_->enemycount, 0);
    Kill(2 * stage - 1);
    // Longer than the two-second wait, so a win started one kill early would have shown by now.
    Seconds(2.5);
    EXPECT_FALSE(Shown(range_->Success_panel)) << "one short of " << 2 * stage;
    WinStage();
  }
  EXPECT_EQ(range_->levelcount, 6);
}

TEST_F(RangeTest, KillsDuringThePendingWinCountAndNextDiscardsThem) {
  Kill(2);
  Seconds(0.5);
  // Half a second into the wait, the count goes from 2 to 5. The win still fires on its first
  // schedule, within 0.5 + 0.5 + 1.1 = 2.1 s.
  Kill(3);
  Seconds(0.5);
  EXPECT_EQ(range_->enemycount, 5);
  Seconds(1.1);
  EXPECT_TRUE(Shown(range_->Success_panel)) << "kills past the target do not cancel the win";
  range_->next();
  EXPECT_EQ(range_->enemycount, 0);
  // If the three extra kills of stage 1 had been carried over, these would make 6 and pass the
  // target of 4.
  Kill(3);
  Seconds(3.0);
  EXPECT_FALSE(Shown(range_->Success_panel)) << "stage 2 needs 4 kills from 0";
  Kill(1);
  Seconds(2.1);
  EXPECT_TRUE(Shown(range_->Success_panel));
}

TEST_F(RangeTest, CountJumpingPastTheTargetBetweenFramesNeverWins) {
  Kill(1);
  Seconds(kFrame);
  // The win needs a frame that sees the count at exactly 2. Later kills only move it further away,
  // so this stage can no longer be won.
  Kill(2);  // 1 -> 3 before the next frame looks
  Seconds(1.0);
  Kill(5);
  Seconds(5.0);
  EXPECT_FALSE(range_->trigger);
  EXPECT_FALSE(Shown(range_->Success_panel));
  EXPECT_EQ(range_->levelcount, 1);
}

TEST_F(RangeTest, PauseKeepsAPendingWinWaitingUntilResume) {
  Kill(2);
  Seconds(1.0);
  range_->Pause();
  EXPECT_TRUE(Shown(range_->Pasue_Panel));
  EXPECT_FALSE(Shown(range_->enemyui));
  EXPECT_FALSE(Shown(range_->audio));
  // The win had waited 1.0 s before the pause and these ten seconds add nothing. After resume, 0.9
  // s brings it to 1.9 s and 0.2 s more to 2.1 s.
  Seconds(10.0);
  EXPECT_FALSE(Shown(range_->Success_panel)) << "frozen time holds the win";
  range_->resume();
  EXPECT_TRUE(Playing());
  EXPECT_FALSE(Shown(range_->Pasue_Panel));
  Seconds(0.9);
  EXPECT_FALSE(Shown(range_->Success_panel));
  Seconds(0.2);
  EXPECT_TRUE(Shown(range_->Success_panel));
}

// The player's death: at once, or while a win is pending (which then never fires).
class RangeDeathTest : public RangeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RangeDeathTest, PlayerDeathFailsAndFreezes) {
  // With the parameter set, two kills start the wait, and the death comes 0.5 s into it.
  if (GetParam()) Kill(2);
  Seconds(0.5);
  ShootingRangeLink::Running()->PlayerDied();
  EXPECT_TRUE(Shown(range_->Fail_Panel));
  EXPECT_FALSE(Shown(range_->enemyui));
  EXPECT_FALSE(Shown(range_->audio));
  EXPECT_EQ(world_.TimeScale(), 0.0f);
  // Would be ample for the pending win if time were running. The stage number staying at 1 shows
  // that it never fired.
  Seconds(5.0);
  EXPECT_FALSE(Shown(range_->Success_panel));
  EXPECT_EQ(range_->levelcount, 1);
}

INSTANTIATE_TEST_SUITE_P(PlayingOrWinPending, RangeDeathTest, ::testing::Bool());

TEST_F(RangeTest, SlotReadsEmptyOnceTheRangeIsGone) {
  world_.Destroy(range_->gameObject());
  // A frame runs after the destroy before the slots are read. Both must then give null rather than
  // a pointer to the destroyed manager.
  Seconds(kFrame);
  EXPECT_EQ(ShootingRangeLink::Running(), nullptr);
  EXPECT_EQ(shootingmanager::instance.Get(), nullptr);
}

}  // namespace
}  // namespace cb::testing
