/*
 * Sums forces, accelerations and torques between physics steps and turns them into motion once per
 * step. The Add methods only fill three accumulators; Integrate applies them to the velocities,
 * clears them, then moves the object. The pose lives in the game object, so position and rotation
 * calls go straight to it.
 */
#include "platform/engine/physics/Rigidbody.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Rigidbody)

void Rigidbody::Describe(ClassBuilder<Rigidbody>& b) {
  b.Field("isKinematic", &Rigidbody::isKinematic)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("mass", &Rigidbody::mass)
      .Field("velocity", &Rigidbody::velocity)
      .Field("angularVelocity", &Rigidbody::angularVelocity)
      .Field("centerOfMass", &Rigidbody::centerOfMass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag);
}

void Rigidbody::AddForce(glm::vec3 force) { force_ += force; }
void Rigidbody::AddAcceleration(glm::vec3 acceleration) { acceleration_ += acceleration; }
void Rigidbody::AddTorque(glm::vec3 torque) { torque_ += torque; }

glm::vec3 Rigidbody::WorldCenterOfMass() const {
  return gameObject().Position() + gameObject().Rotation() * centerOfMass;
}

glm::vec3 Rigidbody::position() const { return gameObject().Position(); }
glm::quat Rigidbody::rotation() const { return gameObject().Rotation(); }
void Rigidbody::SetRotation(const glm::quat& rotation) { gameObject().SetRotation(glm::normalize(rotation)); }
void Rigidbody::MovePosition(const glm::vec3& position) { gameObject().SetPosition(position); }

void Rigidbody::OnCreated() { world().Service<PhysicsWorld>().Add(*this); }

void Rigidbody::Integrate(const glm::vec3& gravity, float step) {
  if (isKinematic) {
    // Pushes given while kinematic are dropped, so they cannot burst out together once the body
    // turns dynamic.
    force_ = acceleration_ = torque_ = glm::vec3(0.0f);
    return;
  }
  // A mass of zero or less would blow up the force terms; the engine clamps it too.
  const float m = std::max(mass, 1e-7f);
  glm::vec3 a = force_ / m + acceleration_;
  if (useGravity) a += gravity;
  velocity += a * step;
  // Dividing by 1 + drag * step slows the body but cannot reverse it, however large the drag: 0.5
  // at a step of 0.02 gives about 0.99.
  if (drag > 0.0f) velocity *= 1.0f / (1.0f + drag * step);
  angularVelocity += torque_ / m * step;
  if (angularDrag > 0.0f) angularVelocity *= 1.0f / (1.0f + angularDrag * step);
  force_ = acceleration_ = torque_ = glm::vec3(0.0f);

  GameObject& o = gameObject();
  // Moves with the velocity just updated, not the old one (semi-implicit Euler), which is steadier
  // over many steps.
  o.SetPosition(o.Position() + velocity * step);
  if (glm::dot(angularVelocity, angularVelocity) > 0.0f) {
    const glm::quat q = o.Rotation();
    const glm::quat spin(0.0f, angularVelocity.x, angularVelocity.y, angularVelocity.z);
    // First-order turn, q + 0.5 * step * spin * q. Spin stands on the left because angularVelocity
    // is in world axes; the sum drifts off unit length, hence the normalize.
    o.SetRotation(glm::normalize(q + spin * q * (0.5f * step)));
  }
}

}  // namespace cb
