// The small movers: the orbit camera, the drag turner, the constant mover and the
// texture scroller.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/input/TouchInput.h"
#include "platform/engine/view/Camera.h"
#include "platform/engine/view/Renderer.h"
#include "platform/runtime/World.h"
#include "vehicles/Movement.h"
#include "vehicles/Objects_Rotate.h"
#include "vehicles/TexRepeat.h"
#include "vehicles/camorbit.h"

namespace cb {
namespace {

// Sixty of these frames make one second of game time, so a distance covered in 60 steps can be
// read directly as a speed per second.
constexpr double kFrame = 1.0 / 60.0;

// The car stands away from the origin and the camera starts 6 m behind it and 1.5 m up, so
// circling the origin instead of the target would fail the distance checks. The world owns the
// objects, and the raw pointers hold only while it lives.
struct Orbit {
  World world;
  GameObject* cam = nullptr;
  camorbit* orbit = nullptr;
  Camera* camera = nullptr;
  Orbit() {
    GameObject& car = world.CreateObject("Car");
    car.SetPosition({2, 0, 3});
    cam = &world.CreateObject("Orbit Camera");
    cam->tag = "MainCamera";
    cam->SetPosition({2, 1.5f, -3});
    camera = &cam->AddComponent<Camera>();
    orbit = &cam->AddComponent<camorbit>();
    orbit->target = &car;
    // Lets the pointer steer the orbit. The locked case of the drag test clears it to get the idle
    // turn even with the pointer down.
    orbit->rotatio = true;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  TouchInput& Input() { return world.Service<TouchInput>(); }
};

TEST(CamOrbitTest, IdleItCirclesTheTargetByATenthOfADegreeAFrameLookingAtIt) {
  Orbit o;
  EXPECT_FLOAT_EQ(o.orbit->cameraRotateSpeed, 5.0f);
  EXPECT_FLOAT_EQ(o.orbit->speedMod, 0.9f);
  o.Frames(600);
  EXPECT_NEAR(o.orbit->x, 0.1f, 1e-4f);
  const glm::vec3 centre(2, 0, 3);
  // Distance is measured in the ground plane, from (2, -3) to (2, 3) at the start, so 6 m is the
  // radius to keep. Height is checked separately because the circling must not change it.
  EXPECT_NEAR(glm::distance(glm::vec2(o.cam->Position().x, o.cam->Position().z), glm::vec2(centre.x, centre.z)), 6.0f,
              1e-3f);
  EXPECT_NEAR(o.cam->Position().y, 1.5f, 1e-4f);
  const glm::vec3 toCentre = glm::normalize(centre - o.cam->Position());
  EXPECT_NEAR(glm::dot(o.cam->Forward(), toCentre), 1.0f, 1e-4f) << "still looking at the target";
  // 600 frames at about 0.1 degree: about 60 degrees round.
  const glm::vec3 offset = o.cam->Position() - centre;
  // The offset starts at (0, 1.5, -6), which reads as 0 degrees with z negated. The angle goes
  // negative because the camera moves round toward smaller x.
  EXPECT_NEAR(glm::degrees(std::atan2(offset.x, -offset.z)), -58.0f, 3.0f);
}

TEST(CamOrbitTest, ADragFollowsThePointerAndNarrowsTheViewAndReleasingEasesBack) {
  Orbit o;
  o.Input().SetAxis("Mouse X", 7.0f);  // clamped to 2
  o.Input().SetPointer({10, 10}, true);
  o.Frames(300);
  // The drag value settles at the clamped axis times cameraRotateSpeed: 2 x 5 = 10. Without the
  // clamp the same formula would give 35.
  EXPECT_NEAR(o.orbit->x, 10.0f, 1e-3f);
  EXPECT_NEAR(o.camera->fieldOfView, 50.0f, 0.1f);
  o.Input().SetPointer({10, 10}, false);
  o.Frames(1);
  // One frame after the release, x must lie strictly between the drag value 10 and the idle value
  // 0.1, which rules out both a stuck and an instant return.
  EXPECT_LT(o.orbit->x, 10.0f);
  EXPECT_GT(o.orbit->x, 0.1f) << "eases, not jumps";
  o.Frames(600);
  EXPECT_NEAR(o.orbit->x, 0.1f, 1e-3f);
  EXPECT_NEAR(o.camera->fieldOfView, 60.0f, 0.1f);

  Orbit locked;
  locked.orbit->rotatio = false;
  locked.Input().SetAxis("Mouse X", 2.0f);
  locked.Input().SetPointer({10, 10}, true);
  locked.Frames(300);
  EXPECT_NEAR(locked.orbit->x, 0.1f, 1e-3f) << "no pointer control unless allowed";
}

TEST(ObjectsRotateTest, ADragTurnsTheObjectAboutTheDownwardAxisByTheMovement) {
  World world;
  GameObject& model = world.CreateObject("Model");
  auto& turner = model.AddComponent<Objects_Rotate>();
  EXPECT_FLOAT_EQ(turner.rotationSpeed, 0.2f);
  world.Service<TouchInput>().SetAxis("Mouse X", 50.0f);
  turner.OnPointerDrag();
  turner.OnPointerDrag();
  // Two drags of 50 at a rotationSpeed of 0.2 add up to 20 degrees. Frame time plays no part, as
  // no step is run between the calls.
  const glm::quat expected = glm::angleAxis(glm::radians(20.0f), glm::vec3(0, -1, 0));
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(model.Rotation(), expected)), 1.0f, 1e-5f);
  EXPECT_LT(model.Forward().x, 0.0f) << "a drag to the right turns it to the left";
}

TEST(MovementTest, MovesAtItsVelocityInScaledTime) {
  World world;
  GameObject& cloud = world.CreateObject("Cloud");
  cloud.AddComponent<Movement>().movementVector = {1, 0, -2};
  for (int i = 0; i < 60; ++i) world.Step(kFrame);
  EXPECT_NEAR(cloud.Position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(cloud.Position().z, -2.0f, 1e-3f);
  // A time scale of 0 still lets frames run, so this shows that the movement uses scaled time and
  // not a count of frames.
  world.SetTimeScale(0.0f);
  for (int i = 0; i < 60; ++i) world.Step(kFrame);
  EXPECT_NEAR(cloud.Position().x, 1.0f, 1e-3f) << "frozen with time";
}

TEST(TexRepeatTest, ScrollersOfOneSpeedMoveInStepWheneverTheyWereMadeAndTheSharedMaterialStays) {
  World world;
  Material road;
  road.name = "road";
  const MaterialRef shared = world.AddMaterial(road);
  auto scroller = [&](const char* name) -> TexRepeat& {
    GameObject& o = world.CreateObject(name);
    o.AddComponent<Renderer>().sharedMaterial = shared;
    auto& t = o.AddComponent<TexRepeat>();
    t.speed = 0.5f;
    return t;
  };
  TexRepeat& first = scroller("Road 1");
  // The first scroller is a full second older than the second. Were each offset summed up from its
  // own start, they would end near 0.75 and 0.25 instead of being equal.
  for (int i = 0; i < 60; ++i) world.Step(kFrame);
  TexRepeat& second = scroller("Road 2");
  for (int i = 0; i < 30; ++i) world.Step(kFrame);
  ASSERT_TRUE(first.mat && second.mat);
  EXPECT_NEAR(first.mat->textureOffset.x, 0.5f * static_cast<float>(world.Time().time), 1e-5f);
  EXPECT_FLOAT_EQ(first.mat->textureOffset.x, second.mat->textureOffset.x);
  EXPECT_FLOAT_EQ(first.mat->textureOffset.y, 0.0f);
  EXPECT_EQ(first.mat->name, "road (Instance)");
  EXPECT_FLOAT_EQ(shared->textureOffset.x, 0.0f) << "each scroller has its own copy";

  GameObject& bare = world.CreateObject("Bare");
  bare.AddComponent<TexRepeat>();
  // The count is taken before the bare object's first frame. Three frames must then add exactly
  // one fault, so the missing renderer is reported once and not on every frame.
  const auto faults = world.FaultCount();
  for (int i = 0; i < 3; ++i) world.Step(kFrame);
  EXPECT_EQ(world.FaultCount(), faults + 1) << "no renderer: reported, and the run goes on";
}

}  // namespace
}  // namespace cb
