#pragma once
// The stunt car's nitro boost, brake assist and in-air attitude correction, on top
// of the vehicle package's controller: the boost pushes the car forward through its
// centre of mass (not above 120 km/h, not after 0.5 s in the air) and pulls the
// camera back; after 0.5 s airborne during a boost the spin is stopped once and the
// nose nudged down every physics step; the brake eases the car toward a crawl.
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/runtime/Sequence.h"

namespace cb {

class CarController;

class aircontrol : public Component {
  CB_COMPONENT(aircontrol)
 public:
  // The running instance, written at the first frame.
  static inline thread_local Ref<aircontrol> ins;

  ObjectRef nossound;   // holds the boost sound's audio source
  ObjectRef rcccanvas;  // the dashboard: boost only while it is shown
  ObjectRef carrrr;     // declared, unused
  float MoveSpeed = 10.0f;
  float SpeedMax = 50.0f;  // declared, unused
  float Speed = 5.0f;      // what MoveSpeed eases toward
  int boostspeed = 0;
  bool boost = false;
  bool brake = false;
  float DampingVelocity = 5.0f;  // rate of the brake assist
  ObjectRef Car;                 // rigid body and vehicle controller
  ObjectRef carnitro;            // the child tagged "nitroparticle", found at the first frame
  float cameradistance = 0.0f;
  bool enablezoom = false;
  bool disablezoom = false;
  float temp = 0.0f;           // the camera distance being zoomed
  bool zoomdelayer = true;     // declared, unused
  bool gasin = false;          // full throttle during the boost
  float boostamount = 25.0f;   // m/s² for the next physics step
  float breakamount = -70.0f;  // declared, unused
  bool breakin = false;        // the brake's clutch release is armed
  int tiresOnGround = 0;       // wheels NOT touching the ground (4 = airborne)
  float timeCount = 0.0f;      // declared, unused
  ObjectRef down;              // declared, unused
  float airtime = 0.0f;        // seconds with all four wheels up
  bool airactive = false;      // the one-time spin stop is armed

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

  void Spdup();
  void Spdup2();
  void Spdup1();
  void Spddown();
  void Spddown1();

  static void Describe(ClassBuilder<aircontrol>& b);

 private:
  CarController& Controller() const;
  Sequence Waitforsec();
  Sequence waitforsecbreak();
  void Nitro(bool shown);
};

}  // namespace cb
