/*
 * Follows a hit on an enemy from ApplyDamage through the damage hooks to one of its death paths.
 * The fixture installs hooks that write the damage and the current hit points into a shared log,
 * so comparing the log checks the order of calls as well as the values. The enemy's flags, its
 * behaviour and the kinematic state of one limb then show which path was taken.
 */
#include "platform/packages/fps/NpcDamage.h"

#include <gtest/gtest.h>

#include "platform/RecordingDamageHooks.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/packages/fps/NpcBehaviour.h"

namespace cb::test {
namespace {

using Lines = std::vector<std::string>;

// An enemy with a behaviour and a ragdoll limb (a kinematic body on a child).
class NpcDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks = &InstallRecordingHooks(world, log);
    GameObject& body = world.CreateObject("Enemy");
    enemy = &body.AddComponent<NpcDamage>();
    behaviour = &body.AddComponent<NpcBehaviour>();
    behaviour->attackDamage = 0.0f;
    GameObject& limb = world.CreateObject("Limb", &body);
    limbBody = &limb.AddComponent<Rigidbody>();
    limbBody->isKinematic = true;
    limbBody->useGravity = false;
    world.Step(0.02);
  }
  World world;
  std::shared_ptr<HookLog> log = std::make_shared<HookLog>();
  RecordingDamageHooks* hooks = nullptr;
  NpcDamage* enemy = nullptr;
  NpcBehaviour* behaviour = nullptr;
  Rigidbody* limbBody = nullptr;
};

TEST_F(NpcDamageTest, HitCallsBothDamageHooksAroundTheHitPoints) {
  // The start hook still sees 100 and the applied hook 100 - 30 = 70, which places the subtraction
  // between the two.
  enemy->ApplyDamage(30.0f);
  EXPECT_EQ(log->lines, (Lines{"EnemyDamageStart 30 hp=100", "EnemyDamageApplied 30 hp=70"}));
  EXPECT_FLOAT_EQ(enemy->hitPoints, 70.0f);
  EXPECT_FALSE(enemy->dead);
  EXPECT_TRUE(behaviour->Enabled());
}

TEST_F(NpcDamageTest, VetoedDamageChangesNothing) {
  // A veto ends the hit after the start hook, even one of 500 that would otherwise kill.
  hooks->vetoDamage = true;
  enemy->ApplyDamage(500.0f);
  EXPECT_EQ(log->lines, (Lines{"EnemyDamageStart 500 hp=100"}));
  EXPECT_FLOAT_EQ(enemy->hitPoints, 100.0f);
  EXPECT_FALSE(enemy->dead);
  EXPECT_TRUE(behaviour->Enabled());
  EXPECT_TRUE(limbBody->isKinematic);
}

// A lethal hit's switches and expected outcome: limbFalls means the limb stops being kinematic,
// behaviourStops that the behaviour is disabled. With takeOver the enemy still counts as dead, but
// ragdoll has no effect and limb and behaviour are left alone.
struct DeathCase {
  const char* name;
  bool ragdoll;
  bool takeOver;
  Lines expected;
  bool limbFalls;
  bool behaviourStops;
};

class NpcDeathTest : public NpcDamageTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(NpcDeathTest, LethalHitTakesItsDeathPath) {
  const DeathCase& c = GetParam();
  enemy->ragdoll = c.ragdoll;
  hooks->takeOverDeath = c.takeOver;
  // 100 - 120 leaves -20; the overshoot is kept rather than clamped to 0, and the second hit below
  // reads it.
  enemy->ApplyDamage(120.0f);
  EXPECT_EQ(log->lines, c.expected);
  EXPECT_TRUE(enemy->dead);
  EXPECT_EQ(!limbBody->isKinematic, c.limbFalls);
  EXPECT_EQ(!behaviour->Enabled(), c.behaviourStops);
  EXPECT_EQ(enemy->DiedByRagdoll(), c.ragdoll && !c.takeOver);

  // A second hit on the dead enemy reaches only the start hook.
  log->lines.clear();
  enemy->ApplyDamage(10.0f);
  EXPECT_EQ(log->lines, (Lines{"EnemyDamageStart 10 hp=-20"}));
  EXPECT_FLOAT_EQ(enemy->hitPoints, -20.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NpcDeathTest,
    ::testing::Values(
        DeathCase{
            "Animation", false, false, {"EnemyDamageStart 120 hp=100", "EnemyDamageApplied 120 hp=-20"}, false, true},
        DeathCase{"Ragdoll",
                  true,
                  false,
                  {"EnemyDamageStart 120 hp=100", "EnemyDamageApplied 120 hp=-20", "EnemyRagdollDeath dead=1"},
                  true,
                  true},
        DeathCase{"TakenOverByTheGame",
                  true,
                  true,
                  {"EnemyDamageStart 120 hp=100", "EnemyDamageApplied 120 hp=-20"},
                  false,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NpcDamageTest, RagdollHookRunsBeforeTheBodyGoesLimp) {
  // Reads the limb at the moment of the hook, because once Die() has returned it is no longer
  // kinematic and the order could not be told.
  struct Peek : DamageHooks {
    Rigidbody* limb = nullptr;
    bool wasKinematic = false;
    void EnemyRagdollDeath(NpcDamage&) override { wasKinematic = limb->isKinematic; }
  };
  auto peek = std::make_unique<Peek>();
  peek->limb = limbBody;
  Peek& ref = *peek;
  DamageHooks::Install(world, std::move(peek));
  enemy->ragdoll = true;
  enemy->Die();
  EXPECT_TRUE(ref.wasKinematic);
  EXPECT_FALSE(limbBody->isKinematic);
}

TEST_F(NpcDamageTest, DieByItselfSkipsTheDamageHooks) {
  enemy->Die();
  // The second call must change nothing. Die() takes hit points to exactly 0, unlike the lethal
  // hit above.
  enemy->Die();
  EXPECT_TRUE(log->lines.empty());
  EXPECT_TRUE(enemy->dead);
  EXPECT_FLOAT_EQ(enemy->hitPoints, 0.0f);
}

}  // namespace
}  // namespace cb::test
