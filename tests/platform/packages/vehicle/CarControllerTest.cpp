/*
 * Drives a car on a flat floor by setting the controller's inputs and letting the physics run,
 * then judges it by speed, velocity and heading. Inputs stay set until a test changes them, so
 * each Seconds() call continues from the motion left by the one before. speed() is in km/h, the
 * body's velocity in m/s. The last test builds its car from scene text instead and adds a camera
 * that follows it.
 */
#include "platform/packages/vehicle/CarController.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/TempScenes.h"
#include "platform/VehicleRig.h"
#include "platform/store/ProgressStore.h"

namespace cb::test {
namespace {

constexpr double kCarFrame = 0.02;

class CarControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VehicleRig::Floor(world);
    rig = VehicleRig::Make(world, 0.0f);
    Seconds(0.5);  // settle on the floor
  }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s / kCarFrame + 0.5); ++i) world.Step(kCarFrame);
  }
  World world;
  VehicleRig rig;
};

TEST_F(CarControllerTest, ThrottleGainsSpeedInKmPerHour) {
  ASSERT_EQ(rig.Grounded(), 4);
  EXPECT_LT(rig.controller->speed(), 0.5f);
  const float startZ = rig.car->Position().z;
  rig.controller->throttleInput = 1.0f;
  Seconds(1.0);
  const float after1 = rig.controller->speed();
  Seconds(1.0);
  const float after2 = rig.controller->speed();
  // 8000 N on 1000 kg: 8 m/s^2, 28.8 km/h more every second.
  EXPECT_NEAR(after1, 28.8f, 3.0f);
  EXPECT_NEAR(after2, 57.6f, 4.0f);
  EXPECT_FLOAT_EQ(rig.controller->speed(), glm::length(rig.body->velocity) * 3.6f);
  // From rest, 8 m/s^2 for 2 s covers 0.5 * 8 * 4 = 16 m, so 10 m leaves a margin.
  EXPECT_GT(rig.car->Position().z, startZ + 10.0f) << "forward is the car's +z";
}

TEST_F(CarControllerTest, TopSpeedHoldsThePush) {
  rig.controller->maxSpeed = 30.0f;
  rig.controller->throttleInput = 1.0f;
  // At 28.8 km/h more every second the limit of 30 is reached after about 1 s; the other 3 s show
  // that it holds.
  Seconds(4.0);
  EXPECT_NEAR(rig.controller->speed(), 30.0f, 1.0f);
}

TEST_F(CarControllerTest, ClutchDisengagesAndReverseDrivesBackward) {
  rig.controller->throttleInput = 1.0f;
  rig.controller->clutchInput = 1.0f;
  Seconds(1.0);
  EXPECT_LT(rig.controller->speed(), 0.5f);
  rig.controller->clutchInput = 0.0f;
  // The throttle stays at 1: direction turns the push round, not the sign of the throttle.
  rig.controller->direction = -1;
  Seconds(1.0);
  EXPECT_LT(rig.body->velocity.z, -5.0f);
}

TEST_F(CarControllerTest, BrakeStopsWithoutReversing) {
  rig.controller->throttleInput = 1.0f;
  Seconds(2.0);
  rig.controller->throttleInput = 0.0f;
  rig.controller->brakeInput = 1.0f;
  Seconds(0.5);
  const float slowing = rig.controller->speed();
  // From about 57.6 km/h the brake must take off more than 15 in half a second, over 8 m/s^2.
  EXPECT_LT(slowing, 57.0f - 15.0f);
  Seconds(3.0);
  EXPECT_LT(rig.controller->speed(), 0.5f);
  // speed() is a length without a sign, so it takes the z velocity to show a car pushed backward
  // by its brake.
  EXPECT_GE(rig.body->velocity.z, -0.01f);
}

TEST_F(CarControllerTest, NoDriveInTheAirOrWithoutControl) {
  rig.controller->canControl = false;
  rig.controller->throttleInput = 1.0f;
  Seconds(1.0);
  EXPECT_LT(rig.controller->speed(), 0.5f);

  // A world of its own without a floor, so no wheel can find ground during the half second of
  // falling.
  World air;
  VehicleRig flying = VehicleRig::Make(air, 50.0f);
  flying.controller->throttleInput = 1.0f;
  for (int i = 0; i < 25; ++i) air.Step(kCarFrame);
  EXPECT_EQ(flying.Grounded(), 0);
  EXPECT_NEAR(flying.body->velocity.z, 0.0f, 1e-4f) << "only wheels on the ground push";
}

TEST_F(CarControllerTest, SteeringTurnsTheRollingCar) {
  rig.controller->throttleInput = 1.0f;
  Seconds(1.0);
  rig.controller->steerInput = 1.0f;
  Seconds(1.0);
  EXPECT_GT(rig.car->Forward().x, 0.2f) << "steer right turns toward +x";
}

TEST_F(CarControllerTest, CentreOfMassFollowsTheMarker) {
  // A child of the car, so its local position is already in the car's space and compares directly
  // with centerOfMass.
  GameObject& marker = world.CreateObject("COM", rig.car);
  marker.SetLocalPosition({0.0f, -0.3f, 0.2f});
  rig.controller->COM = &marker;
  world.Step(kCarFrame);
  EXPECT_NEAR(rig.body->centerOfMass.y, -0.3f, 1e-4f);
  EXPECT_NEAR(rig.body->centerOfMass.z, 0.2f, 1e-4f);
}

TEST(CarControllerSceneTest, CarFromSceneDataDrives) {
  TempScenes scenes;
  scenes.BuildList({"Drive"});
  scenes.Write("Drive.yaml", R"(objects:
  - name: Floor
    position: [0, -0.5, 0]
    components:
      - {class: BoxCollider, size: [400, 1, 400]}
  - name: Car
    position: [0, 0.5, 0]
    components:
      - {class: Rigidbody, mass: 1000}
      - {class: BoxCollider, size: [2, 1, 4]}
      - class: CarController
        COM: /Car/COM
        wheels: [/Car/FR, /Car/FL, /Car/RR, /Car/RL]
        throttleInput: 1
    children:
      - {name: COM, position: [0, -0.2, 0]}
      - {name: FR, position: [0.8, -0.2, 1.4], components: [{class: WheelCollider}]}
      - {name: FL, position: [-0.8, -0.2, 1.4], components: [{class: WheelCollider}]}
      - {name: RR, position: [0.8, -0.2, -1.4], components: [{class: WheelCollider}]}
      - {name: RL, position: [-0.8, -0.2, -1.4], components: [{class: WheelCollider, radius: 0.05}]}
  - name: rcccam
    components:
      - {class: VehicleCamera, target: /Car, distance: 7}
)");
  MemoryProgressStore store;
  World world(WorldOptions{scenes.Library(), &store});
  ASSERT_TRUE(world.LoadSceneNow("Drive"));
  for (int i = 0; i < 50; ++i) world.Step(kCarFrame);
  auto* car = world.FindPath("/Car")->GetComponent<CarController>();
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(car->wheels.size(), 4u);
  // Wheel centres start 0.5 - 0.2 = 0.3 m above the floor's top at 0; with a radius of 0.05 this
  // wheel's reach ends before that.
  EXPECT_EQ(car->GroundedWheels(), 3) << "the small rear left wheel does not reach the floor";
  EXPECT_GT(car->speed(), 15.0f);
  // Above 15 km/h the car moves more than 0.08 m per frame, so a tolerance of 1 mm needs the
  // camera to be placed after the car has moved.
  EXPECT_NEAR(world.FindPath("/rcccam")->Position().z, world.FindPath("/Car")->Position().z - 7.0f, 1e-3f);
}

}  // namespace
}  // namespace cb::test
