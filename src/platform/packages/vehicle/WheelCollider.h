#pragma once
// One wheel of a car: it touches the ground when a short ray straight down from
// the wheel (along the car's down axis) meets a solid collider of anything but
// its own car within the wheel's radius plus its suspension travel. Checked at
// every physics step.
#include <glm/vec3.hpp>

#include "platform/runtime/Component.h"

namespace cb {

class Rigidbody;

class WheelCollider : public Component {
  CB_COMPONENT(WheelCollider)
 public:
  float radius = 0.4f;
  float suspensionDistance = 0.2f;
  int groundMask = ~0;  // layers the wheel can stand on

  void OnPhysicsStep() override { Probe(); }
  void OnDeactivated() override { grounded_ = false; }

  bool isGrounded() const { return grounded_; }
  // Revolutions per minute: rolling with the car while grounded, spinning on in the air.
  float rpm() const { return rpm_; }
  // Where the ray met the ground (valid while grounded), and what it met.
  glm::vec3 GroundPoint() const { return groundPoint_; }
  GameObject* GroundObject() const { return groundObject_.Get(); }
  // The rigid body of the car this wheel belongs to (on the wheel or an ancestor).
  Rigidbody* AttachedBody() const;
  // Checks the ground now (also done at every physics step).
  void Probe();

  static void Describe(ClassBuilder<WheelCollider>& b);

 private:
  bool grounded_ = false;
  float rpm_ = 0.0f;
  glm::vec3 groundPoint_{0.0f};
  ObjectRef groundObject_;
};

}  // namespace cb
