/*
 * Turns the held driver inputs into motion of the Rigidbody on the car's object. Each physics step
 * scales its work by the share of wheels on the ground; motor and brake then go through AddForce,
 * while steering and grip write the body's velocities directly. The wheels' grounded flags come
 * from their own Probe, so a step uses whatever each wheel last found. Without control, throttle,
 * brake and steer count as zero, but clutch and grip still apply.
 */
#include "platform/packages/vehicle/CarController.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/engine/physics/Rigidbody.h"
#include "platform/packages/vehicle/WheelCollider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(CarController)

void CarController::Describe(ClassBuilder<CarController>& b) {
  b.Field("maxSpeed", &CarController::maxSpeed)
      .Field("maxReverseSpeed", &CarController::maxReverseSpeed)
      .Field("motorForce", &CarController::motorForce)
      .Field("brakeForce", &CarController::brakeForce)
      .Field("steerAngle", &CarController::steerAngle)
      .Field("wheelBase", &CarController::wheelBase)
      .Field("grip", &CarController::grip)
      .Field("COM", &CarController::COM)
      .Field("wheels", &CarController::wheels)
      .Field("throttleInput", &CarController::throttleInput)
      .Field("brakeInput", &CarController::brakeInput)
      .Field("steerInput", &CarController::steerInput)
      .Field("clutchInput", &CarController::clutchInput)
      .Field("direction", &CarController::direction)
      .Field("canControl", &CarController::canControl);
  b.Method("SetThrottle", &CarController::SetThrottle)
      .Method("SetBrake", &CarController::SetBrake)
      .Method("SetSteer", &CarController::SetSteer)
      .Method("SetDirection", &CarController::SetDirection)
      .Method("SetCanControl", &CarController::SetCanControl);
}

Rigidbody* CarController::Body() const { return GetComponent<Rigidbody>(); }

float CarController::speed() const {
  const Rigidbody* body = Body();
  // The whole velocity counts, its vertical part included; 3.6 turns m/s into km/h.
  return body ? glm::length(body->velocity) * 3.6f : 0.0f;
}

int CarController::GroundedWheels() const {
  int n = 0;
  // An empty wheel reference is not counted here, yet it still adds to wheels.size() in
  // OnPhysicsStep and so lowers the contact share.
  for (const auto& wheel : wheels)
    if (const WheelCollider* w = wheel.Get(); w && w->isGrounded()) ++n;
  return n;
}

void CarController::ApplyCenterOfMass() {
  Rigidbody* body = Body();
  GameObject* marker = COM.Get();
  if (!body || !marker) return;
  // The inverse rotation turns the offset from car to marker into the car's own axes; scale is not
  // divided out.
  body->centerOfMass = glm::inverse(gameObject().Rotation()) * (marker->Position() - gameObject().Position());
}

void CarController::OnPhysicsStep() {
  Rigidbody* body = Body();
  if (!body) {
    // The flag limits the fault to one report per component instead of one every step.
    if (!reportedNoBody_) {
      reportedNoBody_ = true;
      world().ReportFault(*this, "OnPhysicsStep", "", "the car has no Rigidbody on its object");
    }
    return;
  }
  if (body->isKinematic) return;
  ApplyCenterOfMass();
  // Leaving here keeps the contact share below from dividing by zero.
  if (wheels.empty()) return;
  // Only wheels on the ground drive, brake, steer and grip.
  const float contact = static_cast<float>(GroundedWheels()) / static_cast<float>(wheels.size());
  if (contact <= 0.0f) return;

  const float dt = static_cast<float>(world().Time().fixedStep);
  const float mass = std::max(body->mass, 1e-3f);
  const glm::vec3 forward = gameObject().Forward();
  const glm::vec3 right = gameObject().Right();
  const float throttle = canControl ? std::clamp(throttleInput, 0.0f, 1.0f) : 0.0f;
  const float brake = canControl ? std::clamp(brakeInput, 0.0f, 1.0f) : 0.0f;
  const float steer = canControl ? std::clamp(steerInput, -1.0f, 1.0f) : 0.0f;
  const float clutch = std::clamp(clutchInput, 0.0f, 1.0f);
  const float sign = direction < 0 ? -1.0f : 1.0f;
  const float along = glm::dot(body->velocity, forward);  // m/s, signed

  // Motor: nothing past the top speed of the chosen direction.
  const float limit = (direction < 0 ? maxReverseSpeed : maxSpeed) / 3.6f;
  // With full throttle, clutch 0.5, 8000 N and three of four wheels down, this gives 1 * 0.5 *
  // 8000 * 0.75 = 3000 N.
  const float drive = throttle * (1.0f - clutch) * motorForce * contact;
  // Multiplying by sign makes speed in the chosen direction positive: reversing at along = -5
  // compares 5 with 40 / 3.6 = 11.1. A car still rolling the other way is below the limit, so the
  // motor pushes against it.
  if (drive > 0.0f && sign * along < limit) body->AddForce(forward * (sign * drive));

  // Brake: opposes the rolling, never beyond a stop.
  if (brake > 0.0f && along != 0.0f) {
    // The force that would cancel the forward speed in one step: 0.1 m/s at 1000 kg and a 0.02 s
    // step gives 5000 N, which then caps a 12000 N brake.
    const float stopping = std::fabs(along) * mass / dt;
    const float force = std::min(brakeForce * brake * contact, stopping);
    body->AddForce(forward * (along > 0.0f ? -force : force));
  }

  // Steering: a bicycle model, the yaw follows the rolling speed.
  constexpr float kDegToRad = 0.01745329252f;
  // At 10 m/s, full steer of 35 degrees and a 2.6 m base, this is 10 * 0.700 / 2.6, about 2.7
  // rad/s. A standing car gets zero, and rolling backwards flips the turn.
  const float yawRate = along * std::tan(steer * steerAngle * kDegToRad) / std::max(wheelBase, 0.1f);
  body->angularVelocity.y = yawRate * contact;

  // Tyre grip: sideways sliding fades out.
  const float sideways = glm::dot(body->velocity, right);
  // Grip 8 with a 0.02 s step and all wheels down removes 16% of the slide per step; the clamp to
  // 1 keeps it from reversing the slide.
  body->velocity -= right * (sideways * std::clamp(grip * dt * contact, 0.0f, 1.0f));
}

}  // namespace cb
