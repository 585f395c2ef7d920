/*
 * Drives a van along a list of points with WaypointFollower and checks place, heading and progress
 * after a set number of frames. The three points and the start at the origin form three legs of 10
 * m, and at speed 10 a frame of 0.1 s covers 1 m, so frame counts read as metres.
 */
#include "platform/engine/navigation/WaypointFollower.h"

#include <cmath>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "platform/runtime/World.h"

namespace cb {
namespace {

class WaypointFollowerTest : public ::testing::Test {
 protected:
  WaypointFollowerTest() : van(world.CreateObject("Van")), follower(van.AddComponent<WaypointFollower>()) {
    follower.speed = 10.0f;
    for (glm::vec3 p : {glm::vec3(0, 0, 10), glm::vec3(10, 0, 10), glm::vec3(10, 0, 0)}) {
      GameObject& point = world.CreateObject("P");
      point.SetLocalPosition(p);
      follower.points.emplace_back(&point);
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.1);
  }
  World world;
  GameObject& van;
  WaypointFollower& follower;
};

TEST_F(WaypointFollowerTest, DrivesThroughThePointsInOrderAndFinishesAtTheLast) {
  Frames(5);
  EXPECT_NEAR(van.Position().z, 5.0f, 1e-4f);
  EXPECT_GT(van.Forward().z, 0.99f);
  Frames(7);  // 12 m: round the first corner by 2 m
  EXPECT_NEAR(van.Position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(van.Position().z, 10.0f, 1e-4f);
  EXPECT_GT(van.Forward().x, 0.99f);
  // Counted from zero and naming the point ahead: with the first point passed, the second is 1.
  EXPECT_EQ(follower.CurrentPoint(), 1u);
  EXPECT_FALSE(follower.Finished());
  // 18 m are left of the 30, so these frames are more than enough.
  Frames(30);
  EXPECT_TRUE(follower.Finished());
  EXPECT_NEAR(glm::length(van.Position() - glm::vec3(10, 0, 0)), 0.0f, 1e-4f);
}

TEST_F(WaypointFollowerTest, LoopStartsOverAfterTheLastPoint) {
  follower.loop = true;
  Frames(30 + 10);  // the path (30 m) then 10 m toward the first point
  EXPECT_FALSE(follower.Finished());
  EXPECT_EQ(follower.CurrentPoint(), 0u);
  // The way back from (10, 0, 0) to (0, 0, 10) is a diagonal, so 10 m along it take about 7.07 off
  // x.
  EXPECT_NEAR(van.Position().x, 10.0f - 10.0f / std::sqrt(2.0f), 1e-3f);
}

TEST_F(WaypointFollowerTest, MovesOnlyWhileSwitchedOn) {
  follower.SetEnabled(false);
  Frames(5);
  EXPECT_EQ(van.Position(), glm::vec3(0.0f));
  follower.SetEnabled(true);
  Frames(5);
  EXPECT_NEAR(van.Position().z, 5.0f, 1e-4f);
}

TEST_F(WaypointFollowerTest, EmptyPointIsReportedAndPassed) {
  follower.points[1] = ObjectRef();
  Frames(15);  // 10 m to the first point, then straight on to the third
  // One fault although several frames follow: the empty entry is passed, not tried again in each
  // frame.
  EXPECT_EQ(world.FaultCount(), 1u);
  EXPECT_NEAR(van.Position().x, 5.0f / std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(van.Position().z, 10.0f - 5.0f / std::sqrt(2.0f), 1e-3f);
}

}  // namespace
}  // namespace cb
