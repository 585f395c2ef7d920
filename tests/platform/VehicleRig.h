#pragma once
// A test car: a dynamic body with a box collider and four wheels near its corners,
// optionally on a floor.
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/packages/vehicle/CarController.h"
#include "platform/packages/vehicle/WheelCollider.h"
#include "platform/runtime/World.h"

namespace cb::test {

struct VehicleRig {
  GameObject* car = nullptr;
  CarController* controller = nullptr;
  Rigidbody* body = nullptr;
  std::vector<WheelCollider*> wheels;

  // A floor whose top is at y = 0.
  static GameObject& Floor(World& world) {
    GameObject& floor = world.CreateObject("Floor");
    floor.SetLocalPosition({0.0f, -0.5f, 0.0f});
    floor.AddComponent<BoxCollider>().size = {400.0f, 1.0f, 400.0f};
    return floor;
  }

  // The car's box is 2 x 1 x 4 m with its bottom at `height`; the wheels sit
  // inside the box, 0.3 m above its bottom.
  static VehicleRig Make(World& world, float height, bool kinematic = false) {
    VehicleRig rig;
    rig.car = &world.CreateObject("Car");
    rig.car->SetLocalPosition({0.0f, height + 0.5f, 0.0f});
    rig.body = &rig.car->AddComponent<Rigidbody>();
    rig.body->mass = 1000.0f;
    rig.body->isKinematic = kinematic;
    rig.car->AddComponent<BoxCollider>().size = {2.0f, 1.0f, 4.0f};
    rig.controller = &rig.car->AddComponent<CarController>();
    const glm::vec3 corners[] = {
        {0.8f, -0.2f, 1.4f}, {-0.8f, -0.2f, 1.4f}, {0.8f, -0.2f, -1.4f}, {-0.8f, -0.2f, -1.4f}};
    for (const glm::vec3& at : corners) {
      GameObject& w = world.CreateObject("Wheel", rig.car);
      w.SetLocalPosition(at);
      auto& wheel = w.AddComponent<WheelCollider>();
      rig.wheels.push_back(&wheel);
      rig.controller->wheels.push_back(&wheel);
    }
    return rig;
  }

  int Grounded() const {
    int n = 0;
    for (auto* w : wheels) n += w->isGrounded() ? 1 : 0;
    return n;
  }
};

}  // namespace cb::test
