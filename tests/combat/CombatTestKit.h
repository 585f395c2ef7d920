#pragma once
// Small worlds for the fist-fight tests: fighters, their targets and hit boxes
// built in code, one physics step per frame so that frame counts are exact.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "combat/FighterTargets.h"
#include "combat/FightingPed_AA.h"
#include "combat/HealthManager_AA.h"
#include "combat/HitBoxEnemy_AA.h"
#include "combat/NavMeshMovementPoints.h"
#include "combat/damageGiver.h"
#include "core/ProgressKeys.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/engine/ui/Image.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"
#include "prison_campaign/LevelManagerMasterFirst.h"
#include "second_campaign/LevelManagerMaster.h"

namespace cb::combat_test {

inline constexpr double kFrame = 0.02;  // one physics step per frame

inline void Frames(World& world, int n) {
  for (int i = 0; i < n; ++i) world.Step(kFrame);
}
inline void RunFor(World& world, double seconds) { Frames(world, static_cast<int>(seconds / kFrame + 0.5)); }

inline float Heading(const GameObject& o) { return FightingPed_AA::HeadingOf(o); }
inline glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)); }

// The fighter's controller: "Firststate" is where punches start; "Hit" (1 s) is a
// hit reaction that a punch must wait out; "Dead" and "Bodyhit" are entered by
// their triggers.
inline Animator& AddCharacterAnimator(GameObject& object) {
  Animator& anim = object.AddComponent<Animator>();
  anim.defaultState = "Firststate";
  auto state = [](std::string name, float length = 0.0f, std::string trigger = "") {
    AnimatorState s;
    s.name = std::move(name);
    s.length = length;
    s.trigger = std::move(trigger);
    return s;
  };
  anim.states = {state("Firststate"), state("Hit", 1.0f), state("Bodyhit", 0.3f, "Bodyhit"),
                 state("Dead", 0.0f, "Dead")};
  return anim;
}

// A manager installed as the running one, as its first frame would: its `ins`
// and the fighters' slot for its campaign.
inline void MakeRunning(LevelManagerMasterFirst& manager) {
  LevelManagerMasterFirst::ins = &manager;
  FighterTargets::prison.Publish(manager, manager.Shooter);
}
inline void MakeRunning(LevelManagerMaster& manager) {
  LevelManagerMaster::ins = &manager;
  FighterTargets::second.Publish(manager, manager.Shooter);
}

// An inactive object carrying the prison manager (its own set-up never runs),
// installed as the running one with `shooter` as its Shooter.
inline LevelManagerMasterFirst& InstallPrisonManager(World& world, GameObject& shooter) {
  GameObject& holder = world.CreateObject("PrisonManager", nullptr, false);
  auto& manager = holder.AddComponent<LevelManagerMasterFirst>();
  manager.Shooter = &shooter;
  MakeRunning(manager);
  return manager;
}

inline LevelManagerMaster& InstallSecondManager(World& world, GameObject& shooter) {
  GameObject& holder = world.CreateObject("SecondManager", nullptr, false);
  auto& manager = holder.AddComponent<LevelManagerMaster>();
  manager.Shooter = &shooter;
  MakeRunning(manager);
  return manager;
}

struct Fighter {
  GameObject* object = nullptr;
  FightingPed_AA* ped = nullptr;
  NavMeshAgent* agent = nullptr;
  Animator* anim = nullptr;
  std::vector<SphereCollider*> fists;
};

struct FighterOptions {
  glm::vec3 position{0.0f};
  float heading = 0.0f;
  float punchRate = 1.0f;
  int fists = 2;
  std::string tag = "Flesh";
};

// A fighter with its agent, controller and fists (disabled trigger spheres tagged
// "Hit" that carry a damage giver), in front of its body.
inline Fighter MakeFighter(World& world, const FighterOptions& o = {}) {
  Fighter f;
  GameObject& object = world.CreateObject("Fighter");
  object.tag = o.tag;
  object.SetPosition(o.position);
  object.SetRotation(Yaw(o.heading));
  f.object = &object;
  f.anim = &AddCharacterAnimator(object);
  f.agent = &object.AddComponent<NavMeshAgent>();
  for (int i = 0; i < o.fists; ++i) {
    GameObject& fist = world.CreateObject("Fist" + std::to_string(i), &object);
    fist.tag = "Hit";
    fist.SetLocalPosition(glm::vec3(i == 0 ? -0.3f : 0.3f, 1.2f, 1.3f));
    auto& sphere = fist.AddComponent<SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = 0.3f;
    sphere.SetEnabled(false);
    fist.AddComponent<damageGiver>().DamageToGive = 10;
    f.fists.push_back(&sphere);
  }
  f.ped = &object.AddComponent<FightingPed_AA>();
  f.ped->navAgent = f.agent;
  f.ped->punchRate = o.punchRate;
  for (SphereCollider* s : f.fists) f.ped->enemycol.emplace_back(s);
  return f;
}

inline bool FistsOn(const Fighter& f) {
  for (SphereCollider* s : f.fists)
    if (!s->Enabled()) return false;
  return !f.fists.empty();
}

inline GameObject& MakeTarget(World& world, const std::string& name, glm::vec3 position) {
  GameObject& o = world.CreateObject(name);
  o.SetPosition(position);
  return o;
}

inline void SetMode(World& world, int mode) { world.Store().WriteInt(keys::kMyMode, mode); }

inline int CountSounds(World& world, const std::string& clip) {
  int n = 0;
  for (const std::string& name : world.Service<Audio>().PlayedClips()) n += name == clip;
  return n;
}

// A world of its own for each fist-fight test, built in code by the kit above.
class CombatTest : public ::testing::Test {
 protected:
  // Mode 0 with the prison manager running and a shooter named "Shooter" at `at`:
  // the target of the prison fighters.
  GameObject& PrisonShooterAt(glm::vec3 at) {
    SetMode(world, 0);
    GameObject& shooter = MakeTarget(world, "Shooter", at);
    InstallPrisonManager(world, shooter);
    return shooter;
  }

  World world;
};

template <class Param>
class CombatTestWithParam : public CombatTest, public ::testing::WithParamInterface<Param> {};

// A fist fight played in a scene: mode 0, with the scene's inactive
// "/PrisonManager" as the running prison manager.
class CombatSceneTest : public ::testing::Test {
 protected:
  void LoadFightScene(std::shared_ptr<const SceneLibrary> scenes, std::string_view scene) {
    world_ = std::make_unique<World>(WorldOptions{.scenes = std::move(scenes)});
    SetMode(*world_, 0);
    ASSERT_TRUE(world_->LoadSceneNow(scene));
    MakeRunning(*world_->FindPath("/PrisonManager")->GetComponent<LevelManagerMasterFirst>());
  }
  World& world() { return *world_; }

  std::unique_ptr<World> world_;
};

}  // namespace cb::combat_test
