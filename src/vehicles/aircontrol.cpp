/*
 * Adds a boost and a brake on top of a car's own controller. The Spd methods switch flags, sound,
 * particles and zoom; OnFrame counts wheels off the ground and time in the air; OnPhysicsStep
 * turns both into forces, throttle and clutch. Two short sequences set gasin and breakin later,
 * for following steps to read. The car with its controller, body and four wheels must exist, while
 * the nitro child may be absent.
 */
#include "vehicles/aircontrol.h"

#include <algorithm>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/packages/vehicle/CarController.h"
#include "platform/packages/vehicle/VehicleCamera.h"
#include "platform/packages/vehicle/WheelCollider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneFileError.h"

namespace cb {

CB_DEFINE_COMPONENT(aircontrol)

void aircontrol::Describe(ClassBuilder<aircontrol>& b) {
  b.Field("nossound", &aircontrol::nossound)
      .Field("rcccanvas", &aircontrol::rcccanvas)
      .Field("carrrr", &aircontrol::carrrr)
      .Field("MoveSpeed", &aircontrol::MoveSpeed)
      .Field("SpeedMax", &aircontrol::SpeedMax)
      .Field("Speed", &aircontrol::Speed)
      .Field("boostspeed", &aircontrol::boostspeed)
      .Field("boost", &aircontrol::boost)
      .Field("brake", &aircontrol::brake)
      .Field("DampingVelocity", &aircontrol::DampingVelocity)
      .Field("Car", &aircontrol::Car)
      .Field("carnitro", &aircontrol::carnitro)
      .Field("cameradistance", &aircontrol::cameradistance)
      .Field("enablezoom", &aircontrol::enablezoom)
      .Field("disablezoom", &aircontrol::disablezoom)
      .Field("temp", &aircontrol::temp)
      .Field("zoomdelayer", &aircontrol::zoomdelayer)
      .Field("gasin", &aircontrol::gasin)
      .Field("boostamount", &aircontrol::boostamount)
      .Field("breakamount", &aircontrol::breakamount)
      .Field("breakin", &aircontrol::breakin)
      .Field("tiresOnGround", &aircontrol::tiresOnGround)
      .Field("timeCount", &aircontrol::timeCount)
      .Field("down", &aircontrol::down)
      .Field("airtime", &aircontrol::airtime)
      .Field("airactive", &aircontrol::airactive);
  b.Method("Spdup", &aircontrol::Spdup)
      .Method("Spdup2", &aircontrol::Spdup2)
      .Method("Spdup1", &aircontrol::Spdup1)
      .Method("Spddown", &aircontrol::Spddown)
      .Method("Spddown1", &aircontrol::Spddown1);
}

namespace {
constexpr const char* kNitroTag = "nitroparticle";
constexpr int kWheels = 4;
constexpr float kBoostAirLimit = 0.5f;    // seconds airborne after which the push stops
constexpr float kBoost = 25.0f;           // m/s²
constexpr float kBoostTopSpeed = 120.0f;  // km/h
constexpr float kStandstill = 1.0f;       // km/h
constexpr float kClutchSpeed = 10.0f;     // km/h: the brake presses the clutch below it
constexpr float kZoomStep = 0.05f;        // per frame
constexpr float kZoomOut = 8.0f;
constexpr float kZoomIn = 6.6f;
constexpr float kNoseNudge = 0.0025f;  // added to the rotation's x per step
constexpr double kReleaseTail = 0.5;   // seconds the boost lasts past its release
constexpr double kBrakeClutchDelay = 1.0;

VehicleCamera& Camera() {
  if (VehicleCamera* camera = VehicleCamera::Current()) return *camera;
  throw SceneDataFault("vehicle camera", "no vehicle camera in the scene");
}
}  // namespace

CarController& aircontrol::Controller() const { return ReqComponent<CarController>(Car); }

void aircontrol::Nitro(bool shown) {
  if (GameObject* nitro = carnitro.Get()) nitro->SetActive(shown);
}

void aircontrol::OnFirstFrame() {
  ins = this;
  for (GameObject* child : Req(Car).Children())
    if (child->tag == kNitroTag) carnitro = child;
}

void aircontrol::OnFrame() {
  const CarController& car = Controller();
  // Counts the wheels that are off the ground: 4 means fully airborne, 0 means all four touch.
  tiresOnGround = 0;
  for (int i = 0; i < kWheels; ++i) {
    // A list shorter than four yields null here and so the scene error below, not a read past its
    // end.
    const WheelCollider* wheel = i < static_cast<int>(car.wheels.size()) ? car.wheels[i].Get() : nullptr;
    if (wheel == nullptr) throw SceneDataFault("Car", "the car's controller needs its four wheels");
    if (!wheel->isGrounded()) ++tiresOnGround;
  }
  // With one to three wheels off the ground airtime neither grows nor clears, so a partial landing
  // does not start a new flight.
  if (tiresOnGround == kWheels) airtime += static_cast<float>(world().Time().delta);
  if (tiresOnGround == 0) airtime = 0.0f;
  // The limit is tested before the step, so temp can end up to one step past it, near 8.05. The
  // same holds for zooming in.
  if (enablezoom && temp <= kZoomOut) {
    temp += kZoomStep;
    Camera().distance = temp;
  }
  if (disablezoom && temp >= kZoomIn) {
    temp -= kZoomStep;
    Camera().distance = temp;
  }
  // Runs on every frame the canvas is hidden, so a boost cannot last behind another screen.
  if (!Req(rcccanvas).ActiveInHierarchy()) {
    boost = false;
    Nitro(false);
    ReqComponent<AudioSource>(nossound).Stop();
  }
}

void aircontrol::OnPhysicsStep() {
  MoveSpeed = glm::mix(MoveSpeed, Speed, static_cast<float>(world().Time().fixedStep));
  CarController& car = Controller();
  Rigidbody& body = ReqComponent<Rigidbody>(Car);
  if (boost) {
    if (tiresOnGround == kWheels && airtime > kBoostAirLimit) {
      // Works once per flight: the spin is stopped on the first step past the limit, and airactive
      // is set again when all wheels touch or a new boost starts.
      if (airactive) {
        body.angularVelocity = glm::vec3(0.0f);
        airactive = false;
      }
      glm::quat rotation = body.rotation();
      if (rotation.w != 0.0f) {
        // A quaternion and its negative are the same rotation, so the nudge takes the sign of w to
        // turn the nose the same way for both. At w = 0 there is no sign to follow and the step is
        // skipped.
        rotation.x += rotation.w > 0.0f ? kNoseNudge : -kNoseNudge;
        body.SetRotation(glm::normalize(rotation));
      }
    }
    // airtime is 0 on the ground, so this pushes there as well as during the first half second of
    // a flight.
    if (airtime <= kBoostAirLimit) {
      const GameObject& marker = car.COM.Get() ? *car.COM.Get() : *Car.Get();
      body.AddAcceleration(marker.Forward() * boostamount);
    }
    // The throttle waits for gasin, which the sequence sets a frame later, while the push above
    // acts at once.
    if (car.speed() < kStandstill) StartSequence(Waitforsec());
    if (gasin) {
      car.throttleInput = 1.0f;
      car.clutchInput = 0.0f;
    }
    if (tiresOnGround == 0) airactive = true;
  }
  if (brake) {
    if (car.direction == 1) {
      const float t = std::clamp(static_cast<float>(world().Time().fixedStep) * DampingVelocity, 0.0f, 1.0f);
      // The target is the forward vector of length 1, so the car slows towards 1 m/s ahead. A
      // DampingVelocity of 2 and a 0.02 s step close 4% of the gap.
      body.velocity = glm::mix(body.velocity, Req(Car).Forward(), t);
    }
    if (car.speed() < kClutchSpeed) car.clutchInput = 1.0f;
    if (car.clutchInput == 1.0f) StartSequence(waitforsecbreak());
    // Comes last so that it overrides the press above: once waitforsecbreak has set breakin, the
    // clutch is released even below 10 km/h.
    if (breakin) car.clutchInput = 0.0f;
  }
  // Cleared after its use above, so below 1 km/h each burst of throttle needs a new Waitforsec;
  // from 1 km/h on gasin stays set.
  if (car.speed() < kStandstill) gasin = false;
  // Takes effect on the next step: a car measured at 121 km/h gets no push then, one at 120 still
  // gets 25.
  boostamount = car.speed() > kBoostTopSpeed ? 0.0f : kBoost;
}

Sequence aircontrol::Waitforsec() {
  co_await WaitFrame{};
  gasin = true;
}

Sequence aircontrol::waitforsecbreak() {
  co_await WaitSeconds{kBrakeClutchDelay};
  breakin = true;
}

void aircontrol::Spdup() {
  ReqComponent<AudioSource>(nossound).Play();
  airactive = true;
  cameradistance = Camera().distance;
  // Starts the zoom from the camera's present distance, so the view does not jump.
  temp = cameradistance;
  Nitro(true);
  boost = true;
  enablezoom = true;
  disablezoom = false;
}

// Leaves the boost running for the tail, then lets Spdup1 end it.
void aircontrol::Spdup2() { ScheduleCall(&aircontrol::Spdup1, kReleaseTail); }

void aircontrol::Spdup1() {
  ReqComponent<AudioSource>(nossound).Stop();
  airactive = false;
  boost = false;
  Nitro(false);
  boostspeed = 0;
  enablezoom = false;
  // Lets OnFrame bring the camera back in, starting from the distance temp has reached.
  disablezoom = true;
}

void aircontrol::Spddown() { brake = true; }

void aircontrol::Spddown1() {
  brake = false;
  boostspeed = 0;
}

}  // namespace cb
