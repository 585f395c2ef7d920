/*
 * Checks that an object's world position and rotation, and the version number kept with them, stay
 * right when the object or an ancestor moves, turns or changes parent. The expected values come
 * from two recursive walks that rebuild the world placement from local values alone. The
 * parameterised test builds a three-level chain, reads the lowest object, applies one change from
 * the list and compares. A separate test covers a change of parent that must leave the world
 * placement where it was.
 */
#include "platform/runtime/GameObject.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/runtime/World.h"

namespace cb {
namespace {

// The world placement from the local ones, walking the parent chain as a fresh
// object would.
glm::quat WalkedRotation(const GameObject& o) {
  return o.Parent() ? WalkedRotation(*o.Parent()) * o.LocalRotation() : o.LocalRotation();
}
// The local position is turned by the parent's world rotation before the parent's position is
// added; no scale takes part. Under an unturned parent at (1, 2, 3), a local (0, 0, 2) gives (1,
// 2, 5).
glm::vec3 WalkedPosition(const GameObject& o) {
  if (!o.Parent()) return o.LocalPosition();
  return WalkedPosition(*o.Parent()) + WalkedRotation(*o.Parent()) * o.LocalPosition();
}

struct PlacementCase {
  // Becomes the last part of the generated test name, so gtest needs it to be unique and free of
  // spaces.
  const char* name;
  std::function<void(World&, GameObject& root, GameObject& arm, GameObject& hand)> change;
};

class GameObjectPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// A kept world placement must follow every change up the chain: the hand is
// read before the change, so a stale copy would show.
TEST_P(GameObjectPlacementTest, WorldPlacementFollowsChangesUpTheChain) {
  World world;
  GameObject& root = world.CreateObject("Root");
  GameObject& arm = world.CreateObject("Arm", &root);
  GameObject& hand = world.CreateObject("Hand", &arm);
  root.SetLocalPosition({1, 2, 3});
  // angleAxis expects a unit axis, hence the normalize. The arm turns about a different axis, and
  // such turns do not commute, so a chain multiplied in the wrong order would show.
  root.SetLocalRotation(glm::angleAxis(0.5f, glm::normalize(glm::vec3(0, 1, 1))));
  arm.SetLocalPosition({0, 1, 0});
  arm.SetLocalRotation(glm::angleAxis(1.2f, glm::vec3(1, 0, 0)));
  hand.SetLocalPosition({0, 0, 2});
  (void)hand.Position();
  (void)hand.Rotation();
  // Taken after the reads, so that whatever they do to the version cannot pass for the effect of
  // the change.
  const std::uint32_t version = hand.PlacementVersion();

  GetParam().change(world, root, arm, hand);

  EXPECT_NE(hand.PlacementVersion(), version);
  // The comparison is exact: the world placement has to be combined in the same order as in the
  // walk, or rounding alone could fail it.
  EXPECT_EQ(hand.Position(), WalkedPosition(hand));
  EXPECT_EQ(hand.Rotation(), WalkedRotation(hand));
}

INSTANTIATE_TEST_SUITE_P(Changes, GameObjectPlacementTest,
                         ::testing::Values(PlacementCase{"RootMoves",
                                                         [](World&, GameObject& root, GameObject&, GameObject&) {
                                                           root.SetLocalPosition({-4, 0, 1});
                                                         }},
                                           PlacementCase{"RootTurns",
                                                         [](World&, GameObject& root, GameObject&, GameObject&) {
                                                           root.SetRotation(glm::angleAxis(2.0f, glm::vec3(0, 0, 1)));
                                                         }},
                                           PlacementCase{"ArmMovesInWorldSpace",
                                                         [](World&, GameObject&, GameObject& arm, GameObject&) {
                                                           arm.SetPosition({7, 7, 7});
                                                         }},
                                           PlacementCase{"HandTurnsItself",
                                                         [](World&, GameObject&, GameObject&, GameObject& hand) {
                                                           hand.SetLocalRotation(
                                                               glm::angleAxis(0.3f, glm::vec3(0, 1, 0)));
                                                         }},
                                           PlacementCase{"ArmLeavesTheRootKeepingItsLocalPlacement",
                                                         [](World&, GameObject&, GameObject& arm, GameObject&) {
                                                           arm.SetParent(nullptr, false);
                                                         }},
                                           PlacementCase{"ArmMovesUnderAnotherRoot",
                                                         [](World& world, GameObject&, GameObject& arm, GameObject&) {
                                                           GameObject& other = world.CreateObject("Other");
                                                           other.SetLocalPosition({0, -10, 0});
                                                           // The false keeps the local (0, 1, 0), so the arm
                                                           // jumps to (0, -9, 0) in the world and the hand must
                                                           // go with it.
                                                           arm.SetParent(&other, false);
                                                         }},
                                           PlacementCase{"RootMovesTwiceWithoutAReadBetween",
                                                         [](World&, GameObject& root, GameObject&, GameObject&) {
                                                           root.SetLocalPosition({5, 5, 5});
                                                           // Nothing has read the hand since the first move, so
                                                           // this one meets a placement that is already out of
                                                           // date.
                                                           root.SetLocalPosition({6, 6, 6});
                                                         }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameObjectPlacement, ReparentKeepingTheWorldPlacementKeepsIt) {
  World world;
  GameObject& a = world.CreateObject("A");
  a.SetLocalPosition({1, 0, 0});
  a.SetLocalRotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0)));
  GameObject& b = world.CreateObject("B");
  b.SetLocalPosition({0, 3, 0});
  GameObject& child = world.CreateObject("Child", &a);
  child.SetLocalPosition({0, 0, 1});
  const glm::vec3 before = child.Position();
  // Without a second argument the world placement is kept and the local one rewritten. The child
  // stands at about (1.644, 0, 0.765), so under B at height 3 its local position becomes about
  // (1.644, -3, 0.765). That arithmetic rounds, hence the tolerance below.
  child.SetParent(&b);
  EXPECT_NEAR(glm::length(child.Position() - before), 0.0f, 1e-5f);
  b.SetLocalPosition({0, 4, 0});
  EXPECT_NEAR(glm::length(child.Position() - (before + glm::vec3(0, 1, 0))), 0.0f, 1e-5f) << "follows its new parent";
  a.SetLocalPosition({9, 9, 9});
  EXPECT_NEAR(glm::length(child.Position() - (before + glm::vec3(0, 1, 0))), 0.0f, 1e-5f) << "not its old one";
}

}  // namespace
}  // namespace cb
