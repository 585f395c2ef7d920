/*
 * Drives a vehicle along waypoints in a small simulated world and checks its steering, arrival,
 * route endings, wheel spin and waypoint height adjustment. Each test builds a Route, changes the
 * component's fields before the first step, then advances the world and reads the fields and
 * transforms back. That order matters because the first step performs the set-up that fills the
 * waypoint list. Frame and physics step have the same length, so one call to Steps(1) is one
 * decision of the vehicle. Faults are counted or captured through the world's trace, so a run that
 * goes on after an error can still be told from a good one.
 */
#include "vehicles/MySimpleWpSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/physics/BoxCollider.h"
#include "platform/runtime/World.h"

namespace cb {
namespace {

// A physics step of exactly 1/32 s: positions along a straight route stay exact.
constexpr double kStep = 1.0 / 32.0;

// A vehicle at the origin facing +z, with a route of waypoints under a parent.
struct Route {
  World world;
  GameObject* parent = nullptr;
  GameObject* car = nullptr;
  MySimpleWpSystem* wp = nullptr;

  // Waypoints are created under the parent in the order of the points, and that child order is the
  // driving order. The component is configured but not yet run, so a test can still change its
  // fields before the first step.
  explicit Route(const std::vector<glm::vec3>& points) {
    // Must equal the step passed to World::Step below. With another fixed step, a frame could hold
    // no physics step or several, and the step counts in the tests would no longer match.
    world.SetFixedStep(kStep);
    parent = &world.CreateObject("Route");
    for (std::size_t i = 0; i < points.size(); ++i)
      world.CreateObject("Waypoint " + std::to_string(i), parent).SetPosition(points[i]);
    car = &world.CreateObject("Car");
    wp = &car->AddComponent<MySimpleWpSystem>();
    wp->waypointsParentObj = parent;
    wp->tyre1 = &world.CreateObject("Tyre 1", car);
    wp->tyre2 = &world.CreateObject("Tyre 2", car);
    wp->tyre3 = &world.CreateObject("Tyre 3", car);
    wp->tyre4 = &world.CreateObject("Tyre 4", car);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(kStep);
  }
  // Indexes the parent's children, not the component's own list, so it also works before set-up
  // and stays independent of what the component collected.
  GameObject& Waypoint(std::size_t i) { return *parent->Child(i); }
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(MySimpleWpSystemTest, SetUpTakesTheChildrenInOrderAndLoopsByDefault) {
  Route r({{0, 0, 10}, {5, 0, 10}, {5, 0, 0}});
  EXPECT_EQ(r.wp->instruction01, "better if you set accuracy as 2");
  EXPECT_FLOAT_EQ(r.wp->tyreRotationSpeed, 10.0f);
  EXPECT_FLOAT_EQ(r.wp->speed, 2.0f);
  EXPECT_FLOAT_EQ(r.wp->turnSpeed, 1.0f);
  EXPECT_FLOAT_EQ(r.wp->accuracy, 2.0f);
  EXPECT_FLOAT_EQ(r.wp->setHightOfWayPointsFromGround, 0.3f);
  r.Steps(1);
  EXPECT_EQ(r.wp->totalChildOFWaypoints, 3);
  EXPECT_EQ(r.wp->count, 3);
  ASSERT_EQ(r.wp->waypoints.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r.wp->waypoints[i].Get(), &r.Waypoint(i));
  EXPECT_TRUE(r.wp->isMoving);
  // Nothing here sets an ending flag, so a true value shows that looping is filled in as the
  // default.
  EXPECT_TRUE(r.wp->loopedWaypoints);
  EXPECT_FLOAT_EQ(r.wp->turnSpeed, 1.0f) << "no automatic turn speed unless asked";
}

TEST(MySimpleWpSystemTest, AutomaticTurnSpeedIsAFifthOfTheSpeed) {
  Route r({{0, 0, 10}});
  r.wp->autoSetTurnSpeed = true;
  r.Steps(1);
  // The default speed of 2 divided by 5 gives 0.4, replacing the default turn speed of 1.
  EXPECT_FLOAT_EQ(r.wp->turnSpeed, 0.4f);
}

TEST(MySimpleWpSystemTest, DrivesAlongItsForwardAxisAndTurnsByTheStepsShareOfTheRemainingTurn) {
  Route r({{10, 0, 0}});  // straight to the right of a car facing +z
  r.wp->speed = 4.0f;
  r.wp->turnSpeed = 2.0f;
  r.Steps(1);
  // The move uses the heading from before this step's turn: 4 / 32 = 0.125 m straight along z,
  // with no sideways part yet.
  ExpectNear(r.car->Position(), {0, 0, 4.0f * kStep});
  // The rotation is a slerp from facing +z toward the waypoint by step x turnSpeed.
  const glm::quat look = glm::quatLookAtLH(glm::normalize(glm::vec3(10, 0, -4.0f * kStep)), glm::vec3(0, 1, 0));
  // The look direction starts from the already moved position, hence the -0.125 in z. The slerp
  // share is 2 / 32 = 0.0625, so of roughly 90.7 degrees the car turns about 5.7 in this step.
  const glm::quat expected = glm::slerp(glm::quat(1, 0, 0, 0), look, static_cast<float>(kStep * 2.0));
  EXPECT_NEAR(std::abs(glm::dot(r.car->Rotation(), expected)), 1.0f, 1e-5f);
  EXPECT_NEAR(r.wp->distanceBetweenObjects, glm::distance(glm::vec3(10, 0, 0), r.car->Position()), 1e-4f);
}

TEST(MySimpleWpSystemTest, ArrivalNeedsToBeStrictlyWithinTheAccuracy) {
  // The car moves 0.25 m before the distance is compared. From 2.25 it is left exactly 2.0 m away,
  // which is not within an accuracy of 2; from 2.2499 it is left just under 2 m away and advances.
  for (const float ahead : {2.25f, 2.2499f}) {
    Route r({{0, 0, ahead}, {0, 0, 50}});
    r.wp->speed = 8.0f;  // 0.25 m a step
    r.Steps(1);
    EXPECT_EQ(r.wp->currentWayPoint, ahead == 2.25f ? 0 : 1) << "waypoint " << ahead << " m ahead";
  }
}

TEST(MySimpleWpSystemTest, WaypointsCloserThanTheAccuracyArePassedInConsecutiveSteps) {
  Route r({{0, 0, 20}, {0, 0, 20.5f}, {0, 0, 21}, {0, 0, 60}});
  r.wp->speed = 16.0f;  // 0.5 m a step
  int steps = 0;
  // The first waypoint counts as reached at z = 18.5, since 18.0 leaves exactly 2 m. The next two
  // steps, at 19.0 and 19.5, are again 1.5 m from waypoints 1 and 2, so the index rises by one
  // each time. The limit of 100 keeps a failure from looping forever.
  while (r.wp->currentWayPoint == 0 && steps < 100) {
    r.Steps(1);
    ++steps;
  }
  ASSERT_EQ(r.wp->currentWayPoint, 1);
  r.Steps(1);
  EXPECT_EQ(r.wp->currentWayPoint, 2);
  r.Steps(1);
  EXPECT_EQ(r.wp->currentWayPoint, 3);
  EXPECT_LT(r.car->Position().z, 20.0f) << "passed without reaching them";
}

// The end of the route by the flags set in the scene: the first set of stop,
// looped, reset decides; the waypoint index starts again at 0 in every case.
struct EndCase {
  const char* name;
  // The flags as set before the run. The two lines below hold what is expected right after the
  // step that ends the route.
  bool stop, looped, reset;
  bool moving, tires, active;
  // Tells whether each flag survives the ending. A stop leaves a reset request standing, while
  // looping clears it.
  bool resetAfter, stopAfter;
};

TEST(MySimpleWpSystemTest, EndOfRouteTable) {
  const EndCase cases[] = {
      {"no flag: looping", false, false, false, true, true, true, false, false},
      {"stop", true, false, false, false, false, true, false, true},
      {"looped", false, true, false, true, true, true, false, false},
      {"reset", false, false, true, true, true, false, false, false},
      {"looped and reset: loops, both flags cleared", false, true, true, true, true, true, false, false},
      {"looped, reset and stop: stops", true, true, true, false, false, true, true, true},
      {"stop and reset: stops", true, false, true, false, false, true, true, true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Route r({{0, 0, 4}, {0, 0, 8}});
    r.wp->speed = 8.0f;
    r.wp->accuracy = 0.5f;
    r.wp->hasTires = true;
    r.wp->stopAtDestinPoint = c.stop;
    r.wp->loopedWaypoints = c.looped;
    r.wp->resetToInitialPosition = c.reset;
    bool wasOnLast = false;
    // The index is 0 at the start as well as after the end, so 0 alone proves nothing. Remembering
    // that the index was 1 before the step stops the loop on the very step that goes from the last
    // waypoint back to 0, before a hidden car can reappear.
    for (int i = 0; i < 200 && !(wasOnLast && r.wp->currentWayPoint == 0); ++i) {
      wasOnLast = r.wp->currentWayPoint == 1;
      r.Steps(1);
    }
    ASSERT_TRUE(wasOnLast);
    EXPECT_EQ(r.wp->currentWayPoint, 0);
    EXPECT_EQ(r.wp->isMoving, c.moving);
    EXPECT_EQ(r.wp->hasTires, c.tires);
    // Only the plain reset ending hides the car. When looping or stopping wins, it stays visible.
    EXPECT_EQ(r.car->ActiveSelf(), c.active);
    EXPECT_EQ(r.wp->resetToInitialPosition, c.resetAfter);
    EXPECT_EQ(r.wp->stopAtDestinPoint, c.stopAfter);
    EXPECT_EQ(r.world.FaultCount(), 0u);
  }
}

TEST(MySimpleWpSystemTest, TheResetEndingVanishesForASecondAndStartsAgainFromTheFirstWaypoint) {
  Route r({{0, 0, 4}, {0, 0, 8}});
  // The turned waypoint makes the restored rotation visible. With an unturned one, a car that
  // merely kept facing +z would pass too.
  r.Waypoint(0).SetRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
  r.wp->speed = 8.0f;
  r.wp->accuracy = 0.5f;
  r.wp->resetToInitialPosition = true;
  r.wp->turnSpeed = 32.0f;  // a whole turn each step: it heads straight for each waypoint
  int steps = 0;
  while (r.car->ActiveSelf() && steps < 200) {
    r.Steps(1);
    ++steps;
  }
  ASSERT_FALSE(r.car->ActiveSelf());
  // The clock is read right after the step that hid the car, so the wait measured below can be off
  // by one step at most.
  const double hidden = r.world.Time().time;
  while (!r.car->ActiveSelf() && r.world.Time().time < hidden + 2.0) r.Steps(1);
  EXPECT_NEAR(r.world.Time().time - hidden, 1.0, kStep + 1e-9);
  EXPECT_TRUE(r.wp->resetToInitialPosition) << "the next end of route resets again";
  ExpectNear(r.car->Position(), r.Waypoint(0).Position());
  EXPECT_NEAR(std::abs(glm::dot(r.car->Rotation(), r.Waypoint(0).Rotation())), 1.0f, 1e-5f);
  // The car restarts on top of waypoint 0 and moves 8 / 32 = 0.25 m, still inside the accuracy of
  // 0.5, so the index goes to 1 on the first step.
  r.Steps(1);
  EXPECT_EQ(r.wp->currentWayPoint, 1) << "within the arrival radius of waypoint 0 at once";
  // And it vanishes again at the next end.
  for (int i = 0; i < 200 && r.car->ActiveSelf(); ++i) r.Steps(1);
  EXPECT_FALSE(r.car->ActiveSelf());
}

TEST(MySimpleWpSystemTest, ARouteOfOneWaypointOrOfNoneDoesNotFail) {
  Route one({{0, 0, 4}});
  one.wp->speed = 8.0f;
  one.wp->accuracy = 0.5f;
  // At 0.25 m a step, 100 steps are far more than the 4 m to the only waypoint. Its index is both
  // the first and the last, so each ending leads back to 0.
  one.Steps(100);
  EXPECT_EQ(one.wp->count, 1);
  EXPECT_EQ(one.wp->currentWayPoint, 0);
  EXPECT_EQ(one.world.FaultCount(), 0u);

  // An empty route must neither index into the empty list nor move the car.
  Route none({});
  none.Steps(50);
  EXPECT_EQ(none.wp->count, 0);
  ExpectNear(none.car->Position(), {0, 0, 0});
  EXPECT_EQ(none.world.FaultCount(), 0u);
}

TEST(MySimpleWpSystemTest, WheelsSpinAboutTheChosenLocalAxisWhileTheyHaveTires) {
  const glm::vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    Route r({{0, 0, 40}});
    r.wp->tiresRotation = axis;
    r.wp->hasTires = true;
    r.Steps(3);
    // The spin is a fixed angle per step, not scaled by the step's length: three steps at the
    // default 10 give 30 degrees. The values 0, 1 and 2 select local x, y and z.
    const glm::quat expected = glm::angleAxis(glm::radians(30.0f), axes[axis]);
    for (const ObjectRef* tyre : {&r.wp->tyre1, &r.wp->tyre2, &r.wp->tyre3, &r.wp->tyre4})
      EXPECT_NEAR(std::abs(glm::dot((*tyre)->LocalRotation(), expected)), 1.0f, 1e-5f) << "axis " << axis;
  }
  Route still({{0, 0, 40}});
  still.Steps(3);
  // A rotation of zero has w equal to 1 or -1, so this holds only if the wheel has not turned at
  // all.
  EXPECT_NEAR(std::abs(still.wp->tyre1->LocalRotation().w), 1.0f, 1e-6f) << "no spin without tires";
}

// The turn per step is kept between steps: a change of speed or axis must show.
TEST(MySimpleWpSystemTest, WheelsFollowAChangeOfSpinSpeedOrAxis) {
  Route r({{0, 0, 40}});
  r.wp->hasTires = true;
  r.Steps(2);  // 20 degrees about x
  r.wp->tyreRotationSpeed = 20.0f;
  r.Steps(1);  // 40
  r.wp->tiresRotation = MySimpleWpSystem::rotationAtY;
  r.Steps(1);  // then 20 about y
  // Each step's turn is multiplied on the right, in the wheel's own axes, so the earlier turn
  // about x stands on the left. Swapping the factors gives a different rotation.
  const glm::quat expected =
      glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0)) * glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0));
  EXPECT_NEAR(std::abs(glm::dot(r.wp->tyre1->LocalRotation(), expected)), 1.0f, 1e-5f);
}

TEST(MySimpleWpSystemTest, TheLiftRaisesEveryChildButNoWaypointTheScenePutInTheList) {
  Route r({{0, 0, 10}, {0, 2, 20}});
  GameObject& preset = r.world.CreateObject("Preset");
  preset.SetPosition({0, 1, 5});
  // Put in the list before set-up, so it counts along with the two children and makes 3. It does
  // not hang under the parent, which is what exempts it from the lift.
  r.wp->waypoints.emplace_back(&preset);
  r.wp->_setHightOfAllWayPointsFromGround = true;
  r.wp->isMoving = false;
  r.Steps(1);
  EXPECT_EQ(r.wp->count, 3);
  EXPECT_NEAR(preset.Position().y, 1.0f, 1e-6f);
  EXPECT_NEAR(r.Waypoint(0).Position().y, 0.3f, 1e-6f);
  // The lift of 0.3 is added to the present height, 2 to 2.3, and does not replace it.
  EXPECT_NEAR(r.Waypoint(1).Position().y, 2.3f, 1e-6f);
}

TEST(MySimpleWpSystemTest, WaypointsSinkToTheGroundAndTheSettlingEndsThreeSecondsAfterTheFirstSank) {
  // Three heights cover three cases: one that must sink and settle, one already within the 0.3 m
  // probe, and one too high to land in time, which serves as a count of the sinking steps.
  Route r({{0, 1, 10}, {0, 0.2f, 20}, {0, 100, 30}});
  GameObject& ground = r.world.CreateObject("Ground");
  ground.SetPosition({0, -0.5f, 0});
  // The box is 1 m thick and centred at -0.5, so its top lies at height 0.
  ground.AddComponent<BoxCollider>().size = {200, 1, 200};
  r.wp->setWpAcordingToRoad = true;
  r.wp->isMoving = false;
  r.Steps(20);
  const float settled = r.Waypoint(0).Position().y;
  EXPECT_LE(settled, 0.3f + 1e-4f) << "the probe of 0.3 m reaches the ground";
  EXPECT_GT(settled, 0.1f);
  EXPECT_NEAR(r.Waypoint(1).Position().y, 0.2f, 1e-6f) << "already on the ground";
  // With the 20 steps before, this is almost 7 s, well past the cut-off. Three seconds are 96
  // steps, and counting both ends gives 97 moves of 0.1 m: 100 sinks to about 90.3.
  r.Steps(200);
  EXPECT_FALSE(r.wp->setWpAcordingToRoad);
  // Sunk at every step from the first one to the one 3 s later (the delayed call
  // runs after that frame's physics).
  EXPECT_NEAR(r.Waypoint(2).Position().y, 100.0f - 0.1f * 97, 0.01f) << "sank for 3 s only";
}

TEST(MySimpleWpSystemTest, BadSceneDataIsReportedNamingTheFieldAndTheRunGoesOn) {
  Route r({{0, 0, 40}});
  r.wp->waypointsParentObj = ObjectRef();
  std::vector<std::string> faults;
  r.world.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Fault) faults.push_back(e.text);
  });
  r.Steps(2);
  ASSERT_FALSE(faults.empty());
  EXPECT_NE(faults[0].find("waypointsParentObj"), std::string::npos) << faults[0];

  Route bad({{0, 0, 40}});
  bad.wp->tiresRotation = 3;
  bad.wp->hasTires = true;
  bad.world.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Fault) faults.push_back(e.text);
  });
  bad.Steps(2);
  // Both worlds append to the same list, so the first run's faults are still in front and the
  // second run's message is looked for at the back. The value 3 lies just past the valid axes 0 to
  // 2.
  EXPECT_NE(faults.back().find("tiresRotation"), std::string::npos) << faults.back();
  EXPECT_GT(bad.car->Position().z, 0.0f) << "it still drives";
}

}  // namespace
}  // namespace cb
