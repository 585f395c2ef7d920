#pragma once
// A traffic vehicle's forward-looking sensor: each frame, after every OnFrame, it
// halts the vehicle's waypoint driving while the player or an object tagged
// "green" is straight ahead within `dist`, and lets it drive otherwise (which
// also restarts a vehicle that its route's end had stopped).
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

class MySimpleWpSystem;

class StopTraffic : public Component {
  CB_COMPONENT(StopTraffic)
 public:
  RayHit hit;         // the last forward probe
  float dist = 5.0f;  // the probe's length, metres
  bool StopedMovementDelay = false;
  ObjectRef parentObjWithWpScript;  // carries the vehicle's MySimpleWpSystem

  void OnAfterFrame() override;
  // Halts or restarts the vehicle by what the probe of this frame hit.
  void StopOtherVehicle();

  static void Describe(ClassBuilder<StopTraffic>& b);

 private:
  MySimpleWpSystem& Vehicle();
  Ref<MySimpleWpSystem> vehicle_;  // the last one found on parentObjWithWpScript
};

}  // namespace cb
