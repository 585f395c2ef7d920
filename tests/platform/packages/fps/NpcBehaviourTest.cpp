/*
 * Checks when an enemy's attacks land on a player 5 m away, in a bare world that the tests step by
 * hand. Each test sets range, melee or enabled state on the behaviour, runs simulated time and
 * reads the outcome from the player's health. Health starts at 100 and an attack takes 10, so what
 * is left gives the number of hits.
 */
#include "platform/packages/fps/NpcBehaviour.h"

#include <gtest/gtest.h>

#include "platform/packages/fps/FPSPlayer.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/runtime/World.h"

namespace cb::test {
namespace {

constexpr double kNpcFrame = 0.02;

class NpcBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& p = world.CreateObject("Player");
    p.tag = "Player";
    player = &p.AddComponent<FPSPlayer>();
    GameObject& e = world.CreateObject("Enemy");
    e.SetLocalPosition({0.0f, 0.0f, 5.0f});
    damage = &e.AddComponent<NpcDamage>();
    behaviour = &e.AddComponent<NpcBehaviour>();
    behaviour->attackDamage = 10.0f;
    behaviour->attackInterval = 1.0f;
  }
  // Rounds to the nearest whole frame, as a plain cast would drop a frame when the division lands
  // just under a whole number.
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s / kNpcFrame + 0.5); ++i) world.Step(kNpcFrame);
  }
  World world;
  FPSPlayer* player = nullptr;
  NpcDamage* damage = nullptr;
  NpcBehaviour* behaviour = nullptr;
};

TEST_F(NpcBehaviourTest, AttacksThePlayerInRangeAtItsPace) {
  // Attacks fall at about 0, 1 and 2 s, so 2.5 s stays clear of a fourth at 3 s.
  Seconds(2.5);
  EXPECT_EQ(behaviour->AttackCount(), 3);
  EXPECT_FLOAT_EQ(player->health, 70.0f);
  EXPECT_EQ(player->LastAttacker(), &behaviour->gameObject());
}

TEST_F(NpcBehaviourTest, SwitchedOffOrDeadItDoesNothing) {
  behaviour->SetEnabled(false);
  Seconds(2.0);
  EXPECT_FLOAT_EQ(player->health, 100.0f);
  behaviour->SetEnabled(true);
  Seconds(0.1);
  EXPECT_FLOAT_EQ(player->health, 90.0f) << "switched on again it acts at once";
  damage->Die();
  // Enabling after death must not bring the attacks back.
  behaviour->SetEnabled(true);
  Seconds(2.0);
  EXPECT_FLOAT_EQ(player->health, 90.0f);
}

TEST_F(NpcBehaviourTest, TargetOutOfRangeIsNotAttacked) {
  behaviour->attackRange = 3.0f;
  Seconds(2.0);
  EXPECT_FLOAT_EQ(player->health, 100.0f);
}

TEST_F(NpcBehaviourTest, MeleeAttacksNeedToBeClose) {
  behaviour->melee = true;  // 5 m away, melee reach 2 m
  Seconds(2.0);
  EXPECT_FLOAT_EQ(player->health, 100.0f);
  behaviour->gameObject().SetLocalPosition({0.0f, 0.0f, 1.5f});
  Seconds(0.1);
  EXPECT_FLOAT_EQ(player->health, 90.0f);
  EXPECT_TRUE(player->LastHitMelee());
}

}  // namespace
}  // namespace cb::test
