/*
 * Checks how the main camera is chosen, how screen pixels map to viewport units and back, and
 * where picking rays start and point. The conversions read the screen size from the world's Screen
 * service, so a changed size takes effect on the next call.
 */
#include "platform/engine/view/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/engine/view/Screen.h"
#include "platform/runtime/World.h"

namespace cb::test {
namespace {

TEST(CameraTest, MainIsTheFirstEnabledCameraOnAnActiveObjectTaggedMainCamera) {
  World world;
  auto& untagged = world.CreateObject("Free");
  untagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), nullptr);
  auto& a = world.CreateObject("A");
  a.tag = "MainCamera";
  auto& cameraA = a.AddComponent<Camera>();
  auto& b = world.CreateObject("B");
  b.tag = "MainCamera";
  auto& cameraB = b.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), &cameraA);
  EXPECT_EQ(Camera::Main(), &cameraA) << "the current world's";
  // With A's camera disabled the choice falls to B; later B's camera stays enabled but its object
  // is inactive, which also rules it out.
  cameraA.SetEnabled(false);
  EXPECT_EQ(Camera::Main(world), &cameraB);
  b.SetActive(false);
  EXPECT_EQ(Camera::Main(world), nullptr);
}

TEST(CameraTest, ScreenPixelsConvertToViewportUnitsOfTheConfiguredScreen) {
  World world;
  auto& cam = world.CreateObject("C").AddComponent<Camera>();
  auto& screen = world.Service<Screen>();
  // The default screen is 1920 by 1080, so 960 and 540 are both halves; depth passes through
  // unscaled.
  EXPECT_EQ(cam.ScreenToViewportPoint({960, 540, 3}), glm::vec3(0.5f, 0.5f, 3.0f));
  screen.width = 800;
  screen.height = 400;
  // 200 of 800 pixels is 0.25 and 400 of 400 is 1.
  EXPECT_EQ(cam.ScreenToViewportPoint({200, 400, 0}), glm::vec3(0.25f, 1.0f, 0.0f));
  EXPECT_EQ(cam.ViewportToScreenPoint({0.25f, 1.0f, 0.0f}), glm::vec3(200, 400, 0));
}

TEST(CameraTest, RaysLeaveTheNearPlaneThroughTheScreenPoint) {
  World world;
  auto& o = world.CreateObject("C");
  o.SetPosition({1, 2, 3});
  // A quarter turn about y carries the camera's forward axis from +z to +x.
  o.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // looks along +x
  auto& cam = o.AddComponent<Camera>();
  auto& screen = world.Service<Screen>();
  const Ray middle = cam.ScreenPointToRay({screen.width / 2.0f, screen.height / 2.0f});
  EXPECT_NEAR(glm::distance(middle.direction, glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
  // The ray starts on the near plane, 0.3 ahead of the camera: x goes from 1 to 1.3.
  EXPECT_NEAR(glm::distance(middle.origin, glm::vec3(1.3f, 2, 3)), 0.0f, 1e-5f);
  // The top edge of the screen is half the vertical field of view above the axis.
  const Ray top = cam.ScreenPointToRay({screen.width / 2.0f, static_cast<float>(screen.height)});
  EXPECT_NEAR(glm::degrees(std::acos(glm::dot(top.direction, middle.direction))), 30.0f, 1e-3f);
  // The angle above has no sign, so this check tells up from down and fixes screen y as growing
  // upwards.
  EXPECT_GT(top.direction.y, 0.0f);
}

}  // namespace
}  // namespace cb::test
