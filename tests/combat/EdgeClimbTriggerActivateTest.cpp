/*
 * Checks that a plain crate entering the edge's trigger box enables a second trigger box that
 * starts disabled. The second box sits 5 units higher, away from the crate, and two frames without
 * contact show first that it does not come on by itself.
 */
#include "combat/EdgeClimbTriggerActivate.h"

#include <gtest/gtest.h>

#include "CombatTestKit.h"

namespace cb {
namespace {

using namespace combat_test;

TEST(EdgeClimbTriggerActivateTest, AnythingEnteringSwitchesTheFurtherVolumeOn) {
  World world;
  GameObject& ledge = world.CreateObject("Ledge");
  ledge.SetPosition({0, 5, 0});
  auto& further = ledge.AddComponent<BoxCollider>();
  further.isTrigger = true;
  further.SetEnabled(false);
  GameObject& edge = world.CreateObject("Edge");
  edge.AddComponent<BoxCollider>().isTrigger = true;
  edge.AddComponent<EdgeClimbTriggerActivate>().triggerToActivate = &further;
  GameObject& crate = world.CreateObject("Crate");
  crate.SetPosition({0, 0, 10});
  crate.AddComponent<SphereCollider>();
  Frames(world, 2);
  EXPECT_FALSE(further.Enabled());
  crate.SetPosition({0, 0, 0});
  Frames(world, 1);
  EXPECT_TRUE(further.Enabled());
}

}  // namespace
}  // namespace cb
