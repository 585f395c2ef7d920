/*
 * Moves a sphere in and out of a trigger box and watches the image that Coin shows and hides. The
 * image starts inactive, and 10 units along z keep the sphere clear of the coin, so a move back to
 * the origin counts as a new entry.
 */
#include "combat/Coin.h"

#include <gtest/gtest.h>

#include "CombatTestKit.h"

namespace cb {
namespace {

using namespace combat_test;

TEST(CoinTest, ThePlayerShowsTheImageWhichHidesTwoSecondsAfterTheFirstEntry) {
  World world;
  GameObject& image = world.CreateObject("CoinImage", nullptr, false);
  GameObject& coin = world.CreateObject("Coin");
  coin.AddComponent<BoxCollider>().isTrigger = true;
  coin.AddComponent<Coin>().coin_img = &image;
  GameObject& player = world.CreateObject("Player");
  player.tag = "Player";
  player.SetPosition({0, 0, 10});
  player.AddComponent<SphereCollider>();
  Frames(world, 1);

  player.SetPosition({0, 0, 0});  // first entry at about 0.02 s
  Frames(world, 1);
  EXPECT_TRUE(image.ActiveSelf());
  player.SetPosition({0, 0, 10});
  RunFor(world, 1.0);
  player.SetPosition({0, 0, 0});  // second entry about a second later
  Frames(world, 1);
  EXPECT_TRUE(image.ActiveSelf());
  // This reaches 1.92 s after the first entry, and the next 0.1 s makes 2.02 s. A timer restarted
  // by the second entry would keep the image up for about another second.
  RunFor(world, 0.9);
  EXPECT_TRUE(image.ActiveSelf());
  RunFor(world, 0.1);  // two seconds after the first entry
  EXPECT_FALSE(image.ActiveSelf());
  EXPECT_TRUE(coin.ActiveSelf()) << "the coin itself stays";
  // Now 2.2 s after the second entry.
  RunFor(world, 1.2);
  EXPECT_FALSE(image.ActiveSelf());
}

TEST(CoinTest, OthersDoNotPickItUp) {
  World world;
  GameObject& image = world.CreateObject("CoinImage", nullptr, false);
  GameObject& coin = world.CreateObject("Coin");
  coin.AddComponent<BoxCollider>().isTrigger = true;
  coin.AddComponent<Coin>().coin_img = &image;
  GameObject& crate = world.CreateObject("Crate");
  crate.AddComponent<SphereCollider>();
  Frames(world, 2);
  EXPECT_FALSE(image.ActiveSelf());
}

}  // namespace
}  // namespace cb
