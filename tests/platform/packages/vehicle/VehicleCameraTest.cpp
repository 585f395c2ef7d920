/*
 * Checks where a camera stands and looks after a single step behind a turned car, and that adding
 * the camera component gives its object exactly one audio listener.
 */
#include "platform/packages/vehicle/VehicleCamera.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/engine/audio/AudioListener.h"
#include "platform/runtime/World.h"

namespace cb::test {
namespace {

TEST(VehicleCameraTest, FollowsBehindAndAboveLookingAtTheCar) {
  World world;
  GameObject& car = world.CreateObject("Car");
  car.SetLocalPosition({10.0f, 0.0f, 5.0f});
  car.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // heading +x
  GameObject& rig = world.CreateObject("rcccam");
  auto& camera = rig.AddComponent<VehicleCamera>();
  camera.target = &car;
  camera.distance = 8.0f;
  world.Step(0.02);
  const glm::vec3 p = rig.Position();
  // With the car heading +x, behind it is 10 - 8 = 2 on x, while z stays at the car's 5.
  EXPECT_NEAR(p.x, 2.0f, 1e-3f);
  EXPECT_NEAR(p.y, 2.0f, 1e-3f);
  EXPECT_NEAR(p.z, 5.0f, 1e-3f);
  EXPECT_GT(glm::dot(rig.Forward(), glm::normalize(car.Position() - p)), 0.999f);
  EXPECT_EQ(VehicleCamera::Current(), &camera);
}

TEST(VehicleCameraTest, CarriesItsOwnListener) {
  World world;
  GameObject& rig = world.CreateObject("rcccam");
  rig.AddComponent<VehicleCamera>();
  // No step has run yet: the listener is there as soon as AddComponent returns.
  EXPECT_NE(rig.GetComponent<AudioListener>(), nullptr);
  EXPECT_EQ(rig.GetComponents<AudioListener>().size(), 1u);
}

}  // namespace
}  // namespace cb::test
