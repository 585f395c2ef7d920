#pragma once
// The car of the vehicle package, driven on its rigid body: the throttle pushes it
// along its forward axis (in the chosen direction) through the wheels that touch
// the ground, the brake slows it down to a stop, steering turns it while it rolls,
// and its tyres hold it against sliding sideways. Inputs are plain values set by
// the dashboard buttons or by game code; they are held until changed.
#include <vector>

#include "platform/packages/vehicle/WheelCollider.h"
#include "platform/runtime/Component.h"

namespace cb {

class Rigidbody;

class CarController : public Component {
  CB_COMPONENT(CarController)
 public:
  float maxSpeed = 200.0f;                 // km/h, forward
  float maxReverseSpeed = 40.0f;           // km/h, in reverse
  float motorForce = 8000.0f;              // newtons at full throttle
  float brakeForce = 12000.0f;             // newtons at full brake
  float steerAngle = 35.0f;                // degrees at full steer
  float wheelBase = 2.6f;                  // metres between the axles
  float grip = 8.0f;                       // how fast sideways sliding is taken out, per second
  ObjectRef COM;                           // centre-of-mass marker; optional
  std::vector<Ref<WheelCollider>> wheels;  // front right, front left, rear right, rear left
  float throttleInput = 0.0f;              // 0..1
  float brakeInput = 0.0f;                 // 0..1
  float steerInput = 0.0f;                 // -1 (left) .. 1 (right)
  float clutchInput = 0.0f;                // 0..1; 1 disengages the motor
  int direction = 1;                       // 1 forward, -1 reverse
  bool canControl = true;                  // false: the inputs are ignored

  void OnFirstFrame() override { ApplyCenterOfMass(); }
  void OnPhysicsStep() override;

  // Speed over the ground in km/h, from the rigid body (0 without one).
  float speed() const;
  // How many of the wheels touch the ground now.
  int GroundedWheels() const;
  Rigidbody* Body() const;

  // Dashboard buttons.
  void SetThrottle(float value) { throttleInput = value; }
  void SetBrake(float value) { brakeInput = value; }
  void SetSteer(float value) { steerInput = value; }
  void SetDirection(int value) { direction = value < 0 ? -1 : 1; }
  void SetCanControl(bool value) { canControl = value; }

  static void Describe(ClassBuilder<CarController>& b);

 private:
  void ApplyCenterOfMass();
  bool reportedNoBody_ = false;
};

}  // namespace cb
