/*
 * Runs the stunt car's boost and brake controls on a simulated vehicle and checks their effect on
 * speed, air time, spin, camera distance, sound and clutch. The fixture builds car, dashboard,
 * nitro, sound and camera, wires them to the component and runs one frame, which completes the
 * set-up. Tests then press and release through Spdup, Spdup2 and Spddown, and either advance whole
 * frames or call OnPhysicsStep directly to see one step alone. Several effects end on a delay, so
 * the times passed to Seconds are chosen to fall just before or after them.
 */
#include "vehicles/aircontrol.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/VehicleRig.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/packages/vehicle/VehicleCamera.h"
#include "platform/store/ProgressStore.h"

namespace cb::test {
namespace {

constexpr double kFrame = 1.0 / 50.0;  // one physics step a frame
constexpr float kKmh = 3.6f;

// A stunt car on a floor (or high in the air) with its dashboard, boost sound,
// nitro child and vehicle camera.
class AirControlTest : public ::testing::Test {
 protected:
  // Must run before anything else in a test, since the pointers are null until then. The last line
  // runs a frame so that slots such as carnitro, left unset here, are found before the test
  // begins.
  void Build(float height) {
    VehicleRig::Floor(world);
    rig = VehicleRig::Make(world, height);
    GameObject& nitro = world.CreateObject("Nitro", rig.car, false);
    nitro.tag = "nitroparticle";
    GameObject& camObject = world.CreateObject("VehicleCamera");
    camera = &camObject.AddComponent<VehicleCamera>();
    air = &world.CreateObject("Stunt").AddComponent<aircontrol>();
    air->Car = rig.car;
    air->rcccanvas = &world.CreateObject("Dashboard");
    GameObject& sound = world.CreateObject("Nos");
    sound.AddComponent<AudioSource>().clip = AudioClip{"nitro"};
    air->nossound = &sound;
    world.SetTraceSink([&](const TraceEvent& e) {
      if (e.kind == TraceKind::Fault) faults.push_back(e.text);
    });
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Adds a half before cutting to an integer, so a quotient slightly under a whole number, such as
  // 14.999 for 0.3 s, still gives 15 frames.
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
  float HorizontalSpeed() const { return glm::length(glm::vec2(rig.body->velocity.x, rig.body->velocity.z)); }

  // Declared before the world, which holds its address, so it is built first and destroyed last.
  MemoryProgressStore store;
  World world{WorldOptions{nullptr, &store}};
  VehicleRig rig;
  VehicleCamera* camera = nullptr;
  aircontrol* air = nullptr;
  std::vector<std::string> faults;
};

TEST_F(AirControlTest, FirstFrameFindsTheNitroAndFillsTheSlot) {
  Build(0.3f);
  EXPECT_EQ(aircontrol::ins.Get(), air);
  ASSERT_NE(air->carnitro.Get(), nullptr);
  EXPECT_EQ(air->carnitro.Get()->name, "Nitro");
  air->Spdup();
  EXPECT_TRUE(air->carnitro.Get()->ActiveSelf());
  EXPECT_TRUE(air->nossound.Get()->GetComponent<AudioSource>()->isPlaying());
}

// The push for the next step: 25 m/s² up to 120 km/h, none above.
TEST_F(AirControlTest, BoostAmountFollowsTheSpeedLimit) {
  Build(0.3f);
  struct Row {
    float kmh;
    float amount;
  };
  for (const Row row :
       {Row{0.5f, 25.0f}, Row{60.0f, 25.0f}, Row{119.9f, 25.0f}, Row{120.5f, 0.0f}, Row{121.0f, 0.0f}}) {
    SCOPED_TRACE(row.kmh);
    rig.body->velocity = {0.0f, 0.0f, row.kmh / kKmh};
    // Called directly, so no simulation alters the velocity between setting it and reading the
    // amount.
    air->OnPhysicsStep();
    EXPECT_FLOAT_EQ(air->boostamount, row.amount);
  }
}

TEST_F(AirControlTest, BoostSpeedsTheGroundedCarUpAndHoldsBelowTheLimit) {
  Build(0.3f);
  Seconds(0.5);  // settle on the wheels
  // The field counts wheels off the ground despite its name, so 0 means that all four are
  // standing.
  ASSERT_EQ(air->tiresOnGround, 0);
  rig.controller->canControl = false;  // the boost alone: the forced throttle does nothing
  air->Spdup();
  Seconds(1.0);
  const float afterOne = rig.controller->speed();
  // The ideal gain is 25 m/s, or 90 km/h. The bound of 50 leaves room for drag and rolling losses.
  EXPECT_GT(afterOne, 50.0f) << "about 25 m/s² for a second";
  Seconds(4.0);  // still on the 400 m floor
  EXPECT_LT(rig.controller->speed(), 123.0f) << "no push above 120 km/h";
  EXPECT_GT(rig.controller->speed(), 115.0f);
  EXPECT_TRUE(air->gasin) << "set after the standstill step";
  EXPECT_TRUE(faults.empty());
}

// Wheels deactivated read as off the ground: the count and what it does to the air time.
TEST_F(AirControlTest, WheelCountAndAirTime) {
  Build(0.3f);
  Seconds(0.5);
  struct Row {
    int up;
    bool grows, reset;
  };
  // A starting value above zero lets all three outcomes show: growth, standing still and the reset
  // to 0.
  air->airtime = 0.3f;
  for (const Row row : {Row{4, true, false}, Row{2, false, false}, Row{1, false, false}, Row{0, false, true}}) {
    SCOPED_TRACE(row.up);
    // Switches off the first row.up wheels and switches the others back on, so each row is
    // independent of the one before.
    for (int i = 0; i < 4; ++i) rig.wheels[i]->gameObject().SetActive(i >= row.up);
    const float before = air->airtime;
    Frames(1);
    EXPECT_EQ(air->tiresOnGround, row.up);
    // Air time grows by one frame, 0.02 s, with all four wheels up, holds with one or two up, and
    // returns to 0 only when every wheel is down.
    if (row.grows) EXPECT_NEAR(air->airtime, before + kFrame, 1e-4);
    else if (row.reset) EXPECT_EQ(air->airtime, 0.0f);
    else EXPECT_FLOAT_EQ(air->airtime, before);
  }
}

TEST_F(AirControlTest, AirborneBoostPushesHalfASecondThenStopsTheSpinOnceAndNudgesTheNose) {
  // High enough that the car is still falling when the test ends, after about 1.2 s.
  Build(60.0f);
  air->Spdup();
  rig.body->angularVelocity = {0.0f, 1.0f, 0.0f};
  Seconds(0.3);
  EXPECT_GT(HorizontalSpeed(), 5.0f) << "the push runs in the first 0.5 s of air";
  Seconds(0.3);  // past 0.5 s airborne
  EXPECT_FALSE(air->airactive);
  EXPECT_NEAR(glm::length(rig.body->angularVelocity), 0.0f, 1e-4f);
  const float coasting = HorizontalSpeed();
  rig.body->angularVelocity = {0.0f, 1.0f, 0.0f};  // a new spin is not stopped again
  const float x = rig.body->rotation().x;
  Frames(1);
  EXPECT_GT(glm::length(rig.body->angularVelocity), 0.5f);
  // Clears the test's own spin, so the change measured over the next frames comes from the nudge:
  // five steps of about 0.0025 make 0.0125, above the bound of 0.009.
  rig.body->angularVelocity = glm::vec3(0.0f);
  const float before = rig.body->rotation().x;
  Frames(5);
  EXPECT_GT(rig.body->rotation().x, before + 0.009f) << "about 0.0025 a step";
  EXPECT_GT(before, x);
  Seconds(0.5);
  EXPECT_NEAR(HorizontalSpeed(), coasting, 0.05f) << "no push after 0.5 s in the air";
}

TEST_F(AirControlTest, ReleaseKeepsTheBoostHalfASecondEvenWhenPressedAgain) {
  Build(0.3f);
  air->Spdup();
  air->Spdup2();
  Seconds(0.3);
  air->Spdup();  // pressed again inside the tail
  EXPECT_TRUE(air->boost);
  // 0.3 + 0.25 = 0.55 s after the release. The second press has not cancelled or restarted the
  // half second, or the boost would still be on.
  Seconds(0.25);
  EXPECT_FALSE(air->boost);
  EXPECT_FALSE(air->airactive);
  EXPECT_FALSE(air->carnitro.Get()->ActiveSelf());
  EXPECT_FALSE(air->nossound.Get()->GetComponent<AudioSource>()->isPlaying());
}

// The camera: out by 0.05 a frame to the first value above 8, in after the
// release to the first value below 6.6, whatever it was before.
TEST_F(AirControlTest, ZoomOutAndBack) {
  for (float start : {6.0f, 9.0f}) {
    SCOPED_TRACE(start);
    // Each round gets a fresh world in the same storage. The destructor and the rebuild must stay
    // paired, because the fixture destroys the world once more at its end. Until Build runs again,
    // rig, camera and air still point into the old world.
    world.~World();
    new (&world) World(WorldOptions{nullptr, &store});
    Build(0.3f);
    camera->distance = start;
    air->Spdup();
    // From 6, passing 8 takes about 40 frames of 0.05, so 60 are enough. A camera already at 9 is
    // beyond the limit and must not move.
    Frames(60);
    if (start > 8.0f) {
      EXPECT_FLOAT_EQ(camera->distance, start);
    } else {
      EXPECT_GT(camera->distance, 8.0f);
      EXPECT_LT(camera->distance, 8.05f + 1e-3f);
    }
    air->Spdup2();
    Seconds(0.5);
    // The way back from 9 to below 6.6 needs about 49 frames. The camera then stays within one
    // step under 6.6, whichever start it had.
    Frames(80);
    EXPECT_LT(camera->distance, 6.6f);
    EXPECT_GT(camera->distance, 6.55f - 1e-3f);
  }
}

TEST_F(AirControlTest, HiddenDashboardSwitchesTheBoostOff) {
  Build(0.3f);
  air->Spdup();
  air->rcccanvas.Get()->SetActive(false);
  // One frame is enough: hiding the dashboard ends the boost without the half-second tail of a
  // release.
  Frames(1);
  EXPECT_FALSE(air->boost);
  EXPECT_FALSE(air->carnitro.Get()->ActiveSelf());
}

TEST_F(AirControlTest, BrakeEasesTowardACrawlAndHandlesTheClutch) {
  Build(0.3f);
  Seconds(0.5);
  rig.body->velocity = {0.0f, 0.0f, 20.0f};
  air->Spddown();
  air->OnPhysicsStep();
  // 20 + (1 - 20) x 0.1 = 18.1. That is about 65 km/h, so the clutch is still left alone.
  EXPECT_NEAR(rig.body->velocity.z, 18.1f, 1e-3f) << "a tenth of the way to 1 m/s";
  EXPECT_EQ(rig.controller->clutchInput, 0.0f) << "above 10 km/h";
  Seconds(3.0);
  EXPECT_NEAR(rig.controller->speed(), 3.6f, 1.0f) << "a crawl of 1 m/s";
  EXPECT_TRUE(air->breakin) << "1 s after the clutch was first pressed";
  EXPECT_EQ(rig.controller->clutchInput, 0.0f) << "armed: every press undone in the step";
}

TEST_F(AirControlTest, BrakeInReverseDoesNotEaseButPressesTheClutch) {
  Build(0.3f);
  Seconds(0.5);
  // Set by hand to mark reverse gear, the condition that turns off the easing. At 1 m/s, or 3.6
  // km/h, the car is below the 10 km/h clutch limit.
  rig.controller->direction = -1;
  rig.body->velocity = {0.0f, 0.0f, -1.0f};
  air->Spddown();
  air->OnPhysicsStep();
  EXPECT_NEAR(rig.body->velocity.z, -1.0f, 1e-4f);
  EXPECT_EQ(rig.controller->clutchInput, 1.0f);
  // The delay runs from the first clutch press in the direct step above: at 0.9 s it is still
  // pending, and at 1.1 s the one second is over.
  Seconds(0.9);
  EXPECT_FALSE(air->breakin);
  Seconds(0.2);
  EXPECT_TRUE(air->breakin);
}

}  // namespace
}  // namespace cb::test
