// The fist fight played in a small scene of its own: fighters chase and punch the
// first-person player through the physics, the player beats the brawler through
// its hit boxes, and a thug dies the fighter's way, falls and is hidden.
#include <gtest/gtest.h>

#include <memory>

#include <glm/geometric.hpp>

#include "CombatTestKit.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "platform/scene/SceneLibrary.h"

namespace cb {
namespace {

using namespace combat_test;

// The library is a function-local static, so the fixture directory is handed to a SceneLibrary
// once and the tests in this binary share the same read-only instance.
std::shared_ptr<const SceneLibrary> FixtureScenes() {
  static const auto library = std::make_shared<const SceneLibrary>(CELLBREAK_SOURCE_DIR "/tests/combat/fixtures");
  return library;
}

class FistFightTest : public CombatSceneTest {
 protected:
  // LoadFightScene can raise fatal failures of its own, and a plain call would let SetUp go on
  // into lookups on a world that is not there. The closing frame means a test body starts with a
  // scene that has already been stepped once.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadFightScene(FixtureScenes(), "FistFight"));
    World& w = *world_;
    player_ = w.FindPath("/Player");
    brawler_ = w.FindPath("/Brawler");
    thug_ = w.FindPath("/Thug");
    ASSERT_TRUE(player_ && brawler_ && thug_);
    w.Step(kFrame);
  }

  // These accessors dereference the component lookup directly, so the fixture scene has to give
  // the player an FPSPlayer and both fighters a HealthManager_AA.
  FPSPlayer& Player() { return *player_->GetComponent<FPSPlayer>(); }
  HealthManager_AA& BrawlerHealth() { return *brawler_->GetComponent<HealthManager_AA>(); }
  HealthManager_AA& ThugHealth() { return *thug_->GetComponent<HealthManager_AA>(); }

  // Runs frames until `done` holds, at most `seconds`; whether it came true.
  template <class F>
  bool RunUntil(F done, double seconds) {
    // The condition is tested before each step, so one that already holds costs no frame. The
    // check after the loop catches a condition that came true in the very last step.
    for (double t = 0.0; t < seconds; t += kFrame) {
      if (done()) return true;
      world().Step(kFrame);
    }
    return done();
  }

  // The player's fist lands on a body part for a couple of physics steps.
  void PunchAt(const std::string& part) {
    GameObject& fist = *world().FindPath("/Player Fist");
    // The fist is placed straight into the part, held for two frames, then parked 50 units down.
    // The last frame runs with the fist away, so the next punch starts from outside the body and
    // is a fresh touch.
    fist.SetPosition(world().FindPath(part)->Position());
    Frames(world(), 2);
    fist.SetPosition({0, -50, 0});
    Frames(world(), 1);
  }

  // The bottle flies at the thug's body and is caught after it lands.
  void ThrowBottleAtThug() {
    GameObject& bottle = *world().FindPath("/Bottle");
    const glm::vec3 body = thug_->Position();
    // Starting 2 units away at 10 units per second, the bottle reaches the body's position after
    // about 0.2 s, inside the 0.3 s run. Its velocity is cleared when it is parked so that it does
    // not carry the throw's speed along.
    bottle.SetPosition(body + glm::vec3(0, 0, -2));
    auto& rb = *bottle.GetComponent<Rigidbody>();
    rb.velocity = glm::vec3(0, 0, 10);
    RunFor(world(), 0.3);
    bottle.SetPosition({0, -60, 0});
    rb.velocity = glm::vec3(0.0f);
  }

  // These point to objects held by the world and are looked up anew for each test.
  GameObject* player_ = nullptr;
  GameObject* brawler_ = nullptr;
  GameObject* thug_ = nullptr;
};

TEST_F(FistFightTest, TheSceneLoadsWithoutFaults) {
  Frames(world(), 10);
  EXPECT_EQ(world().FaultCount(), 0u);
  EXPECT_EQ(BrawlerHealth().hp, 100);
  EXPECT_FLOAT_EQ(world().FindPath("/Brawler/Bar Holder/Fill")->GetComponent<Image>()->FillAmount(), 1.0f);
}

TEST_F(FistFightTest, TheBrawlerChasesAndPunchesThePlayerWhileTheThugPatrols) {
  auto& ped = *brawler_->GetComponent<FightingPed_AA>();
  ASSERT_TRUE(RunUntil([&] { return ped.canPunch; }, 6.0)) << "the brawler reaches the player";
  EXPECT_LE(glm::distance(brawler_->Position(), player_->Position()), 2.0f);
  // A heading of 0 looks along +z, so 180 means the brawler has turned to look along -z.
  EXPECT_NEAR(Heading(*brawler_), 180.0f, 5.0f) << "facing the player";
  EXPECT_TRUE(thug_->GetComponent<NavMeshMovementPoints>()->canMove) << "the thug is far: it patrols";

  ASSERT_TRUE(RunUntil([&] { return Player().health < 100.0f; }, 3.0)) << "a punch lands";
  EXPECT_FLOAT_EQ(Player().health, 75.0f) << "the punching hand gives the player's 25";
  EXPECT_GE(brawler_->GetComponent<Animator>()->GetInteger("hitnumber"), 1);
  // By now the punch is over, and the fist's collider must be off again, or an idle hand could go
  // on hurting the player.
  RunFor(world(), 1.6);
  EXPECT_FALSE(world().FindPath("/Brawler/Fist R")->GetComponent<SphereCollider>()->Enabled());
  // One punch has left 75, so at 25 each it takes three more to reach 0: 75, 50, 25, 0.
  ASSERT_TRUE(RunUntil([&] { return Player().dead; }, 8.0)) << "punch after punch";
  EXPECT_LE(Player().health, 0.0f);
  EXPECT_EQ(world().FaultCount(), 0u);
}

TEST_F(FistFightTest, TheThugStopsPatrollingAndChasesWhenThePlayerComesNear) {
  auto& walker = *thug_->GetComponent<NavMeshMovementPoints>();
  const glm::vec3 start = thug_->Position();
  // The patrol is proved by movement as well as by the flag: canMove could stay true while the
  // agent stands still.
  RunFor(world(), 2.0);
  EXPECT_TRUE(walker.canMove);
  EXPECT_GT(glm::distance(thug_->Position(), start), 3.0f) << "walking its route";
  // The player walks over to the thug (and away from the brawler).
  player_->SetPosition(thug_->Position() + glm::vec3(-10, 0, 0));
  // The new position puts the player 10 units from the thug, and a single frame must be enough to
  // end the patrol.
  Frames(world(), 1);
  EXPECT_FALSE(walker.canMove);
  ASSERT_TRUE(RunUntil([&] { return thug_->GetComponent<FightingPed_AA>()->canPunch; }, 5.0));
  EXPECT_LE(glm::distance(thug_->Position(), player_->Position()), 2.0f);
}

TEST_F(FistFightTest, ThePlayerBeatsTheBrawlerThroughItsHitBoxes) {
  Image& bar = *world().FindPath("/Brawler/Bar Holder/Fill")->GetComponent<Image>();
  GameObject& holder = *world().FindPath("/Brawler/Bar Holder");
  // The blows take 25 each: 100 to 75 on the torso, nothing on the locked torso, then 50 on the
  // head.
  PunchAt("/Brawler/Torso");
  EXPECT_EQ(BrawlerHealth().hp, 75);
  EXPECT_FLOAT_EQ(bar.FillAmount(), 0.75f);
  EXPECT_TRUE(holder.ActiveSelf());
  EXPECT_EQ(brawler_->GetComponent<Animator>()->CurrentState(), "Bodyhit");
  PunchAt("/Brawler/Torso");
  EXPECT_EQ(BrawlerHealth().hp, 75) << "the torso is locked for 1.5 s";
  PunchAt("/Brawler/Head");
  EXPECT_EQ(BrawlerHealth().hp, 50) << "the head is a hit box of its own";
  // This wait outlasts both the 2 s bar delay and the 1.5 s locks, so the next torso and head
  // punches both count and take health from 50 to 0.
  RunFor(world(), 2.1);
  EXPECT_FALSE(holder.ActiveSelf()) << "the bar hides 2 s after the hits";
  PunchAt("/Brawler/Torso");
  PunchAt("/Brawler/Head");
  EXPECT_EQ(BrawlerHealth().hp, 0);
  EXPECT_FLOAT_EQ(bar.FillAmount(), 0.0f);
  // Beaten to nothing, an "Enemy" no longer reacts: its death is left to the
  // first-person package's own damage.
  RunFor(world(), 1.6);
  // The 1.6 s wait has reopened the torso, so this punch counts and takes health from 0 to -25:
  // health is not clamped at zero.
  PunchAt("/Brawler/Torso");
  EXPECT_EQ(BrawlerHealth().hp, -25);
  EXPECT_TRUE(brawler_->ActiveSelf());
  EXPECT_EQ(world().FaultCount(), 0u);
}

TEST_F(FistFightTest, AThugHitHardDiesFallsAndIsHidden) {
  auto& ped = *thug_->GetComponent<FightingPed_AA>();
  auto& agent = *thug_->GetComponent<NavMeshAgent>();
  ThrowBottleAtThug();
  EXPECT_EQ(ThugHealth().hp, 50);
  int sparks = 0;
  // The sparks are counted right after the throw because a hit effect is removed after half a
  // second. It is only about 0.1 s old here.
  for (GameObject* o : world().AllObjects()) sparks += o->name == "PunchSpark";
  EXPECT_EQ(sparks, 1) << "the hit effect where the bottle landed";
  // Landings end up about 1.1 s apart: 0.1 s left of the last throw, this 0.8 s and 0.2 s of new
  // flight. That is longer than the one second in which a further solid hit is ignored.
  RunFor(world(), 0.8);
  ThrowBottleAtThug();
  EXPECT_EQ(ThugHealth().hp, 0);
  EXPECT_FALSE(ped.dead) << "the hit that empties it only lowers it";
  RunFor(world(), 0.8);
  // Health was already 0 before this throw. The hit tests for death before it subtracts, so the
  // third bottle kills where the second only emptied the bar.
  ThrowBottleAtThug();
  EXPECT_TRUE(ped.dead);
  EXPECT_EQ(thug_->GetComponent<Animator>()->CurrentState(), "Dead");
  EXPECT_EQ(thug_->GetComponent<Animator>()->GetInteger("type"), 2);
  EXPECT_FALSE(agent.Enabled());
  const glm::vec3 at = thug_->Position();
  // The thug died about 0.1 s before the throw ended, so these checks fall at roughly 3.1 s and
  // 4.1 s after death, on either side of the 4 s hide.
  RunFor(world(), 3.0);
  EXPECT_TRUE(thug_->ActiveSelf());
  EXPECT_NEAR(glm::distance(thug_->Position(), at), 0.0f, 1e-4f) << "it stays where it fell";
  RunFor(world(), 1.0);
  EXPECT_FALSE(thug_->ActiveSelf()) << "hidden 4 s after its death";
  EXPECT_EQ(world().FaultCount(), 0u);
}

}  // namespace
}  // namespace cb
