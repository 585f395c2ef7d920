#pragma once
// A rigid body: its object and the colliders on it and its children (down to any
// child with a body of its own) move together. Dynamic bodies are integrated at
// every physics step (gravity, forces, drag) and rest on solid colliders;
// kinematic ones only move when code moves them.
#include <glm/fwd.hpp>
#include <glm/vec3.hpp>

#include "platform/runtime/Component.h"

namespace cb {

class Rigidbody : public Component {
  CB_COMPONENT(Rigidbody)
 public:
  bool isKinematic = false;
  bool useGravity = true;
  float mass = 1.0f;
  glm::vec3 velocity{0.0f};
  glm::vec3 angularVelocity{0.0f};  // radians per second, world axes
  glm::vec3 centerOfMass{0.0f};     // local
  float drag = 0.0f;
  float angularDrag = 0.05f;

  // Continuous, applied over the next physics step (then cleared).
  void AddForce(glm::vec3 force);
  // Mass-independent, at the centre of mass, over the next physics step.
  void AddAcceleration(glm::vec3 acceleration);
  // Torque over the next step; the body turns as a unit sphere of its mass would.
  void AddTorque(glm::vec3 torque);
  glm::vec3 WorldCenterOfMass() const;

  glm::vec3 position() const;
  glm::quat rotation() const;
  void SetRotation(const glm::quat& rotation);
  void MovePosition(const glm::vec3& position);
  bool IsDynamic() const { return !isKinematic; }

  void OnCreated() override;

  static void Describe(ClassBuilder<Rigidbody>& b);

 private:
  friend class PhysicsWorld;
  // Called by the physics world once per step.
  void Integrate(const glm::vec3& gravity, float step);

  glm::vec3 force_{0.0f};
  glm::vec3 acceleration_{0.0f};
  glm::vec3 torque_{0.0f};
  bool registered_ = false;
  int stepIndex_ = -1;  // the body's place in the current step
};

}  // namespace cb
