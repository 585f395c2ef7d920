/*
 * Walks a NavMeshAgent over open ground in a stepped World and checks its position, velocity and
 * path state. The fixture owns one walker at the origin with speed 2; tests give it a destination,
 * run a number of frames and compare where it stands.
 */
#include "platform/engine/navigation/NavMeshAgent.h"

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "platform/runtime/World.h"

namespace cb {
namespace {

class NavMeshAgentTest : public ::testing::Test {
 protected:
  NavMeshAgentTest() : walker(world.CreateObject("Walker")), agent(walker.AddComponent<NavMeshAgent>()) {
    agent.speed = 2.0f;
  }
  // At 0.1 s a frame and speed 2, the agent covers 0.2 units per frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.1);
  }
  // Must stay declared above the two references: members are built in this order, and both are
  // taken from the world.
  World world;
  GameObject& walker;
  NavMeshAgent& agent;
};

struct Arrival {
  float stoppingDistance;
  // What is left when the agent rests: the stopping distance if it had to walk, or the full 10 if
  // it was within range from the start.
  float expectedDistance;
};

class NavMeshAgentArrivalTest : public NavMeshAgentTest, public ::testing::WithParamInterface<Arrival> {};

TEST_P(NavMeshAgentArrivalTest, WalksStraightAtItsSpeedAndStopsWithinTheStoppingDistance) {
  agent.stoppingDistance = GetParam().stoppingDistance;
  agent.SetDestination({0, 1.7f, 10});  // a target's height does not lift the walker
  Frames(1);
  if (GetParam().stoppingDistance < 10.0f) {
    EXPECT_NEAR(walker.Position().z, 0.2f, 1e-5f);
    EXPECT_NEAR(glm::length(agent.velocity()), 2.0f, 1e-4f);
    EXPECT_GT(walker.Forward().z, 0.0f);  // turning toward its way
  }
  // Enough for 20 units, twice the way.
  Frames(100);
  EXPECT_NEAR(agent.remainingDistance(), GetParam().expectedDistance, 1e-4f);
  EXPECT_NEAR(walker.Position().x, 0.0f, 1e-5f);
  EXPECT_EQ(walker.Position().y, 0.0f);
  EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
  EXPECT_TRUE(agent.hasPath());
}

INSTANTIATE_TEST_SUITE_P(Distances, NavMeshAgentArrivalTest,
                         ::testing::Values(Arrival{0.0f, 0.0f}, Arrival{1.5f, 1.5f},
                                           Arrival{20.0f, 10.0f} /* already within: stays */));

TEST_F(NavMeshAgentTest, StoppedDisabledOrPathlessAgentsStayPut) {
  Frames(3);  // no destination
  EXPECT_EQ(walker.Position(), glm::vec3(0.0f));
  EXPECT_EQ(agent.destination(), walker.Position());

  agent.SetDestination({10, 0, 0});
  agent.Stop();
  Frames(3);
  EXPECT_EQ(walker.Position(), glm::vec3(0.0f));
  EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
  // Goes on to the old destination without a new SetDestination, so Stop has kept the path.
  agent.Resume();
  Frames(1);
  EXPECT_NEAR(walker.Position().x, 0.2f, 1e-5f);

  agent.SetEnabled(false);
  Frames(3);
  EXPECT_NEAR(walker.Position().x, 0.2f, 1e-5f);
  agent.SetEnabled(true);
  agent.ResetPath();
  Frames(3);
  EXPECT_NEAR(walker.Position().x, 0.2f, 1e-5f);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.remainingDistance(), 0.0f);
}

TEST_F(NavMeshAgentTest, FollowsADestinationThatMoves) {
  agent.SetDestination({0, 0, 10});
  Frames(5);
  // After five frames the walker is at z = 1, so the new way leads straight along x.
  agent.SetDestination({10, 0, 1});
  Frames(100);
  EXPECT_NEAR(walker.Position().x, 10.0f, 1e-4f);
  EXPECT_NEAR(walker.Position().z, 1.0f, 1e-4f);
}

TEST_F(NavMeshAgentTest, FrozenTimeFreezesTheAgent) {
  agent.SetDestination({0, 0, 10});
  world.SetTimeScale(0.0f);
  Frames(5);
  EXPECT_EQ(walker.Position(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace cb
