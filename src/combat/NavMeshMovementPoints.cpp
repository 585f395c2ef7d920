#include "combat/NavMeshMovementPoints.h"

#include <glm/geometric.hpp>

#include "platform/engine/animation/Animator.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(NavMeshMovementPoints)

void NavMeshMovementPoints::Describe(ClassBuilder<NavMeshMovementPoints>& b) {
  b.Field("agent", &NavMeshMovementPoints::agent)
      .Field("destination", &NavMeshMovementPoints::destination)
      .Field("MovingPoints", &NavMeshMovementPoints::MovingPoints)
      .Field("pointCount", &NavMeshMovementPoints::pointCount)
      .Field("distance", &NavMeshMovementPoints::distance)
      .Field("previousVel", &NavMeshMovementPoints::previousVel)
      .Field("targertArray", &NavMeshMovementPoints::targertArray)
      .Field("canMove", &NavMeshMovementPoints::canMove)
      .Field("agentDestination", &NavMeshMovementPoints::agentDestination)
      .Field("targetSwitchDistance", &NavMeshMovementPoints::targetSwitchDistance)
      .Field("anim", &NavMeshMovementPoints::anim);
  b.Method("PauseMovement", &NavMeshMovementPoints::PauseMovement)
      .Method("ResumeMovement", &NavMeshMovementPoints::ResumeMovement)
      .Method("setcanmove", &NavMeshMovementPoints::setcanmove);
}

namespace {
constexpr float kWalkSpeed = 0.5f;
constexpr float kPatrolStoppingDistance = 0.1f;
}  // namespace

void NavMeshMovementPoints::OnFirstFrame() {
  // A walker whose flag is clear now is never set up.
  if (!canMove) return;
  if (GameObject* points = MovingPoints.Get()) {
    targertArray.clear();
    for (GameObject* point : points->Children()) targertArray.emplace_back(point);
  }
  GameObject* marker = gameObject().FindChild("ReferenceMovingPoint");
  if (!marker) throw SceneDataFault("agentDestination", "the walker has no child named \"ReferenceMovingPoint\"");
  agentDestination = marker;
  agent = GetComponent<NavMeshAgent>();
  if (!agent) throw SceneDataFault("agent", "the walker's object has no NavMeshAgent");
  agent->SetDestination(marker->Position());
}

void NavMeshMovementPoints::OnFrame() {
  if (!canMove) return;
  // Without points, without the set-up, or with its agent switched off (a dead
  // fighter) the walker stands still.
  NavMeshAgent* walkerAgent = agent.Get();
  GameObject* marker = agentDestination.Get();
  if (!walkerAgent || !marker || targertArray.empty() || !walkerAgent->Enabled()) return;
  if (pointCount < 0 || pointCount >= static_cast<int>(targertArray.size())) pointCount = 0;
  GameObject* point = targertArray[static_cast<std::size_t>(pointCount)].Get();
  if (!point) return;  // a patrol point destroyed by something else

  Req(anim).SetFloat("speed", kWalkSpeed);
  walkerAgent->stoppingDistance = kPatrolStoppingDistance;
  destination = point;
  // The agent heads for where the marker was put last frame; the marker, being a
  // child, has since been carried along by the walker's own movement.
  walkerAgent->SetDestination(marker->Position());
  marker->SetPosition(point->Position());
  distance = glm::distance(gameObject().Position(), point->Position());
  if (distance < targetSwitchDistance) ++pointCount;
  if (pointCount >= static_cast<int>(targertArray.size())) pointCount = 0;
}

}  // namespace cb
