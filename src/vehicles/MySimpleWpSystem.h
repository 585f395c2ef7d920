#pragma once
// A traffic vehicle (or any object) driving by itself along a route of waypoints:
// each physics step it moves along its own forward axis at a constant speed and
// turns smoothly toward the current waypoint, taking the next one on arrival. At
// the end of the route it stops, starts again, or vanishes for a second and
// reappears at the first waypoint. The traffic stopper halts and restarts it
// through `isMoving` and `hasTires`.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

class MySimpleWpSystem : public Component {
  CB_COMPONENT(MySimpleWpSystem)
 public:
  // The local axis the wheels spin about.
  enum tiresRotationAxes { rotationAtX = 0, rotationAtY = 1, rotationAtZ = 2 };

  int tiresRotation = rotationAtX;  // a tiresRotationAxes
  RayHit hitDown;                   // the last ground probe
  ObjectRef waypointsParentObj;     // its children, in order, are the route
  std::vector<ObjectRef> waypoints;
  ObjectRef tyre1, tyre2, tyre3, tyre4;
  float tyreRotationSpeed = 10.0f;  // degrees per physics step
  float speed = 2.0f;               // metres per second
  float turnSpeed = 1.0f;           // fraction of the remaining turn per second
  std::string instruction01 = kInstruction;
  float accuracy = 2.0f;                       // arrival radius, metres
  float setHightOfWayPointsFromGround = 0.3f;  // the lift at start and the ground probe's length
  int count = 0;
  float distanceBetweenObjects = 0.0f;
  int currentWayPoint = 0;
  int totalChildOFWaypoints = 0;
  bool setWpAcordingToRoad = false;
  bool hasTires = false;
  bool isMoving = false;
  bool _setHightOfAllWayPointsFromGround = false;
  bool autoSetTurnSpeed = false;
  bool resetToInitialPosition = false;
  bool stopAtDestinPoint = false;
  bool loopedWaypoints = false;

  void OnFirstFrame() override;
  void OnPhysicsStep() override;

  void AssignWayPoints();
  void SetMaxHightOfAllWaPoints(int index);
  void VehicleMove();
  void RotateTyres();
  void SetDistanceBtwn_WPAndRoads();
  void ResetInitialPosition();
  void StopProcess();

  static constexpr const char* kInstruction = "better if you set accuracy as 2";
  static constexpr double kResetDelay = 1.0;
  static constexpr double kSettleDelay = 3.0;
  static constexpr float kSinkStep = 0.1f;

  static void Describe(ClassBuilder<MySimpleWpSystem>& b);

 private:
  // The wheels' turn per step, kept while the speed (by its bits) and the axis
  // it was made from stay.
  glm::quat tyreTurn_{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint32_t tyreTurnSpeedBits_ = 0;
  int tyreTurnAxis_ = -1;
};

}  // namespace cb
