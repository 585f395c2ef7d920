/*
 * Checks a sensor that halts a route-driven vehicle when something relevant stands ahead and lets
 * it go when the way is clear. Traffic builds a car with a route component, and a child sensor
 * whose stopper points back at that car. The stopper acts by writing isMoving and hasTires on the
 * route component, so the tests place or move obstacles, step the world and read those two fields.
 * As it writes them in the clear case too, it can override a halt set by the route itself.
 */
#include "vehicles/StopTraffic.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/physics/BoxCollider.h"
#include "platform/runtime/World.h"
#include "vehicles/MySimpleWpSystem.h"

namespace cb {
namespace {

constexpr double kTrafficStep = 1.0 / 32.0;

// A traffic vehicle at the origin facing +z with a route ahead and a stopper on
// its nose; an obstacle can be put straight ahead.
struct Traffic {
  World world;
  GameObject* car = nullptr;
  MySimpleWpSystem* wp = nullptr;
  StopTraffic* stopper = nullptr;

  // The default speed of 0 keeps the car in place, so an obstacle's distance from the sensor stays
  // exact however many steps are run. Tests that need travel pass a speed.
  explicit Traffic(float speed = 0.0f) {
    world.SetFixedStep(kTrafficStep);
    GameObject& route = world.CreateObject("Route");
    world.CreateObject("Waypoint 0", &route).SetPosition({0, 0, 100});
    world.CreateObject("Waypoint 1", &route).SetPosition({0, 0, 200});
    car = &world.CreateObject("Car");
    car->AddComponent<BoxCollider>().size = {2, 1, 4};  // the probe starts inside it and never sees it
    // The route component is a sibling of the collider on the car, while the stopper sits on a
    // child object and reaches it through parentObjWithWpScript.
    wp = &car->AddComponent<MySimpleWpSystem>();
    wp->waypointsParentObj = &route;
    wp->speed = speed;
    for (ObjectRef* tyre : {&wp->tyre1, &wp->tyre2, &wp->tyre3, &wp->tyre4}) *tyre = &world.CreateObject("Tyre", car);
    GameObject& sensor = world.CreateObject("Sensor", car);
    stopper = &sensor.AddComponent<StopTraffic>();
    stopper->parentObjWithWpScript = car;
  }
  // A 1 m box whose near face is `ahead` metres in front of the sensor.
  GameObject& Obstacle(const std::string& tag, float ahead) {
    GameObject& o = world.CreateObject("Obstacle");
    o.tag = tag;
    // A default box reaches 0.5 m from its centre, so the centre goes that much further out than
    // the near face. The position is in world space, so `ahead` is the gap only while the car is
    // at the origin.
    o.SetPosition({0, 0, ahead + 0.5f});
    o.AddComponent<BoxCollider>();
    return o;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(kTrafficStep);
  }
};

TEST(StopTrafficTest, TheProbeHaltsForThePlayerAndGreenWithinItsLengthOnly) {
  struct Case {
    const char* tag;  // null: nothing ahead
    float ahead;
    bool drives;
  };
  // The pairs at 4.9 and 5.1 lie on both sides of the default length of 5. The wall and the
  // untagged box are in reach but must not halt the car, which separates the tag rule from the
  // distance rule.
  const Case cases[] = {
      {"green", 4.9f, false}, {"green", 5.1f, true},    {"Player", 4.9f, false}, {"Player", 5.1f, true},
      {"Wall", 1.0f, true},   {"Untagged", 2.0f, true}, {nullptr, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag ? c.tag : "nothing") + " at " + std::to_string(c.ahead));
    Traffic t;
    EXPECT_FLOAT_EQ(t.stopper->dist, 5.0f);
    if (c.tag) t.Obstacle(c.tag, c.ahead);
    t.Steps(2);
    EXPECT_EQ(t.wp->isMoving, c.drives);
    // The stopper writes this field both ways: the route component leaves it off by default, so
    // true here comes from a clear probe.
    EXPECT_EQ(t.wp->hasTires, c.drives) << "the wheels stop with the vehicle";
    // The hit is recorded for whatever object is in reach, even one that does not halt the car,
    // such as the wall at 1 m.
    EXPECT_EQ(t.stopper->hit.object != nullptr, c.tag && c.ahead < 5.0f);
  }
}

TEST(StopTrafficTest, AnotherObjectNearerThanThePlayerHidesHim) {
  Traffic t;
  t.Obstacle("Player", 4.0f);
  // The wall's near face at 2 m comes before the player's at 4 m, and a wall does not halt the
  // car.
  t.Obstacle("Wall", 2.0f);
  t.Steps(2);
  EXPECT_TRUE(t.wp->isMoving) << "the probe sees only the nearest object";
}

TEST(StopTrafficTest, AHaltedVehicleKeepsItsWaypointAndDrivesOnWhenTheWayIsClear) {
  Traffic t(8.0f);
  t.Steps(1);
  GameObject& player = t.Obstacle("Player", 3.0f);
  t.Steps(1);
  ASSERT_FALSE(t.wp->isMoving);
  // Read after the halting step, as the car may still have moved within that step before the probe
  // ran.
  const float z = t.car->Position().z;
  t.Steps(30);
  EXPECT_FLOAT_EQ(t.car->Position().z, z) << "halted";
  EXPECT_EQ(t.wp->currentWayPoint, 0);
  player.SetPosition({10, 0, 0});  // steps aside
  t.Steps(1);
  EXPECT_TRUE(t.wp->isMoving);
  EXPECT_TRUE(t.wp->hasTires);
  t.Steps(10);
  EXPECT_GT(t.car->Position().z, z);
  EXPECT_EQ(t.wp->currentWayPoint, 0) << "toward the same waypoint";
}

TEST(StopTrafficTest, ItRestartsAVehicleThatItsRouteEndingStopped) {
  Traffic t(8.0f);
  // At 8 / 32 = 0.25 m a step the 200 m route takes about 800 steps, inside the limit of 2000. The
  // loop also asks for z above 150 because the index is 0 at the start of the route as well.
  t.wp->stopAtDestinPoint = true;
  t.wp->accuracy = 0.5f;
  t.car->Child(0)->SetActive(true);
  // Route end: stopped by the ending, restarted at the same frame's late probe.
  for (int i = 0; i < 2000 && !(t.wp->currentWayPoint == 0 && t.car->Position().z > 150.0f); ++i) t.Steps(1);
  EXPECT_TRUE(t.wp->isMoving);
  EXPECT_TRUE(t.wp->hasTires);
  // The restart leaves the route's own flag as it was, so the next end of the route would stop the
  // car again.
  EXPECT_TRUE(t.wp->stopAtDestinPoint);
}

TEST(StopTrafficTest, TheStopperDrivesTheVehicleItsFieldNamesNow) {
  Traffic t;
  t.Obstacle("Player", 3.0f);
  t.Steps(2);
  ASSERT_FALSE(t.wp->isMoving);
  GameObject& other = t.world.CreateObject("Other Car");
  other.AddComponent<BoxCollider>();  // a first component that is not the vehicle
  auto& otherWp = other.AddComponent<MySimpleWpSystem>();
  otherWp.waypointsParentObj = t.wp->waypointsParentObj;
  otherWp.isMoving = true;
  // The sensor stays on the first car and still sees the player; only the target of its writes
  // changes.
  t.stopper->parentObjWithWpScript = &other;
  // Set by hand after the halt. A stopper still holding on to the earlier vehicle would write
  // false here again during the next step.
  t.wp->isMoving = true;
  t.Steps(1);
  EXPECT_FALSE(otherWp.isMoving) << "the vehicle named now is halted";
  EXPECT_TRUE(t.wp->isMoving) << "the one named before is left alone";
}

TEST(StopTrafficTest, AStopperWithoutItsVehicleIsReportedNamingTheField) {
  Traffic t;
  t.stopper->parentObjWithWpScript = ObjectRef();
  std::vector<std::string> faults;
  t.world.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Fault) faults.push_back(e.text);
  });
  t.Steps(2);
  ASSERT_FALSE(faults.empty());
  EXPECT_NE(faults[0].find("parentObjWithWpScript"), std::string::npos) << faults[0];
}

}  // namespace
}  // namespace cb
