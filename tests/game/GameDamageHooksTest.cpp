/*
 * Deals damage to enemies and to the player inside a running prison level and checks what follows:
 * health bar, kill counters, minimap marker, range link, end panels and voices. DamageHookTest
 * builds enemies with the child objects the bar needs and reads results back through small
 * helpers, while TestRange records what a shooting range is told. The level tests start with Play,
 * add their enemies after it and run a Frame before the first hit. Immediate effects are checked
 * straight after the hit; delayed ones are bracketed by two waits, one ending before the moment
 * and one after it.
 */
#include "game/GameDamageHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "combat/FightingPed_AA.h"
#include "combat/ShootingRangeLink.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/minimap/Minimap.h"
#include "platform/engine/minimap/MinimapMarker.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/ui/Image.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/reflect/ClassBuilder.h"
#include "prison_campaign/PrisonSceneFixture.h"
#include "runner/Session.h"
#include "second_campaign/LevelManagerMaster.h"

namespace cb {

// A running range as the hooks see it: counts what reaches it.
class TestRange : public Component, public ShootingRangeLink {
  CB_COMPONENT(TestRange)
 public:
  int enemycount = 0;
  int fails = 0;
  // The range becomes known through running on its first frame, so a test has to let a Frame pass
  // between adding this component and the first death it should hear of.
  void OnFirstFrame() override { running = this; }
  void CountRagdollKill() override { ++enemycount; }
  void PlayerDied() override { ++fails; }
  static void Describe(ClassBuilder<TestRange>& /*b*/) {}
};
CB_DEFINE_COMPONENT(TestRange)

namespace {

// The game's hooks reach the worlds the game runs only if every world the runner
// makes gets them.
TEST(GameDamageHooksTest, EveryRunnerWorldHasTheGameHooks) {
  std::ostringstream out;
  Session session(SessionOptions{}, out);
  // The cast gives null both when the world has no hooks and when it has hooks of another type, so
  // one check covers both.
  EXPECT_NE(dynamic_cast<GameDamageHooks*>(DamageHooks::For(session.GetWorld()).get()), nullptr);
}

// Enemies made in a running prison level, with the bar the hooks need.
class DamageHookTest : public testing::PrisonSceneTest {
 protected:
  // The bar is nested as enemy, Bar Holder, Frame, Fill, and MyHealth points at the innermost
  // object. Holder() depends on this depth. The hit points are set before the test's next Frame,
  // so the enemy starts its life with them.
  NpcDamage& MakeEnemy(const std::string& name, float hitPoints = 100) {
    GameObject& enemy = world().CreateObject(name);
    enemy.tag = "Enemy";
    // The kill test expects this marker to be gone after death, which would prove nothing if the
    // enemy had none to begin with.
    enemy.AddComponent<MinimapMarker>();
    GameObject& holder = world().CreateObject("Bar Holder", &enemy);
    GameObject& frame = world().CreateObject("Frame", &holder);
    GameObject& fill = world().CreateObject("Fill", &frame);
    fill.AddComponent<Image>();
    auto& npc = enemy.AddComponent<NpcDamage>();
    npc.hitPoints = hitPoints;
    npc.MyHealth = &fill;
    return npc;
  }
  float Bar(NpcDamage& npc) { return npc.MyHealth->GetComponent<Image>()->fillAmount; }
  // Climbs two parents, from Fill through Frame to Bar Holder, the object that is hidden when the
  // enemy dies.
  GameObject& Holder(NpcDamage& npc) { return *npc.MyHealth->Parent()->Parent(); }
  int PrisonKills() { return LevelManagerMasterFirst::KilledCounter.Get(); }
  int SecondKills() { return LevelManagerMaster::KilledCounter.Get(); }
  FPSPlayer& Player() { return Comp<FPSPlayer>("/FPS Main/Player"); }
  std::vector<std::string> Clips() { return world().Service<Audio>().PlayedClips(); }
  bool Heard(const std::string& clip) {
    const auto clips = Clips();
    return std::find(clips.begin(), clips.end(), clip) != clips.end();
  }
};

TEST_F(DamageHookTest, BarFollowsHitPointsAndOneKillCountsOnceOnEachCounter) {
  Play(3);
  NpcDamage& npc = MakeEnemy("Guard", 150);
  Frame();
  // 150 - 50 leaves 100 hit points, and 100 / 200 gives the fill of 0.5.
  npc.ApplyDamage(50);
  EXPECT_FLOAT_EQ(Bar(npc), 0.5f) << "200 hit points fill the bar";
  EXPECT_TRUE(Holder(npc).ActiveSelf());
  EXPECT_EQ(PrisonKills(), 0);
  // 100 - 120 leaves -20: hit points are not clamped at zero, and the check further down relies on
  // that exact value.
  npc.ApplyDamage(120);
  EXPECT_TRUE(npc.dead);
  EXPECT_FALSE(Holder(npc).ActiveSelf());
  EXPECT_FALSE(Minimap::HasMarkerOn(npc.gameObject()));
  EXPECT_EQ(PrisonKills(), 1);
  EXPECT_EQ(SecondKills(), 1);
  npc.ApplyDamage(50);  // a second hit at 0 hit points
  npc.Die();
  // Still -20 and not -70, so the hit on a dead enemy took nothing off, and neither that hit nor
  // the direct Die() counted a second kill.
  EXPECT_FLOAT_EQ(npc.hitPoints, -20.0f);
  EXPECT_EQ(PrisonKills(), 1);
  EXPECT_EQ(SecondKills(), 1);
  EXPECT_EQ(world().FaultCount(), 0u) << Faults();
}

TEST_F(DamageHookTest, OneTimeIgnoresAllDamage) {
  Play(3);
  NpcDamage& npc = MakeEnemy("Boss");
  npc.one_time = true;
  Frame();
  npc.ApplyDamage(1000);
  EXPECT_FLOAT_EQ(npc.hitPoints, 100.0f);
  EXPECT_FALSE(npc.dead);
  // With 100 hit points an updated bar would read 100 / 200 = 0.5. Reading 1.0 shows that the fill
  // is written on damage and that this hit stopped before that step.
  EXPECT_FLOAT_EQ(Bar(npc), 1.0f) << "not even the bar moves";
  EXPECT_EQ(PrisonKills(), 0);
}

// A police fighter shot dead plays the fighter's death, not the package's.
TEST_F(DamageHookTest, PoliceKilledByFirearmDiesTheFightersWay) {
  Play(4);
  GameObject& police = Content("Watch Post B/Watcher B");
  auto& npc = *police.GetComponent<NpcDamage>();
  // Asserted because the expectations below describe the police branch and mean nothing for
  // another kind of enemy.
  ASSERT_TRUE(npc.MyPolice);
  npc.ApplyDamage(100);
  EXPECT_TRUE(police.GetComponent<FightingPed_AA>()->dead);
  EXPECT_EQ(police.GetComponent<Animator>()->GetInteger("type"), 2) << "the fighter's death";
  EXPECT_TRUE(npc.dead);
  EXPECT_FALSE(npc.DiedByRagdoll());
  EXPECT_EQ(PrisonKills(), 1);
  EXPECT_EQ(SecondKills(), 1);
  // Just past the 4 s delay, with a tenth of a second to spare for frame rounding.
  Frames(4.1);
  EXPECT_FALSE(police.ActiveSelf()) << "hidden 4 s after the fighter's death";
  EXPECT_EQ(world().FaultCount(), 0u) << Faults();
}

TEST_F(DamageHookTest, DocDropsItsCompanion) {
  Play(3);
  NpcDamage& npc = MakeEnemy("Doctor");
  GameObject& companion = world().CreateObject("Companion");
  auto& body = companion.AddComponent<Rigidbody>();
  body.isKinematic = true;
  npc.Doc = true;
  npc.MyDocPlayer = &companion;
  Frame();
  npc.ApplyDamage(100);
  Frames(1.1);
  // The companion is let go between 1.1 s and 1.3 s after the death and is kinematic again by 1.8
  // s, so physics moves it for a short while only.
  EXPECT_TRUE(body.isKinematic);
  Frames(0.2);
  EXPECT_FALSE(body.isKinematic);
  Frames(0.5);
  EXPECT_TRUE(body.isKinematic);
}

TEST_F(DamageHookTest, RangeCountsRagdollDeathsOnly) {
  Play(3);
  auto& range = world().CreateObject("Range").AddComponent<TestRange>();
  NpcDamage& ragdoll = MakeEnemy("Target 1");
  ragdoll.ragdoll = true;
  NpcDamage& animated = MakeEnemy("Target 2");
  Frame();
  // Both enemies die of the same damage and both raise the prison counter to 2; the ragdoll flag
  // alone decides that the range counts one of them.
  ragdoll.ApplyDamage(100);
  animated.ApplyDamage(100);
  EXPECT_EQ(range.enemycount, 1);
  EXPECT_EQ(PrisonKills(), 2);
  Player().ApplyDamage(1000);
  EXPECT_EQ(range.fails, 1);
}

// Dying wins prison level index 16 in modes 0, 3, 4 and 5 and fails it otherwise;
// the fade is hidden a second after it ends.
TEST_F(DamageHookTest, DeathEndsTheLevelByMode) {
  for (const auto& [level, mode, wins] :
       {std::tuple{16, 0, true}, std::tuple{16, 3, true}, std::tuple{16, 4, true}, std::tuple{16, 5, true},
        std::tuple{16, 1, false}, std::tuple{16, 2, false}, std::tuple{15, 0, false}}) {
    SCOPED_TRACE("level " + std::to_string(level) + " mode " + std::to_string(mode));
    Play(level, mode);
    Player().ApplyDamage(1000);
    // The panel is due between 1.1 s and 1.3 s after the death, so neither may show yet.
    Frames(1.1);
    EXPECT_FALSE(Object("/Success Panel").ActiveSelf());
    EXPECT_FALSE(Object("/Fail Panel").ActiveSelf());
    Frames(0.2);
    EXPECT_EQ(Object("/Success Panel").ActiveSelf(), wins);
    // Expecting the opposite of the success panel means exactly one of the two is up in each case.
    EXPECT_EQ(Object("/Fail Panel").ActiveSelf(), !wins);
    EXPECT_TRUE(Object("/HUD/Fade").ActiveSelf());
    world().SetTimeScale(1.0f);  // as the panel's buttons would
    // The fade, still up at 1.3 s, has to be gone by 2.4 s.
    Frames(1.1);
    EXPECT_FALSE(Object("/HUD/Fade").ActiveSelf());
  }
}

TEST_F(DamageHookTest, GirlLevelHasItsOwnVoices) {
  for (const auto& [mode, pain, death] : {std::tuple{3, "girlpain", "girldie"}, std::tuple{0, "pain", "death"}}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Play(16, mode);
    Player().ApplyDamage(40);  // heavy
    Player().ApplyDamage(5);   // light
    const auto clips = Clips();
    // Heavy and light hits share one pain clip here, so two hits give a count of two.
    EXPECT_EQ(std::count(clips.begin(), clips.end(), pain), 2);
    Player().ApplyDamage(1000);
    EXPECT_TRUE(Heard(death));
    // The round in mode 3 played girldie, so the round in mode 0 holds only if Play starts with an
    // empty clip record.
    EXPECT_FALSE(Heard(mode == 3 ? "death" : "girldie"));
  }
}

}  // namespace
}  // namespace cb
