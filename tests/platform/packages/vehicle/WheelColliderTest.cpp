/*
 * Tests when a wheel counts as standing on ground, which a ray down from its centre decides at
 * each step. The cars are kinematic, so they keep the height or tilt given to them and the result
 * depends on geometry alone. The tests vary what lies below: a floor in or out of reach, a part of
 * the car itself, or a trigger volume.
 */
#include "platform/packages/vehicle/WheelCollider.h"

#include <gtest/gtest.h>

#include "platform/VehicleRig.h"

namespace cb::test {
namespace {

struct GroundCase {
  const char* name;
  float height;  // of the car's bottom above the floor
  bool floor;
  int grounded;
};

class WheelGroundTest : public ::testing::TestWithParam<GroundCase> {};

TEST_P(WheelGroundTest, GroundedFromTheRayDown) {
  const GroundCase& c = GetParam();
  World world;
  if (c.floor) VehicleRig::Floor(world);
  // A height of 0.25 puts the wheel centres at 0.3 + 0.25 = 0.55 m, within the reach of 0.6 m;
  // 0.35 puts them at 0.65 m, just beyond it.
  VehicleRig rig = VehicleRig::Make(world, c.height, /*kinematic=*/true);
  world.Step(0.02);
  EXPECT_EQ(rig.Grounded(), c.grounded) << "the car's own box around the wheels is not ground";
}

// The ray reaches radius + suspension = 0.6 m below the wheel centre, which sits
// 0.3 m above the car's bottom.
INSTANTIATE_TEST_SUITE_P(Heights, WheelGroundTest,
                         ::testing::Values(GroundCase{"OnTheFloor", 0.0f, true, 4},
                                           GroundCase{"WithinSuspension", 0.25f, true, 4},
                                           GroundCase{"JustOutOfReach", 0.35f, true, 0},
                                           GroundCase{"HighUp", 5.0f, true, 0}, GroundCase{"NoFloor", 0.0f, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WheelColliderTest, TiltedCarHasWheelsOffTheGround) {
  World world;
  VehicleRig::Floor(world);
  VehicleRig rig = VehicleRig::Make(world, 0.0f, true);
  // Raise the right side: its wheels leave the floor, the left ones stay.
  rig.car->SetLocalRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 0, 1)));
  // Lifts the wheel centres from 0.3 to 0.65 m. The tilt shifts wheels 0.8 m off the middle by 0.8
  // * sin(20 degrees) = 0.27 m, so the right ones end up at roughly 0.92 m and the left ones at
  // 0.38 m, on either side of the 0.6 m reach.
  rig.car->SetLocalPosition(rig.car->LocalPosition() + glm::vec3(0.0f, 0.35f, 0.0f));
  world.Step(0.02);
  EXPECT_FALSE(rig.wheels[0]->isGrounded());
  EXPECT_FALSE(rig.wheels[2]->isGrounded());
  EXPECT_TRUE(rig.wheels[1]->isGrounded());
  EXPECT_TRUE(rig.wheels[3]->isGrounded());
}

TEST(WheelColliderTest, TheCarsOwnCollidersBelowAWheelAreNotGround) {
  World world;
  VehicleRig rig = VehicleRig::Make(world, 0.0f, true);
  // An underbody plate of the car itself, just under the front right wheel.
  GameObject& plate = world.CreateObject("Plate", rig.car);
  plate.SetLocalPosition({0.8f, -0.6f, 1.4f});
  plate.AddComponent<BoxCollider>().size = {0.5f, 0.1f, 0.5f};
  world.Step(0.02);
  // No floor exists yet, so the plate is the one thing under the wheel that could ground it.
  EXPECT_FALSE(rig.wheels[0]->isGrounded());
  GameObject& floor = VehicleRig::Floor(world);
  floor.SetLocalPosition(
      {floor.LocalPosition().x, -0.6f, floor.LocalPosition().z});  // top at -0.1, under the plate and within reach
  world.Step(0.02);
  EXPECT_TRUE(rig.wheels[0]->isGrounded()) << "the ray goes on past the car's plate to the floor";
  EXPECT_EQ(rig.wheels[0]->GroundObject(), &floor);
}

TEST(WheelColliderTest, TriggersAreNotGround) {
  World world;
  GameObject& volume = world.CreateObject("Volume");
  // The top lies at -0.5 + 0.5 = 0, level with the car's bottom: a solid box here would ground the
  // wheels, so isTrigger decides the result.
  volume.SetLocalPosition({0.0f, -0.5f, 0.0f});
  auto& box = volume.AddComponent<BoxCollider>();
  box.size = {50.0f, 1.0f, 50.0f};
  box.isTrigger = true;
  VehicleRig rig = VehicleRig::Make(world, 0.0f, true);
  world.Step(0.02);
  EXPECT_EQ(rig.Grounded(), 0);
}

TEST(WheelColliderTest, LiftingTheCarTakesTheWheelsOffAtTheNextStep) {
  World world;
  VehicleRig::Floor(world);
  VehicleRig rig = VehicleRig::Make(world, 0.0f, true);
  world.Step(0.02);
  ASSERT_EQ(rig.Grounded(), 4);
  // The wheel centres rise to about 3.3 m; a result kept from the step before would still count 4.
  rig.car->SetLocalPosition(rig.car->LocalPosition() + glm::vec3(0.0f, 3.0f, 0.0f));
  world.Step(0.02);
  EXPECT_EQ(rig.Grounded(), 0);
}

}  // namespace
}  // namespace cb::test
