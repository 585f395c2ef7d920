#pragma once
// The melee fighter: chases the player within its follow distance, faces it within
// its agent's stopping distance and punches at `punchRate` with its fist colliders.
// Its enabled flag is its on/off switch (level events switch it on).
#include <cstddef>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/animation/Animator.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/runtime/Component.h"

namespace cb {

class GameObject;
class NavMeshMovementPoints;

class FightingPed_AA : public Component {
  CB_COMPONENT(FightingPed_AA)
 public:
  Ref<Animator> animator;
  float speed = 0.0f;
  float direction = 0.0f;
  Ref<Rigidbody> body;
  bool notPed = false;
  Ref<NavMeshAgent> navAgent;
  float distance = 0.0f;
  float TargetDistance = 0.0f;
  ObjectRef Target;
  bool dead = false;
  float YPrevAngle = 0.0f;
  float m_Yaw = 0.0f;
  bool punch = false;
  bool canPunch = false;
  float punchRate = 0.0f;
  float max_followdistance = 25.0f;
  float rate = 0.0f;
  bool a = false;
  std::vector<Ref<SphereCollider>> enemycol;
  int temphitnumber = 0;
  ObjectRef effect;
  ObjectRef GroundImact;
  ObjectRef Ragdollplayer;
  ObjectRef PunchImpactPosition;
  bool checkplayerinrange = false;
  bool effectonetime = false;

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnVolumeStay(Collider& other) override;
  void OnVolumeExit(Collider& other) override;

  void UpdateRotation();
  void numbertozero();
  void re_offcollider();
  void backrealplayer();

  // Heading helpers shared with the tests: degrees about the vertical axis.
  static float HeadingOf(const GameObject& object);
  static float HeadingOf(const glm::quat& rotation);
  // The signed shortest turn from `from` to `to`, in (-180, 180].
  static float SignedAngle(float from, float to);

  static void Describe(ClassBuilder<FightingPed_AA>& b);

 private:
  // The object measured to and the object chased and faced, by "MyMode";
  // null when the mode gives the fighter no target.
  GameObject* MeasuredTarget(int mode) const;
  GameObject* ChasedTarget(int mode) const;
  // The turn of UpdateRotation toward the chased object (none for null).
  void TurnTowards(GameObject* target);
  // The object's patrol walker, if it has one.
  NavMeshMovementPoints* Walker();

  Ref<NavMeshMovementPoints> walker_;
  std::size_t walkerSearchedAt_ = ~std::size_t{0};  // the component count at the last search
};

}  // namespace cb
