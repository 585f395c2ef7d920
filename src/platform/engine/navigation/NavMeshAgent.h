#pragma once
// A walking agent without a navigation mesh: while enabled, not stopped and given
// a destination, it moves its object straight toward the destination at `speed`
// on the horizontal plane (height is left to the object), turning toward its way
// at `angularSpeed`, until it is within `stoppingDistance`. It moves once per
// frame, after every OnFrame.
#include <glm/vec3.hpp>

#include "platform/runtime/Component.h"

namespace cb {

class NavMeshAgent : public Component {
  CB_COMPONENT(NavMeshAgent)
 public:
  float speed = 3.5f;
  float angularSpeed = 120.0f;  // degrees per second
  float acceleration = 8.0f;    // kept for the scene data; the agent moves at full speed at once
  float stoppingDistance = 0.0f;
  bool updateRotation = true;
  bool isStopped = false;  // true: does not move (keeps its destination)

  bool SetDestination(glm::vec3 destination);
  // The destination, or the object's position when there is none.
  glm::vec3 destination() const;
  void Stop() { isStopped = true; }
  void Resume() { isStopped = false; }
  void ResetPath();
  bool hasPath() const { return hasDestination_; }
  glm::vec3 velocity() const { return velocity_; }
  // Horizontal distance to the destination; 0 without one.
  float remainingDistance() const;
  // Moves the object there at once, keeping the destination.
  void Warp(glm::vec3 position);

  void OnCreated() override;
  void OnDeactivated() override { velocity_ = glm::vec3(0.0f); }

  static void Describe(ClassBuilder<NavMeshAgent>& b);

 private:
  friend class PhysicsWorld;
  void Advance(float delta);  // one frame's move, by the physics world

  glm::vec3 destination_{0.0f};
  glm::vec3 velocity_{0.0f};
  bool hasDestination_ = false;
};

}  // namespace cb
