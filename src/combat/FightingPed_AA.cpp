#include "combat/FightingPed_AA.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "combat/FighterTargets.h"
#include "combat/NavMeshMovementPoints.h"
#include "core/ProgressKeys.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb {

CB_DEFINE_COMPONENT(FightingPed_AA)

void FightingPed_AA::Describe(ClassBuilder<FightingPed_AA>& b) {
  b.Field("animator", &FightingPed_AA::animator)
      .Field("speed", &FightingPed_AA::speed)
      .Field("direction", &FightingPed_AA::direction)
      .Field("body", &FightingPed_AA::body)
      .Field("notPed", &FightingPed_AA::notPed)
      .Field("navAgent", &FightingPed_AA::navAgent)
      .Field("distance", &FightingPed_AA::distance)
      .Field("TargetDistance", &FightingPed_AA::TargetDistance)
      .Field("Target", &FightingPed_AA::Target)
      .Field("dead", &FightingPed_AA::dead)
      .Field("YPrevAngle", &FightingPed_AA::YPrevAngle)
      .Field("m_Yaw", &FightingPed_AA::m_Yaw)
      .Field("punch", &FightingPed_AA::punch)
      .Field("canPunch", &FightingPed_AA::canPunch)
      .Field("punchRate", &FightingPed_AA::punchRate)
      .Field("max_followdistance", &FightingPed_AA::max_followdistance)
      .Field("rate", &FightingPed_AA::rate)
      .Field("a", &FightingPed_AA::a)
      .Field("enemycol", &FightingPed_AA::enemycol)
      .Field("temphitnumber", &FightingPed_AA::temphitnumber)
      .Field("effect", &FightingPed_AA::effect)
      .Field("GroundImact", &FightingPed_AA::GroundImact)
      .Field("Ragdollplayer", &FightingPed_AA::Ragdollplayer)
      .Field("PunchImpactPosition", &FightingPed_AA::PunchImpactPosition)
      .Field("checkplayerinrange", &FightingPed_AA::checkplayerinrange)
      .Field("effectonetime", &FightingPed_AA::effectonetime);
  b.Method("UpdateRotation", &FightingPed_AA::UpdateRotation)
      .Method("numbertozero", &FightingPed_AA::numbertozero)
      .Method("re_offcollider", &FightingPed_AA::re_offcollider)
      .Method("backrealplayer", &FightingPed_AA::backrealplayer);
}

namespace {

constexpr float kChaseStoppingDistance = 2.0f;
constexpr float kTurnRate = 6.0f;  // fraction of the remaining turn per second
constexpr double kHitNumberReset = 0.4;
constexpr double kFistsOff = 1.5;
// The agent parks exactly on its stopping circle; a millimetre of slack keeps float
// rounding of the measured distance from deciding whether the fighter can punch.
constexpr float kReachSlack = 1e-3f;

glm::quat YawRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)); }

// The shooter of the prison manager, or a scene-data fault naming what is missing.
GameObject& PrisonShooter() {
  const ObjectRef* field = FighterTargets::prison.ShooterField();
  if (!field) throw SceneDataFault("FighterTargets.prison", "no prison level manager is running");
  GameObject* shooter = field->Get();
  if (!shooter) throw SceneDataFault("LevelManagerMasterFirst.Shooter", "the prison level manager has no Shooter");
  return *shooter;
}

GameObject& SecondShooter() {
  const ObjectRef* field = FighterTargets::second.ShooterField();
  if (!field) throw SceneDataFault("FighterTargets.second", "no second-campaign level manager is running");
  GameObject* shooter = field->Get();
  if (!shooter) throw SceneDataFault("LevelManagerMaster.Shooter", "the second-campaign level manager has no Shooter");
  return *shooter;
}

GameObject& NamedPlayer(const World& world) {
  GameObject* player = world.Find("MyPlayer");
  if (!player) throw SceneDataFault("MyPlayer", "no active object named \"MyPlayer\"");
  return *player;
}

}  // namespace

float FightingPed_AA::HeadingOf(const GameObject& object) { return HeadingOf(object.Rotation()); }

float FightingPed_AA::HeadingOf(const glm::quat& q) {
  // Heading of a yaw-pitch-roll decomposition (yaw outermost): the direction the
  // forward axis points in the horizontal plane.
  const float x = 2.0f * (q.x * q.z + q.w * q.y);
  const float z = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  return glm::degrees(std::atan2(x, z));
}

float FightingPed_AA::SignedAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d <= -180.0f) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  return d;
}

GameObject* FightingPed_AA::MeasuredTarget(int mode) const {
  switch (mode) {
    case modes::kMode0:
    case modes::kMode3: return &PrisonShooter();
    case modes::kMode1: return &SecondShooter();
    default: return nullptr;
  }
}

GameObject* FightingPed_AA::ChasedTarget(int mode) const {
  switch (mode) {
    case modes::kMode0:
    case modes::kMode3: return &PrisonShooter();
    case modes::kMode1: return &NamedPlayer(world());
    default: return nullptr;
  }
}

// Components are only ever appended to an object: the first walker found stays the
// first, and with none found the object is searched again only once it has more.
NavMeshMovementPoints* FightingPed_AA::Walker() {
  if (NavMeshMovementPoints* known = walker_.Get()) return known;
  const std::size_t count = gameObject().Components().size();
  if (count == walkerSearchedAt_) return nullptr;
  walkerSearchedAt_ = count;
  NavMeshMovementPoints* found = GetComponent<NavMeshMovementPoints>();
  walker_ = found;
  return found;
}

void FightingPed_AA::OnFirstFrame() {
  checkplayerinrange = true;
  effectonetime = true;
  body = GetComponent<Rigidbody>();
  animator = GetComponent<Animator>();
}

void FightingPed_AA::OnFrame() {
  GameObject& self = gameObject();
  // Nothing in one frame's work writes the store: the mode is read once.
  const int mode = world().Store().ReadInt(keys::kMyMode);
  // 1. Measure.
  if (GameObject* target = MeasuredTarget(mode)) distance = glm::distance(target->Position(), self.Position());
  // The heading of step 6 serves step 9 while the rotation it came from stays, bit
  // for bit (a zero's sign can flip the heading).
  glm::quat headingRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float heading = 0.0f;
  bool headingKnown = false;

  if (!dead) {
    // 3. Patrol hand-over.
    if (auto* walker = Walker()) {
      if (distance < max_followdistance) walker->canMove = false;
      else if (distance > max_followdistance) walker->canMove = true;
    }
    NavMeshAgent& agent = Req(navAgent);
    Animator& anim = Req(animator);
    // Looked up once a frame, by the first step that needs it.
    GameObject* chased = nullptr;
    bool chasedKnown = false;
    // 4. Chase.
    if (distance < max_followdistance) {
      if (!agent.Enabled()) agent.SetEnabled(true);
      agent.stoppingDistance = kChaseStoppingDistance;
      chased = ChasedTarget(mode);
      chasedKnown = true;
      if (chased) agent.SetDestination(chased->Position());
      // An agent configured with no speed counts as standing (no division by zero).
      const float ratio = agent.speed > 0.0f ? glm::length(agent.velocity()) / agent.speed : 0.0f;
      anim.SetFloat("speed", ratio);
    }
    // 5. Reach.
    if (distance <= agent.stoppingDistance + kReachSlack) {
      TurnTowards(chasedKnown ? chased : ChasedTarget(mode));
      canPunch = true;
    } else {
      canPunch = false;
    }
    anim.SetBool("canPunch", canPunch);
    // 6. Turn rate for the animation.
    headingRotation = self.Rotation();
    heading = HeadingOf(headingRotation);
    headingKnown = true;
    m_Yaw = SignedAngle(YPrevAngle, heading);
    anim.SetFloat("yaw", m_Yaw);
    // 7. Punch.
    if (canPunch) {
      bool tryPunch = true;
      if (rate > punchRate) {
        rate = 0.0f;
        punch = true;
        effectonetime = true;
      } else {
        rate += static_cast<float>(world().Time().delta);
        tryPunch = punch;
      }
      if (tryPunch && anim.IsInState("Firststate")) {
        temphitnumber = world().RandomRange(1, 4);
        anim.SetInteger("hitnumber", temphitnumber);
        for (std::size_t i = 0; i < enemycol.size(); ++i) Req(enemycol, i).SetEnabled(true);
        ScheduleCall(&FightingPed_AA::numbertozero, kHitNumberReset);
        ScheduleCall(&FightingPed_AA::re_offcollider, kFistsOff);
        punch = false;
      }
    } else {
      punch = false;
    }
  } else {
    // 8. Dead.
    NavMeshAgent& agent = Req(navAgent);
    if (agent.Enabled()) {
      agent.Stop();
      agent.SetEnabled(false);
    }
  }
  // 9.
  const glm::quat now = self.Rotation();
  YPrevAngle = headingKnown && std::memcmp(&now, &headingRotation, sizeof now) == 0 ? heading : HeadingOf(now);
}

void FightingPed_AA::UpdateRotation() { TurnTowards(ChasedTarget(world().Store().ReadInt(keys::kMyMode))); }

void FightingPed_AA::TurnTowards(GameObject* target) {
  if (!target) return;
  GameObject& self = gameObject();
  const glm::vec3 toTarget = target->Position() - self.Position();
  // Straight above or below (or on top of) the fighter there is no heading to turn to.
  if (toTarget.x * toTarget.x + toTarget.z * toTarget.z < 1e-12f) return;
  const float wanted = glm::degrees(std::atan2(toTarget.x, toTarget.z));
  const float current = HeadingOf(self);
  const float t = std::clamp(static_cast<float>(world().Time().delta) * kTurnRate, 0.0f, 1.0f);
  const float heading = current + SignedAngle(current, wanted) * t;
  // Keep pitch and roll: take the current heading off and put the new one on.
  const glm::quat rest = glm::inverse(YawRotation(current)) * self.Rotation();
  self.SetRotation(glm::normalize(YawRotation(heading) * rest));
}

void FightingPed_AA::OnVolumeStay(Collider& other) {
  if (other.gameObject().tag == "Player") checkplayerinrange = true;
}

void FightingPed_AA::OnVolumeExit(Collider& other) {
  if (other.gameObject().tag == "Player") checkplayerinrange = false;
}

void FightingPed_AA::numbertozero() { Req(animator).SetInteger("hitnumber", 0); }

void FightingPed_AA::re_offcollider() {
  for (std::size_t i = 0; i < enemycol.size(); ++i) Req(enemycol, i).SetEnabled(false);
}

void FightingPed_AA::backrealplayer() { rate = 0.0f; }

}  // namespace cb
