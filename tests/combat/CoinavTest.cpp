/*
 * Moves a trigger sphere carrying Coinav onto coin bodies and checks what follows from the tag:
 * the coin's parent goes inactive, the image shows for about two seconds and a sound plays.
 * MakeCollector puts the sphere 10 units away, so nothing touches until a test moves it to the
 * origin.
 */
#include "combat/Coinav.h"

#include <gtest/gtest.h>

#include "CombatTestKit.h"
#include "platform/engine/audio/AudioSource.h"

namespace cb {
namespace {

using namespace combat_test;

struct Collector {
  GameObject* image = nullptr;
  GameObject* object = nullptr;
};

Collector MakeCollector(World& world) {
  Collector c;
  c.image = &world.CreateObject("CoinImage", nullptr, false);
  c.object = &world.CreateObject("Collector");
  c.object->SetPosition({0, 0, 10});
  c.object->AddComponent<SphereCollider>().isTrigger = true;
  c.object->AddComponent<AudioSource>().clip = AudioClip{"ding"};
  c.object->AddComponent<Coinav>().coin_img = c.image;
  return c;
}

// The collider and the tag sit on this child, while the object to hide is its parent. A null
// parent makes the coin a root object.
GameObject& MakeCoin(World& world, GameObject* parent, const std::string& tag = "coin") {
  GameObject& coin = world.CreateObject("CoinBody", parent);
  coin.tag = tag;
  coin.AddComponent<SphereCollider>().radius = 0.2f;
  return coin;
}

TEST(CoinavTest, ACoinEnteringTakesItsParentAwayWithASoundAndTheImage) {
  World world;
  Collector c = MakeCollector(world);
  GameObject& pickup = world.CreateObject("Pickup");
  MakeCoin(world, &pickup);
  Frames(world, 1);
  c.object->SetPosition({0, 0, 0});
  Frames(world, 1);
  EXPECT_FALSE(pickup.ActiveSelf());
  EXPECT_TRUE(c.image->ActiveSelf());
  EXPECT_EQ(CountSounds(world, "ding"), 1);
  // Two seconds plus one frame, which leaves a step for the hiding to happen.
  RunFor(world, 2.02);
  EXPECT_FALSE(c.image->ActiveSelf());
}

TEST(CoinavTest, OtherTagsAreIgnored) {
  World world;
  Collector c = MakeCollector(world);
  GameObject& pickup = world.CreateObject("Pickup");
  MakeCoin(world, &pickup, "Untagged");
  Frames(world, 1);
  c.object->SetPosition({0, 0, 0});
  Frames(world, 1);
  EXPECT_TRUE(pickup.ActiveSelf());
  EXPECT_FALSE(c.image->ActiveSelf());
}

TEST(CoinavTest, ACoinWithoutAParentHasNothingToHideAndDoesNotFail) {
  World world;
  Collector c = MakeCollector(world);
  GameObject& coin = MakeCoin(world, nullptr);
  Frames(world, 1);
  c.object->SetPosition({0, 0, 0});
  Frames(world, 1);
  // The component hides the parent, not the body it touched, so a root coin stays active while the
  // image and the sound come as usual.
  EXPECT_TRUE(coin.ActiveSelf());
  EXPECT_TRUE(c.image->ActiveSelf());
  EXPECT_EQ(CountSounds(world, "ding"), 1);
  EXPECT_EQ(world.FaultCount(), 0u);
}

}  // namespace
}  // namespace cb
