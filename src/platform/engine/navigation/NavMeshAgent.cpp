/*
 * Walks an object straight toward its destination in steps made by the physics world, with which
 * the agent registers on creation. SetDestination only stores the goal; the next Advance acts on
 * it and derives the velocity from the distance really moved.
 */
#include "platform/engine/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(NavMeshAgent)

void NavMeshAgent::Describe(ClassBuilder<NavMeshAgent>& b) {
  b.Field("speed", &NavMeshAgent::speed)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("updateRotation", &NavMeshAgent::updateRotation)
      .Field("isStopped", &NavMeshAgent::isStopped);
  b.Method("Stop", &NavMeshAgent::Stop)
      .Method("Resume", &NavMeshAgent::Resume)
      .Method("ResetPath", &NavMeshAgent::ResetPath);
}

namespace {
glm::vec3 Flat(glm::vec3 v) {
  v.y = 0.0f;
  return v;
}
}  // namespace

bool NavMeshAgent::SetDestination(glm::vec3 destination) {
  destination_ = destination;
  hasDestination_ = true;
  return true;
}

glm::vec3 NavMeshAgent::destination() const { return hasDestination_ ? destination_ : gameObject().Position(); }

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  velocity_ = glm::vec3(0.0f);
}

// Measured to the destination itself, so an agent at rest with a stoppingDistance of 2 still
// reports about 2.
float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0.0f;
  return glm::length(Flat(destination_ - gameObject().Position()));
}

void NavMeshAgent::Warp(glm::vec3 position) { gameObject().SetPosition(position); }

void NavMeshAgent::OnCreated() { world().Service<PhysicsWorld>().Add(*this); }

void NavMeshAgent::Advance(float delta) {
  // Reset before the early returns, so an agent that is stopped, has arrived or has no destination
  // reports zero velocity.
  velocity_ = glm::vec3(0.0f);
  if (!hasDestination_ || isStopped || delta <= 0.0f || !IsActiveAndEnabled()) return;
  GameObject& o = gameObject();
  const glm::vec3 position = o.Position();
  const glm::vec3 to = Flat(destination_ - position);
  const float distance = glm::length(to);
  const float stop = std::max(stoppingDistance, 0.0f);
  // The small margin absorbs rounding at the stopping distance and keeps the division below away
  // from zero. The destination is kept on arrival, so hasPath stays true.
  if (distance <= stop + 1e-5f) return;
  const glm::vec3 direction = to / distance;
  // Never past the stopping distance: the agent ends exactly at it.
  const float move = std::min(std::max(speed, 0.0f) * delta, distance - stop);
  o.SetPosition(position + direction * move);
  // With distance 5, stop 2, speed 3.5 and delta 1, the move is cut from 3.5 to 3, and the
  // velocity is 3 as well.
  velocity_ = direction * (move / delta);
  if (updateRotation && angularSpeed > 0.0f)
    o.SetRotation(RotateToward(o.Rotation(), LookRotation(direction), glm::radians(angularSpeed) * delta));
}

}  // namespace cb
