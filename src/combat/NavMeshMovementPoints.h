#pragma once
// The patrol walker: walks its object around a loop of patrol points through a
// moving marker child ("ReferenceMovingPoint") while `canMove` is set. A fighter on
// the same object hands the walking to it and takes it back through `canMove`.
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/animation/Animator.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/runtime/Component.h"

namespace cb {

class NavMeshMovementPoints : public Component {
  CB_COMPONENT(NavMeshMovementPoints)
 public:
  Ref<NavMeshAgent> agent;
  ObjectRef destination;
  ObjectRef MovingPoints;
  int pointCount = 0;
  float distance = 0.0f;
  glm::vec3 previousVel{0.0f};
  std::vector<ObjectRef> targertArray;
  bool canMove = false;
  ObjectRef agentDestination;
  float targetSwitchDistance = 5.0f;
  Ref<Animator> anim;

  void OnFirstFrame() override;
  void OnFrame() override;
  void PauseMovement() { canMove = false; }
  void ResumeMovement() { canMove = true; }
  void setcanmove(bool setmove) { canMove = setmove; }

  static void Describe(ClassBuilder<NavMeshMovementPoints>& b);
};

}  // namespace cb
