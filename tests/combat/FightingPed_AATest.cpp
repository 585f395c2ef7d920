/*
 * Drives FightingPed_AA through whole world steps and checks its choice of target, its reach, the
 * hand-over to a patrol walker, the punch cycle, turning and death. Targets come from the static
 * FighterTargets slots, which the kit's install helpers fill and the missing-target tests clear.
 * Mode 2 gives the fighter no target yet counts as within reach, so several tests use it to run
 * the punch cycle or the heading alone. Time is counted in frames of 0.02 s, and the limits leave
 * a little room for float rounding.
 */
#include "combat/FightingPed_AA.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "CombatTestKit.h"

namespace cb {
namespace {

using namespace combat_test;

// --- targets by mode -----------------------------------------------------------

struct ModeCase {
  int mode;
  float expectedDistance;  // 0: not measured
  bool chases;
  glm::vec3 destination;  // where the agent is sent when it chases
};

class FighterTargetTest : public CombatTestWithParam<ModeCase> {};

TEST_P(FighterTargetTest, MeasuresAndChasesTheTargetOfTheMode) {
  const ModeCase c = GetParam();
  SetMode(world, c.mode);
  // Both shooters and "MyPlayer" exist together at different places, so the mode alone decides.
  // The distances 10, 8 and 6 and the separate axes make a wrong choice visible in the measured
  // distance or in the destination.
  GameObject& prisonShooter = MakeTarget(world, "PrisonShooter", {10, 0, 0});
  GameObject& secondShooter = MakeTarget(world, "SecondShooter", {0, 0, 8});
  MakeTarget(world, "MyPlayer", {-6, 0, 0});
  InstallPrisonManager(world, prisonShooter);
  InstallSecondManager(world, secondShooter);
  Fighter f = MakeFighter(world);
  Frames(world, 1);
  EXPECT_FLOAT_EQ(f.ped->distance, c.expectedDistance);
  EXPECT_EQ(f.agent->hasPath(), c.chases);
  if (c.chases) {
    EXPECT_FLOAT_EQ(f.agent->destination().x, c.destination.x);
    EXPECT_FLOAT_EQ(f.agent->destination().z, c.destination.z);
  }
  EXPECT_TRUE(f.agent->Enabled());
  EXPECT_FLOAT_EQ(f.agent->stoppingDistance, 2.0f);
  EXPECT_EQ(world.FaultCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, FighterTargetTest,
                         ::testing::Values(ModeCase{0, 10.0f, true, {10, 0, 0}},  // the prison shooter
                                           ModeCase{3, 10.0f, true, {10, 0, 0}},
                                           ModeCase{1, 8.0f, true, {-6, 0, 0}},  // measured to the second
                                                                                 // shooter, chases "MyPlayer"
                                           ModeCase{2, 0.0f, false, {}}, ModeCase{4, 0.0f, false, {}},
                                           ModeCase{5, 0.0f, false, {}}, ModeCase{7, 0.0f, false, {}}));

// Reach and facing use different objects here: the shooter 1.5 away allows the punch, while
// "MyPlayer" on the negative x side sets the heading of -90. Facing the shooter would give 0.
TEST_F(FighterTargetTest, InModeOneItFacesMyPlayerNotTheShooter) {
  SetMode(world, 1);
  GameObject& shooter = MakeTarget(world, "SecondShooter", {0, 0, 1.5f});  // within reach
  MakeTarget(world, "MyPlayer", {-1.0f, 0, 0});                            // to the fighter's left
  InstallSecondManager(world, shooter);
  Fighter f = MakeFighter(world);
  RunFor(world, 2.0);
  EXPECT_TRUE(f.ped->canPunch);
  EXPECT_NEAR(Heading(*f.object), -90.0f, 1.0f);
}

// With no target the distance stays 0, which is inside the stopping distance, so the fighter
// counts as within reach. It starts at 30 degrees so that a turn towards a default heading of 0
// would show.
TEST_F(FighterTargetTest, WithoutATargetItPunchesInPlaceWithoutTurning) {
  SetMode(world, 2);
  Fighter f = MakeFighter(world, {.heading = 30.0f, .punchRate = 0.5f});
  RunFor(world, 0.7);
  EXPECT_FLOAT_EQ(f.ped->distance, 0.0f);
  EXPECT_TRUE(f.ped->canPunch);
  EXPECT_TRUE(f.anim->GetBool("canPunch"));
  EXPECT_NEAR(Heading(*f.object), 30.0f, 1e-3f);
  EXPECT_NE(f.ped->temphitnumber, 0) << "it punched";
  EXPECT_FALSE(f.agent->hasPath());
  EXPECT_NEAR(glm::length(f.object->Position()), 0.0f, 1e-5f);
}

TEST_F(FighterTargetTest, AMissingManagerIsASceneFaultNotACrash) {
  SetMode(world, 0);
  // The slot is static and outlives a test's world, so clearing it keeps the result independent of
  // the tests that ran before.
  FighterTargets::prison.Clear();
  Fighter f = MakeFighter(world);
  Frames(world, 3);
  EXPECT_GT(world.FaultCount(), 0u);
  EXPECT_FALSE(f.agent->hasPath());
}

// What a fighter with a campaign target reports when the target is missing: the
// slot when no manager of that campaign runs, the manager's field when it has no
// Shooter. Each campaign's fighters read their own slot only.
struct MissingCase {
  const char* name;
  int mode;
  bool prisonManager, secondManager;  // installed with a Shooter
  bool dropShooter;                   // ... then their Shooter cleared
  bool destroyManagers;               // ... then destroyed
  // The name expected between the quotes after the word field in the fault text.
  const char* field;
};
// GoogleTest finds this overload through the namespace of its argument and prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }
class FighterMissingTargetTest : public ::testing::TestWithParam<MissingCase> {};

TEST_P(FighterMissingTargetTest, ReportsWhatIsMissing) {
  const MissingCase c = GetParam();
  World world;
  std::vector<std::string> faults;
  world.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Fault) faults.push_back(e.text);
  });
  SetMode(world, c.mode);
  FighterTargets::prison.Clear();
  FighterTargets::second.Clear();
  GameObject& shooter = MakeTarget(world, "Shooter", {0, 0, 5});
  std::vector<GameObject*> holders;
  if (c.prisonManager) {
    auto& m = InstallPrisonManager(world, shooter);
    // Cleared after the manager was published, so the slot still leads to a running manager and
    // the fault has to name the manager's own field.
    if (c.dropShooter) m.Shooter.Reset();
    holders.push_back(&m.gameObject());
  }
  if (c.secondManager) {
    auto& m = InstallSecondManager(world, shooter);
    if (c.dropShooter) m.Shooter.Reset();
    holders.push_back(&m.gameObject());
  }
  if (c.destroyManagers)
    for (GameObject* h : holders) world.Destroy(*h);
  Frames(world, 1);  // destroys happen at the end of the frame
  Fighter f = MakeFighter(world);
  Frames(world, 1);
  // The fighter has run a single frame, so it must give up at the first missing reference and
  // report it once.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find(std::string("field \"") + c.field + "\""), std::string::npos) << faults[0];
  EXPECT_FALSE(f.agent->hasPath());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FighterMissingTargetTest,
    ::testing::Values(
        MissingCase{"NoPrisonManager", 0, false, true, false, false, "FighterTargets.prison"},
        MissingCase{"PrisonManagerGone", 3, true, false, false, true, "FighterTargets.prison"},
        MissingCase{"PrisonManagerWithoutShooter", 0, true, false, true, false, "LevelManagerMasterFirst.Shooter"},
        MissingCase{"NoSecondManager", 1, true, false, false, false, "FighterTargets.second"},
        MissingCase{"SecondManagerGone", 1, false, true, false, true, "FighterTargets.second"},
        MissingCase{"SecondManagerWithoutShooter", 1, false, true, true, false, "LevelManagerMaster.Shooter"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- reach -------------------------------------------------------------------------

struct ReachCase {
  float distance;
  bool canPunch;
};
class FighterReachTest : public CombatTestWithParam<ReachCase> {};

// Both objects stand at height 1, so z alone sets the distance. The cases bracket the tolerance:
// 2.0000012 still counts as reach and 2.01 does not.
TEST_P(FighterReachTest, PunchesWithinTheStoppingDistanceOfTwo) {
  const ReachCase c = GetParam();
  PrisonShooterAt({0, 1, c.distance});
  Fighter f = MakeFighter(world, {.position = {0, 1, 0}});
  Frames(world, 1);
  EXPECT_EQ(f.ped->canPunch, c.canPunch);
  EXPECT_EQ(f.anim->GetBool("canPunch"), c.canPunch);
}

// The agent parks on its stopping circle: a target measured a hair beyond it (float
// rounding of the parked position) is still within reach.
INSTANTIATE_TEST_SUITE_P(Distances, FighterReachTest,
                         ::testing::Values(ReachCase{1.5f, true}, ReachCase{2.0f, true}, ReachCase{2.0000012f, true},
                                           ReachCase{2.01f, false}, ReachCase{10.0f, false}));

// The slanted way from (3, 30) to (0, 42) is about 12.4 units, below the follow distance, so the
// fighter chases. It parks at coordinates that are not round numbers, which tests the tolerance
// with a position the agent produced itself.
TEST_F(FighterReachTest, AChasingFighterParkedByItsAgentPunches) {
  PrisonShooterAt({0, 1, 42});
  Fighter f = MakeFighter(world, {.position = {3, 1, 30}});
  RunFor(world, 5.0);
  EXPECT_TRUE(f.ped->canPunch);
  EXPECT_NE(f.ped->temphitnumber, 0);
}

TEST_F(FighterReachTest, AnAgentWithoutSpeedCountsAsStanding) {
  PrisonShooterAt({0, 0, 10});
  Fighter f = MakeFighter(world);
  // A speed measured relative to this value would be 0 / 0. The animator must receive a plain 0,
  // and a NaN would fail the comparison.
  f.agent->speed = 0.0f;
  Frames(world, 2);
  EXPECT_FLOAT_EQ(f.anim->GetFloat("speed"), 0.0f);
}

// --- patrol hand-over ------------------------------------------------------------

struct HandOverCase {
  float distance;
  bool canMoveBefore;
  bool canMoveAfter;
  bool chases;
};

// At exactly 25 neither side takes over: canMove keeps its value, and even when it is false no
// chase begins. Both comparisons with the follow distance are therefore strict.
class FighterHandOverTest : public CombatTestWithParam<HandOverCase> {};

TEST_P(FighterHandOverTest, TheWalkerWalksOnlyBeyondTheFollowDistance) {
  const HandOverCase c = GetParam();
  PrisonShooterAt({c.distance, 0, 0});
  Fighter f = MakeFighter(world);
  world.CreateObject("ReferenceMovingPoint", f.object);
  auto& walker = f.object->AddComponent<NavMeshMovementPoints>();
  walker.anim = f.anim;
  walker.canMove = c.canMoveBefore;
  Frames(world, 1);
  EXPECT_EQ(walker.canMove, c.canMoveAfter);
  // A path alone does not tell where it leads, so a chase counts only when the destination is the
  // shooter's x.
  const bool chased = f.agent->hasPath() && f.agent->destination().x == c.distance;
  EXPECT_EQ(chased, c.chases);
  EXPECT_EQ(world.FaultCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Distances, FighterHandOverTest,
                         ::testing::Values(HandOverCase{10.0f, true, false, true},   // below: chase
                                           HandOverCase{30.0f, false, true, false},  // above: patrol
                                           HandOverCase{25.0f, true, true, false},   // at: left as it was
                                           HandOverCase{25.0f, false, false, false}));

TEST_F(FighterHandOverTest, AWalkerAddedLaterIsHandedOverToo) {
  PrisonShooterAt({10.0f, 0, 0});
  Fighter f = MakeFighter(world);
  world.CreateObject("ReferenceMovingPoint", f.object);
  Frames(world, 2);  // frames without a walker
  // The fighter has already run two frames without finding a walker, and it must not settle on
  // that first answer.
  auto& walker = f.object->AddComponent<NavMeshMovementPoints>();
  walker.anim = f.anim;
  walker.canMove = true;
  Frames(world, 1);
  EXPECT_FALSE(walker.canMove) << "the chase takes over from the walker";
}

// --- punch cycle -------------------------------------------------------------------

// Frames until the fists go on, at most `limit`.
int FramesUntilFistsOn(World& world, const Fighter& f, int limit) {
  // Steps before it checks, so 1 is the earliest result and the frame that started the punch has
  // already run on return. Fists that are already on would give 1 at once, so callers start with
  // them off. Running out of frames gives -1.
  for (int i = 1; i <= limit; ++i) {
    world.Step(kFrame);
    if (FistsOn(f)) return i;
  }
  return -1;
}

class FighterPunchTest : public CombatTest {};

TEST_F(FighterPunchTest, PunchesOnceRateExceedsPunchRateAndTheFistsFollowTheCalls) {
  SetMode(world, 2);
  Fighter f = MakeFighter(world, {.punchRate = 2.0f});
  // The rate passes 2 s after 101 frames of 0.02 s; the next frame punches.
  const int first = FramesUntilFistsOn(world, f, 200);
  EXPECT_GE(first, 100);
  EXPECT_LE(first, 103);
  EXPECT_FLOAT_EQ(f.ped->rate, 0.0f) << "the frame that resets the rate adds no time";
  EXPECT_FALSE(f.ped->punch);
  const int hit = f.anim->GetInteger("hitnumber");
  EXPECT_GE(hit, 1);
  EXPECT_LE(hit, 3);
  EXPECT_EQ(f.ped->temphitnumber, hit);

  // The hit number is cleared 0.4 s after the punch starts: 0.36 s lies just before that and 0.42
  // s just after. The fists run on a separate, longer delay.
  RunFor(world, 0.36);
  EXPECT_EQ(f.anim->GetInteger("hitnumber"), hit);
  RunFor(world, 0.06);  // past 0.4 s
  EXPECT_EQ(f.anim->GetInteger("hitnumber"), 0);
  EXPECT_TRUE(FistsOn(f));
  // The total is now 0.42 + 1.04 = 1.46 s, just short of the 1.5 s at which the fists go off. The
  // next 0.06 s brings it to 1.52 s.
  RunFor(world, 1.04);
  EXPECT_TRUE(FistsOn(f));
  RunFor(world, 0.06);  // past 1.5 s
  EXPECT_FALSE(FistsOn(f));
  for (SphereCollider* s : f.fists) EXPECT_FALSE(s->Enabled());

  // The next punch comes a punch rate and a frame after the first.
  const int second = FramesUntilFistsOn(world, f, 200);
  // The waits above add up to 1.52 s, or 76 frames since the first punch, so they are added to the
  // frames counted here. The expected 2.02 s is the punch rate of 2 s plus one frame.
  EXPECT_NEAR((second + 76) * kFrame, 2.02, 0.05);
}

TEST_F(FighterPunchTest, AllThreeHitAnimationsAreDrawn) {
  SetMode(world, 2);
  Fighter f = MakeFighter(world, {.punchRate = 0.1f});
  std::set<int> seen;
  // 600 frames are 12 s, which at a rate of 0.1 s gives about a hundred draws. With an even draw,
  // missing one of the three numbers by chance is next to impossible.
  for (int i = 0; i < 600; ++i) {
    world.Step(kFrame);
    if (f.anim->GetInteger("hitnumber") != 0) seen.insert(f.anim->GetInteger("hitnumber"));
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST_F(FighterPunchTest, APendingPunchWaitsForFirststate) {
  SetMode(world, 2);
  Fighter f = MakeFighter(world, {.punchRate = 0.5f});
  Frames(world, 1);
  // The rate passes 0.5 s while this state still plays, so the punch becomes due but cannot start.
  f.anim->Play("Hit");  // a one-second hit reaction
  RunFor(world, 0.7);
  EXPECT_TRUE(f.ped->punch) << "pending while the reaction plays";
  EXPECT_FALSE(FistsOn(f));
  EXPECT_EQ(f.anim->GetInteger("hitnumber"), 0);
  EXPECT_GT(f.ped->rate, 0.0f) << "the rate goes on growing";
  const int started = FramesUntilFistsOn(world, f, 40);
  EXPECT_GT(started, 0);
  // The 0.7 s above were 35 frames. A start about 16 frames later makes 51 frames, or 1.02 s: the
  // one-second reaction and a frame.
  EXPECT_NEAR((started + 35) * kFrame, 1.02, 0.06) << "the punch starts when the reaction is over";
  EXPECT_FALSE(f.ped->punch);
}

TEST_F(FighterPunchTest, LeavingReachDropsAPendingPunch) {
  GameObject& shooter = PrisonShooterAt({0, 0, 1});
  Fighter f = MakeFighter(world, {.punchRate = 0.2f});
  Frames(world, 1);
  // The reaction keeps the fighter out of "Firststate". After 0.4 s the rate is well past 0.2, yet
  // the punch is still pending when the shooter moves away.
  f.anim->Play("Hit");
  RunFor(world, 0.4);
  ASSERT_TRUE(f.ped->punch);
  const float rate = f.ped->rate;
  shooter.SetPosition({0, 0, 10});  // out of reach, still within the follow distance
  Frames(world, 1);
  EXPECT_FALSE(f.ped->canPunch);
  EXPECT_FALSE(f.ped->punch);
  EXPECT_FLOAT_EQ(f.ped->rate, rate) << "the rate keeps its value";
}

TEST_F(FighterPunchTest, AnEarlierPunchSwitchesALaterPunchsFistsOffEarly) {
  SetMode(world, 2);
  Fighter f = MakeFighter(world, {.punchRate = 1.0f});
  const int first = FramesUntilFistsOn(world, f, 100);
  ASSERT_GT(first, 0);
  // Wait for the first punch's 0.4 s reset, then for the second punch.
  int frame = 0, second = -1;
  // The second punch is recognised by the hit number going from 0 to another value. The fists
  // cannot show it, because those of the first punch are still on at that time.
  int lastHit = f.anim->GetInteger("hitnumber");
  for (frame = 1; frame <= 100; ++frame) {
    world.Step(kFrame);
    const int hit = f.anim->GetInteger("hitnumber");
    if (lastHit == 0 && hit != 0) {
      second = frame;
      break;
    }
    lastHit = hit;
  }
  ASSERT_GT(second, 0);
  EXPECT_NEAR(second * kFrame, 1.02, 0.03);
  EXPECT_TRUE(FistsOn(f));
  // The first punch's 1.5 s call falls about 0.48 s into the second punch.
  RunFor(world, 0.42);
  EXPECT_TRUE(FistsOn(f));
  // About 1.02 + 0.52 = 1.54 s after the first punch, so its call has run. The second punch's own
  // call would come only about a second later.
  RunFor(world, 0.1);
  EXPECT_FALSE(FistsOn(f)) << "switched off by the first punch's call";
}

TEST_F(FighterPunchTest, AnEmptyFistListPlaysTheAnimationOnly) {
  SetMode(world, 2);
  Fighter f = MakeFighter(world, {.punchRate = 0.1f, .fists = 0});
  RunFor(world, 0.2);
  // FistsOn is false for an empty list, so the drawn hit number has to show that the punch took
  // place.
  EXPECT_NE(f.ped->temphitnumber, 0);
  EXPECT_EQ(world.FaultCount(), 0u);
}

// --- heading -------------------------------------------------------------------------

struct AngleCase {
  float from, to, expected;
};
class SignedAngleTest : public CombatTestWithParam<AngleCase> {};

// The result lies above -180 and up to 180 inclusive. From 170 to -170 the difference is -340, and
// adding 360 gives 20. From -90 to 630 it is 720, which must become 0, so a single correction by
// 360 would not be enough.
TEST_P(SignedAngleTest, IsTheShortestTurnInTheHalfOpenRange) {
  const AngleCase c = GetParam();
  EXPECT_NEAR(FightingPed_AA::SignedAngle(c.from, c.to), c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Turns, SignedAngleTest,
                         ::testing::Values(AngleCase{0, 90, 90}, AngleCase{90, 0, -90}, AngleCase{170, -170, 20},
                                           AngleCase{-170, 170, -20}, AngleCase{0, 180, 180},
                                           AngleCase{180, 0, 180},  // -180 is outside the range
                                           AngleCase{0, -180, 180}, AngleCase{10, 10, 0}, AngleCase{-90, 630, 0},
                                           AngleCase{0, 181, -179}));

class FighterHeadingTest : public CombatTest {};

TEST_F(FighterHeadingTest, YawIsTheChangeOfHeadingSinceThePreviousFrame) {
  SetMode(world, 2);
  Fighter f = MakeFighter(world, {.heading = 170.0f});
  Frames(world, 1);
  EXPECT_NEAR(f.ped->YPrevAngle, 170.0f, 1e-3f);
  // Plain subtraction would give -340 here instead of 20. The frame after it, without a turn, must
  // give 0, which shows that the stored heading moves along with every frame.
  f.object->SetRotation(Yaw(-170.0f));
  Frames(world, 1);
  EXPECT_NEAR(f.ped->m_Yaw, 20.0f, 1e-3f);
  EXPECT_NEAR(f.anim->GetFloat("yaw"), 20.0f, 1e-3f);
  Frames(world, 1);
  EXPECT_NEAR(f.ped->m_Yaw, 0.0f, 1e-3f);
}

TEST_F(FighterHeadingTest, TurningKeepsPitchAndRollAndGoesTheShortWay) {
  PrisonShooterAt({-1.0f, 0, -1.0f});  // heading -135
  Fighter f = MakeFighter(world, {.heading = 170.0f});
  const glm::quat tilt = glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0));
  // The yaw is multiplied on the left, so it turns the already tilted body about the world's
  // vertical axis. The check at the end relies on this order to separate the two again.
  f.object->SetRotation(Yaw(170.0f) * tilt);
  Frames(world, 1);
  // One frame moves the heading 0.12 of the way: from 170 by +55 * 0.12 across 180.
  EXPECT_NEAR(Heading(*f.object), 170.0f + 55.0f * 0.12f, 0.05f);
  // If each frame leaves 0.88 of the remaining turn, 150 frames shrink 55 degrees to far below the
  // half degree allowed.
  RunFor(world, 3.0);
  EXPECT_NEAR(Heading(*f.object), -135.0f, 0.5f);
  // Removing the yaw from the left leaves only the tilt. A quaternion and its negative are the
  // same rotation, so the absolute dot product is compared with 1.
  const glm::quat rest = glm::inverse(Yaw(Heading(*f.object))) * f.object->Rotation();
  EXPECT_NEAR(glm::abs(glm::dot(rest, tilt)), 1.0f, 1e-4f) << "pitch and roll unchanged";
}

// --- death ---------------------------------------------------------------------------

class FighterDeathTest : public CombatTest {};

TEST_F(FighterDeathTest, DeathStopsAndDisablesTheAgentForGood) {
  GameObject& shooter = PrisonShooterAt({10, 0, 0});
  Fighter f = MakeFighter(world);
  RunFor(world, 0.5);
  ASSERT_GT(f.object->Position().x, 0.5f) << "it was chasing";
  f.ped->dead = true;
  Frames(world, 1);
  EXPECT_FALSE(f.agent->Enabled());
  EXPECT_TRUE(f.agent->isStopped);
  const glm::vec3 at = f.object->Position();
  // A living fighter would chase this new position or punch at it. The agent staying off, the
  // unchanged position and the idle fists show that neither happens.
  shooter.SetPosition({0, 0, 1});
  RunFor(world, 1.0);
  EXPECT_FALSE(f.agent->Enabled());
  EXPECT_FALSE(f.ped->canPunch);
  EXPECT_NEAR(glm::distance(f.object->Position(), at), 0.0f, 1e-5f);
  EXPECT_FALSE(FistsOn(f));
}

// At 40 units, beyond the follow distance, the walker is in charge when the fighter dies. Death
// must end the hand-over without touching canMove, disable the agent all the same, and cause no
// fault while the flag still asks for walking.
TEST_F(FighterDeathTest, AFighterKilledWhilePatrollingLeavesTheWalkerFlag) {
  PrisonShooterAt({40, 0, 0});
  Fighter f = MakeFighter(world);
  world.CreateObject("ReferenceMovingPoint", f.object);
  GameObject& points = world.CreateObject("Points");
  MakeTarget(world, "P0", {0, 0, 20}).SetParent(&points);
  auto& walker = f.object->AddComponent<NavMeshMovementPoints>();
  walker.anim = f.anim;
  walker.MovingPoints = &points;
  walker.canMove = true;
  RunFor(world, 0.3);
  f.ped->dead = true;
  RunFor(world, 0.5);
  EXPECT_TRUE(walker.canMove);
  EXPECT_FALSE(f.agent->Enabled());
  EXPECT_EQ(world.FaultCount(), 0u);
}

}  // namespace
}  // namespace cb
