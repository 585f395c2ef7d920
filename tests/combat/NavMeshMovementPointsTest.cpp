/*
 * Steps a walking agent through a small World and checks which point it heads for, when it moves
 * on to the next and when it stays put. MakeWalker builds the object, its marker child and its
 * points before a frame has run, so a test can still change fields that the first frame will read.
 * That first frame collects the points and finds the marker. From then on the agent is sent to
 * where the marker stands, and the marker is then put on the current point, so the tests step
 * frames first and read fields afterwards.
 */
#include "combat/NavMeshMovementPoints.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "CombatTestKit.h"

namespace cb {
namespace {

using namespace combat_test;

// Plain pointers to what the World created. The struct owns nothing and must not be used once that
// World is gone.
struct Walker {
  GameObject* object = nullptr;
  GameObject* marker = nullptr;
  NavMeshAgent* agent = nullptr;
  Animator* anim = nullptr;
  NavMeshMovementPoints* walk = nullptr;
};

// A walker at `at` with its marker child and, unless `points` is empty, a loop of
// patrol points under one parent.
Walker MakeWalker(World& world, glm::vec3 at, const std::vector<glm::vec3>& points, bool canMove = true) {
  Walker w;
  w.object = &world.CreateObject("Walker");
  w.object->SetPosition(at);
  // The component is not told about this child: it has to find it itself, and agentDestination
  // shows whether it did.
  w.marker = &world.CreateObject("ReferenceMovingPoint", w.object);
  w.anim = &AddCharacterAnimator(*w.object);
  w.agent = &w.object->AddComponent<NavMeshAgent>();
  w.walk = &w.object->AddComponent<NavMeshMovementPoints>();
  w.walk->anim = w.anim;
  w.walk->canMove = canMove;
  if (!points.empty()) {
    GameObject& parent = world.CreateObject("Points");
    for (std::size_t i = 0; i < points.size(); ++i)
      MakeTarget(world, "P" + std::to_string(i), points[i]).SetParent(&parent);
    // Stays unset when `points` is empty. Otherwise the children are collected in the order they
    // were added, so P2 ends up at index 2.
    w.walk->MovingPoints = &parent;
  }
  return w;
}

TEST(WalkerTest, SetsUpItsPointsAndMarkerAtTheFirstFrame) {
  World world;
  Walker w = MakeWalker(world, {0, 0, 0}, {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
  Frames(world, 1);
  // An ASSERT, because the next line reads index 2. The walker starts 10 m from P0, too far to
  // switch, so P0 is still the destination below.
  ASSERT_EQ(w.walk->targertArray.size(), 3u);
  EXPECT_EQ(w.walk->targertArray[2].Get()->name, "P2");
  EXPECT_EQ(w.walk->agentDestination.Get(), w.marker);
  EXPECT_EQ(w.walk->agent.Get(), w.agent);
  EXPECT_FLOAT_EQ(w.anim->GetFloat("speed"), 0.5f);
  EXPECT_FLOAT_EQ(w.agent->stoppingDistance, 0.1f);
  EXPECT_EQ(w.walk->destination.Get()->name, "P0");
}

TEST(WalkerTest, TheAgentFollowsTheMarkerOneFrameBehind) {
  World world;
  Walker w = MakeWalker(world, {0, 0, 0}, {{10, 0, 0}, {10, 0, 10}});
  w.agent->updateRotation = false;  // turning would swing the marker child round as well
  Frames(world, 1);
  // First frame: the agent heads for where the marker started (the walker itself);
  // the marker then jumps to the first point.
  EXPECT_NEAR(glm::distance(w.agent->destination(), glm::vec3(0, 0, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(w.marker->Position(), glm::vec3(10, 0, 0)), 0.0f, 1e-5f);
  Frames(world, 1);
  EXPECT_NEAR(glm::distance(w.agent->destination(), glm::vec3(10, 0, 0)), 0.0f, 1e-5f);
  const float moved = w.object->Position().x;
  // With no movement, the last check could not tell a marker that was carried along from one that
  // stayed at x = 10.
  ASSERT_GT(moved, 0.0f);
  Frames(world, 1);
  // The marker was carried along by the walker's own step since it was placed.
  EXPECT_NEAR(w.agent->destination().x, 10.0f + moved, 1e-4f);
}

struct SwitchCase {
  float distanceToPoint;
  int startPoint;
  int expectedPoint;
};
class WalkerSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(WalkerSwitchTest, TakesTheNextPointWithinTheSwitchDistanceAndLoops) {
  const SwitchCase c = GetParam();
  World world;
  // Two points 20 m apart; the walker stands `distanceToPoint` from the current one.
  const std::vector<glm::vec3> points{{0, 0, 0}, {20, 0, 0}};
  // The offset runs along z, at right angles to the line between the points, so the distance to
  // the current point is exact: {1.0, 1, 0} puts the walker at (20, 0, 1).
  const glm::vec3 current = points[static_cast<std::size_t>(c.startPoint)];
  Walker w = MakeWalker(world, current + glm::vec3(0, 0, c.distanceToPoint), points);
  // Must be set before the first frame, which measures the distance from this point.
  w.walk->pointCount = c.startPoint;
  w.agent->speed = 0.0f;  // stand still: only the switch is looked at
  Frames(world, 1);
  EXPECT_EQ(w.walk->pointCount, c.expectedPoint);
  // `distance` keeps what was measured before the switch: in the 4.9 case the new point is about
  // 20.6 m away, yet 4.9 is still expected.
  EXPECT_NEAR(w.walk->distance, c.distanceToPoint, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Distances, WalkerSwitchTest,
                         ::testing::Values(SwitchCase{4.9f, 0, 1}, SwitchCase{5.0f, 0, 0},    // strictly within
                                           SwitchCase{6.0f, 0, 0}, SwitchCase{1.0f, 1, 0}));  // last point: loop

TEST(WalkerTest, WalksTheWholeLoopAgainAndAgain) {
  World world;
  Walker w = MakeWalker(world, {0, 0, 0}, {{0, 0, 12}, {12, 0, 12}, {12, 0, 0}});
  std::vector<int> order;
  // The step limit ends the loop if the walker gets stuck; the order check then fails instead of
  // the test hanging.
  for (int i = 0; i < 2000 && order.size() < 7; ++i) {
    world.Step(kFrame);
    // Records changes only. The points are at least 12 m apart, so a switch within 5 m of one
    // leaves the next at least 7 m away and no index is passed over between two steps.
    if (order.empty() || order.back() != w.walk->pointCount) order.push_back(w.walk->pointCount);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
  EXPECT_EQ(world.FaultCount(), 0u);
}

TEST(WalkerTest, AWalkerClearAtItsFirstFrameIsNeverSetUp) {
  World world;
  Walker w = MakeWalker(world, {0, 0, 0}, {{10, 0, 0}}, /*canMove=*/false);
  // This frame has to run while canMove is false. Raising the flag any earlier would let the setup
  // go ahead.
  Frames(world, 1);
  w.walk->canMove = true;
  RunFor(world, 1.0);
  EXPECT_TRUE(w.walk->targertArray.empty());
  EXPECT_FALSE(w.walk->agentDestination);
  EXPECT_FALSE(w.agent->hasPath());
  EXPECT_NEAR(glm::length(w.object->Position()), 0.0f, 1e-5f) << "it stands still";
  EXPECT_EQ(world.FaultCount(), 0u);
}

TEST(WalkerTest, AWalkerWithoutPointsStandsStillWithoutFailing) {
  World world;
  Walker w = MakeWalker(world, {3, 0, 3}, {});
  RunFor(world, 1.0);
  // The marker was found, so the setup did run; it is the lack of points that keeps this walker in
  // place.
  EXPECT_EQ(w.walk->agentDestination.Get(), w.marker);
  EXPECT_NEAR(glm::distance(w.object->Position(), glm::vec3(3, 0, 3)), 0.0f, 1e-5f);
  EXPECT_EQ(world.FaultCount(), 0u);
}

TEST(WalkerTest, PauseAndResumeSwitchTheWalk) {
  World world;
  Walker w = MakeWalker(world, {0, 0, 0}, {{0, 0, 30}});
  Frames(world, 2);
  world.InvokeByName(*w.walk, "PauseMovement");
  EXPECT_FALSE(w.walk->canMove);
  world.InvokeByName(*w.walk, "setcanmove", true);
  EXPECT_TRUE(w.walk->canMove);
  world.InvokeByName(*w.walk, "ResumeMovement");
  EXPECT_TRUE(w.walk->canMove);
  EXPECT_EQ(world.FaultCount(), 0u);
}

}  // namespace
}  // namespace cb
