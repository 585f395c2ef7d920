/*
 * Checks how a Minimap ties markers to the objects they stand for, and how it keeps its target and
 * stays findable while hidden.
 */
#include "platform/engine/minimap/Minimap.h"

#include <gtest/gtest.h>

#include "platform/engine/minimap/MinimapMarker.h"
#include "platform/runtime/World.h"

namespace cb::test {
namespace {

TEST(MinimapTest, RemovingAnEnemysMarkerHidesOnlyThatEnemysMarkers) {
  World world;
  auto& map = world.CreateObject("Minimap").AddComponent<Minimap>();
  auto& enemy = world.CreateObject("Enemy");
  auto& icon = world.CreateObject("Icon", &enemy);  // markers often sit on a child
  icon.AddComponent<MinimapMarker>();
  auto& other = world.CreateObject("Other");
  other.AddComponent<MinimapMarker>();
  EXPECT_TRUE(map.HasMarker(enemy));
  // Takes the enemy, not the icon that carries the marker, so the map has to connect a marker with
  // the objects above it.
  map.RemoveMarker(enemy);
  EXPECT_FALSE(map.HasMarker(enemy));
  EXPECT_TRUE(map.HasMarker(other));
  map.RemoveMarker(enemy);  // twice is harmless
  EXPECT_FALSE(map.HasMarker(world.CreateObject("Plain")));
}

TEST(MinimapTest, FollowsItsTargetAndIsFoundWhileHidden) {
  World world;
  auto& o = world.CreateObject("Minimap");
  auto& map = o.AddComponent<Minimap>();
  auto& car = world.CreateObject("Car");
  map.SetTarget(&car);
  EXPECT_EQ(map.Target(), &car);
  o.SetActive(false);
  EXPECT_FALSE(map.Shown());
  EXPECT_EQ(Minimap::Find(world), &map);
  world.Destroy(car);
  // The destroy takes effect in the course of a step, so the target is looked at after one.
  world.Step(0.02);
  EXPECT_EQ(map.Target(), nullptr) << "a destroyed target is no target";
}

}  // namespace
}  // namespace cb::test
