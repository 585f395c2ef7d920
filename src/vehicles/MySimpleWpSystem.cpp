/*
 * Builds the route once at the first frame, then on each physics step drives, spins the wheels and
 * probes the ground below the waypoints. isMoving gates the driving, hasTires the wheels and
 * setWpAcordingToRoad the probing, so each can be switched on its own. VehicleMove steers by
 * currentWayPoint, an index into waypoints, and wraps it to 0 at the end of the route. Two
 * scheduled calls finish work begun in a step: ResetInitialPosition brings a hidden vehicle back,
 * and StopProcess ends the probing.
 */
#include "vehicles/MySimpleWpSystem.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(MySimpleWpSystem)

void MySimpleWpSystem::Describe(ClassBuilder<MySimpleWpSystem>& b) {
  b.Field("tiresRotation", &MySimpleWpSystem::tiresRotation)
      .Field("waypointsParentObj", &MySimpleWpSystem::waypointsParentObj)
      .Field("waypoints", &MySimpleWpSystem::waypoints)
      .Field("tyre1", &MySimpleWpSystem::tyre1)
      .Field("tyre2", &MySimpleWpSystem::tyre2)
      .Field("tyre3", &MySimpleWpSystem::tyre3)
      .Field("tyre4", &MySimpleWpSystem::tyre4)
      .Field("tyreRotationSpeed", &MySimpleWpSystem::tyreRotationSpeed)
      .Field("speed", &MySimpleWpSystem::speed)
      .Field("turnSpeed", &MySimpleWpSystem::turnSpeed)
      .Field("instruction01", &MySimpleWpSystem::instruction01)
      .Field("accuracy", &MySimpleWpSystem::accuracy)
      .Field("setHightOfWayPointsFromGround", &MySimpleWpSystem::setHightOfWayPointsFromGround)
      .Field("count", &MySimpleWpSystem::count)
      .Field("distanceBetweenObjects", &MySimpleWpSystem::distanceBetweenObjects)
      .Field("currentWayPoint", &MySimpleWpSystem::currentWayPoint)
      .Field("totalChildOFWaypoints", &MySimpleWpSystem::totalChildOFWaypoints)
      .Field("setWpAcordingToRoad", &MySimpleWpSystem::setWpAcordingToRoad)
      .Field("hasTires", &MySimpleWpSystem::hasTires)
      .Field("isMoving", &MySimpleWpSystem::isMoving)
      .Field("_setHightOfAllWayPointsFromGround", &MySimpleWpSystem::_setHightOfAllWayPointsFromGround)
      .Field("autoSetTurnSpeed", &MySimpleWpSystem::autoSetTurnSpeed)
      .Field("resetToInitialPosition", &MySimpleWpSystem::resetToInitialPosition)
      .Field("stopAtDestinPoint", &MySimpleWpSystem::stopAtDestinPoint)
      .Field("loopedWaypoints", &MySimpleWpSystem::loopedWaypoints);
  b.Method("AssignWayPoints", &MySimpleWpSystem::AssignWayPoints)
      .Method("SetMaxHightOfAllWaPoints", &MySimpleWpSystem::SetMaxHightOfAllWaPoints)
      .Method("VehicleMove", &MySimpleWpSystem::VehicleMove)
      .Method("RotateTyres", &MySimpleWpSystem::RotateTyres)
      .Method("SetDistanceBtwn_WPAndRoads", &MySimpleWpSystem::SetDistanceBtwn_WPAndRoads)
      .Method("ResetInitialPosition", &MySimpleWpSystem::ResetInitialPosition)
      .Method("StopProcess", &MySimpleWpSystem::StopProcess);
}

void MySimpleWpSystem::OnFirstFrame() {
  // Must come before AssignWayPoints, whose loop runs up to this number.
  totalChildOFWaypoints = static_cast<int>(Req(waypointsParentObj).ChildCount());
  AssignWayPoints();
  isMoving = true;
  instruction01 = kInstruction;
  // Ties turning to speed, so a faster vehicle also turns faster: a speed of 10 gives a turnSpeed
  // of 2.
  if (autoSetTurnSpeed) turnSpeed = speed / 5.0f;
  if (!stopAtDestinPoint && !resetToInitialPosition && !loopedWaypoints) loopedWaypoints = true;
}

void MySimpleWpSystem::OnPhysicsStep() {
  if (isMoving) VehicleMove();
  if (hasTires) RotateTyres();
  SetDistanceBtwn_WPAndRoads();
}

void MySimpleWpSystem::AssignWayPoints() {
  GameObject& parent = Req(waypointsParentObj);
  for (int i = 0; i < totalChildOFWaypoints; ++i) {
    GameObject* child = parent.Child(static_cast<std::size_t>(i));
    if (!child) break;  // children removed since the count was taken
    // Appends, so waypoints listed in the scene come first on the route and a second call would
    // add the children again.
    waypoints.emplace_back(child);
    // The child just appended is lifted, also when the scene put waypoints in
    // the list before it.
    if (_setHightOfAllWayPointsFromGround) SetMaxHightOfAllWaPoints(static_cast<int>(waypoints.size()) - 1);
  }
  count = static_cast<int>(waypoints.size());
}

void MySimpleWpSystem::SetMaxHightOfAllWaPoints(int index) {
  GameObject& waypoint = Req(waypoints, static_cast<std::size_t>(index));
  waypoint.SetPosition(waypoint.Position() + glm::vec3(0.0f, setHightOfWayPointsFromGround, 0.0f));
}

void MySimpleWpSystem::VehicleMove() {
  // A route without waypoints has nothing to drive to: the vehicle stands still.
  if (count <= 0 || currentWayPoint < 0 || currentWayPoint >= count) return;
  GameObject& self = gameObject();
  const float step = static_cast<float>(world().Time().fixedStep);
  // Moves before measuring, so the distance and the turn below start from the new position. At
  // speed 2 and a step of 0.02 s this is 0.04 m.
  self.SetPosition(self.Position() + self.Forward() * (speed * step));
  const glm::vec3 target = Req(waypoints, static_cast<std::size_t>(currentWayPoint)).Position();
  distanceBetweenObjects = glm::distance(target, self.Position());
  const glm::quat look = LookRotation(target - self.Position());
  // Turns by a share of the angle still left, so the turn eases out: turnSpeed 1 and a 0.02 s step
  // close 2% of it. The clamp keeps a large product from turning past the target.
  self.SetRotation(glm::normalize(glm::slerp(self.Rotation(), look, std::clamp(step * turnSpeed, 0.0f, 1.0f))));
  // Arrival needs a distance strictly below accuracy; the negated form also treats a distance that
  // is not a number as not arrived.
  if (!(distanceBetweenObjects < accuracy)) return;
  ++currentWayPoint;
  // With 3 waypoints, indexes 1 and 2 drive on and 3 is the end of the route.
  if (currentWayPoint <= count - 1) return;
  // The endings have an order: stopping wins over looping, and looping over vanishing. In each
  // case the index returns to 0, so a stopped vehicle that is restarted heads for the first
  // waypoint.
  if (stopAtDestinPoint) {
    isMoving = false;
    hasTires = false;
  } else if (loopedWaypoints) {
    // A loop drives back to the first waypoint instead of jumping there, so a reset requested
    // alongside it is dropped.
    if (resetToInitialPosition) {
      resetToInitialPosition = false;
      stopAtDestinPoint = false;
    }
  } else if (resetToInitialPosition) {
    self.SetActive(false);
    ScheduleCall(&MySimpleWpSystem::ResetInitialPosition, kResetDelay);
    // Stays off while the vehicle is hidden; ResetInitialPosition sets it again, so the next lap
    // ends the same way.
    resetToInitialPosition = false;
  }
  currentWayPoint = 0;
}

void MySimpleWpSystem::RotateTyres() {
  // Checked on each call because the value indexes a three-part vector below, where 3 would write
  // past its end.
  if (tiresRotation < rotationAtX || tiresRotation > rotationAtZ)
    FailField(&tiresRotation, "must be 0 (x), 1 (y) or 2 (z), not " + std::to_string(tiresRotation));
  const auto speedBits = std::bit_cast<std::uint32_t>(tyreRotationSpeed);
  // Rebuilds the turn only when an input changed. The axis kept starts at -1, which no valid axis
  // equals, so the first call builds it.
  if (tiresRotation != tyreTurnAxis_ || speedBits != tyreTurnSpeedBits_) {
    glm::vec3 axis(0.0f);
    axis[tiresRotation] = 1.0f;
    tyreTurn_ = glm::angleAxis(glm::radians(tyreRotationSpeed), axis);
    tyreTurnAxis_ = tiresRotation;
    tyreTurnSpeedBits_ = speedBits;
  }
  for (const ObjectRef* tyre : {&tyre1, &tyre2, &tyre3, &tyre4}) {
    GameObject& wheel = Req(*tyre);
    // Multiplying on the right turns the wheel about its own axis, however it is mounted. At 10
    // degrees a step, 36 steps make a full turn; normalizing keeps rounding errors from building
    // up.
    wheel.SetLocalRotation(glm::normalize(wheel.LocalRotation() * tyreTurn_));
  }
}

void MySimpleWpSystem::SetDistanceBtwn_WPAndRoads() {
  if (!setWpAcordingToRoad) return;
  PhysicsWorld& physics = world().Service<PhysicsWorld>();
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    GameObject& waypoint = Req(waypoints, i);
    const std::optional<RayHit> hit =
        physics.Raycast(waypoint.Position(), -waypoint.Up(), setHightOfWayPointsFromGround);
    // Holds an empty hit when the probe misses, and after the loop the result for the last
    // waypoint.
    hitDown = hit.value_or(RayHit{});
    if (hit) continue;
    waypoint.SetPosition(waypoint.Position() - glm::vec3(0.0f, kSinkStep, 0.0f));
    // Each miss schedules a stop, and the first one due ends the pass for the whole route, about 3
    // s after the first miss. If no probe ever misses, nothing is scheduled and the probing goes
    // on.
    ScheduleCall(&MySimpleWpSystem::StopProcess, kSettleDelay);
  }
}

void MySimpleWpSystem::ResetInitialPosition() {
  gameObject().SetActive(true);
  resetToInitialPosition = true;
  gameObject().PlaceAt(Req(waypoints, 0));
}

void MySimpleWpSystem::StopProcess() { setWpAcordingToRoad = false; }

}  // namespace cb
