/*
 * Drops a trigger sphere with damageGiver onto a player and reads the player's health. The loss is
 * 25 whatever DamageToGive holds, it comes once per entry, and a player with another tag is
 * spared. Each test runs one frame with the two apart, then moves the giver in and runs another,
 * so that the overlap counts as an entry.
 */
#include "combat/damageGiver.h"

#include <gtest/gtest.h>

#include "CombatTestKit.h"
#include "platform/packages/fps/FPSPlayer.h"

namespace cb {
namespace {

using namespace combat_test;

GameObject& MakePlayer(World& world, const std::string& tag = "Player") {
  GameObject& player = world.CreateObject("FPSPlayer");
  player.tag = tag;
  player.AddComponent<BoxCollider>().size = glm::vec3(1, 2, 1);
  player.AddComponent<FPSPlayer>();
  return player;
}

GameObject& MakeGiver(World& world, int damage) {
  GameObject& giver = world.CreateObject("Giver");
  // Far above the player, so nothing touches until a test moves the giver down.
  giver.SetPosition({0, 30, 0});
  auto& s = giver.AddComponent<SphereCollider>();
  s.isTrigger = true;
  giver.AddComponent<damageGiver>().DamageToGive = damage;
  return giver;
}

class DamageGiverTest : public ::testing::TestWithParam<int> {};

TEST_P(DamageGiverTest, TheFirstPersonPlayerAlwaysTakesTwentyFive) {
  World world;
  GameObject& player = MakePlayer(world);
  GameObject& giver = MakeGiver(world, GetParam());
  Frames(world, 1);
  giver.SetPosition({0, 0.5f, 0});
  Frames(world, 1);
  auto* fps = player.GetComponent<FPSPlayer>();
  // 100 - 25 = 75 for each of the amounts 0, 10 and 40.
  EXPECT_FLOAT_EQ(fps->health, 75.0f);
  EXPECT_EQ(fps->LastAttacker(), nullptr);
  EXPECT_FALSE(fps->LastHitMelee());
  Frames(world, 5);  // staying inside is no new entry
  EXPECT_FLOAT_EQ(fps->health, 75.0f);
}

INSTANTIATE_TEST_SUITE_P(Amounts, DamageGiverTest, ::testing::Values(0, 10, 40));

TEST(DamageGiverOtherTest, OtherObjectsAreNotHurt) {
  World world;
  // Only the tag differs from the player in the other test, so the tag alone decides that health
  // stays at 100.
  GameObject& other = MakePlayer(world, "Untagged");
  GameObject& giver = MakeGiver(world, 40);
  Frames(world, 1);
  giver.SetPosition({0, 0.5f, 0});
  Frames(world, 1);
  EXPECT_FLOAT_EQ(other.GetComponent<FPSPlayer>()->health, 100.0f);
  EXPECT_EQ(world.FaultCount(), 0u);
}

}  // namespace
}  // namespace cb
