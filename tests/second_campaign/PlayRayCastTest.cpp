/*
 * Checks what a forward ray does to the tagged box it meets, and what the van and the glass do
 * when their methods are called directly. The fixture wires one PlayRayCast to a button and to
 * door animators that start disabled. A test puts a target ahead, steps frames, and reads back
 * which animators came on, which state the target plays and whether the button is still active.
 * Log events are counted only in tests that call Trace first.
 */
#include "second_campaign/PlayRayCast.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/engine/physics/BoxCollider.h"
#include "second_campaign/GlassUp.h"
#include "second_campaign/MainGatevan.h"
#include "second_campaign/SecondCampaignRig.h"

namespace cb::testing {
namespace {

// The default layerMask includes this layer but not layer 0, which the mask test below relies on.
constexpr int kDoorLayer = 9;

class PlayRayCastTest : public SecondCampaignRig {
 protected:
  PlayRayCastTest() {
    ray_ = &Make("PlayerCam").AddComponent<PlayRayCast>();  // at the origin, looking along +z
    ray_->btnopendoor = &Make("OpenDoorButton");
    ray_->CellDooorr = &Disabled("CellDoorAnim").gameObject();
    ray_->sensodoor = {&Disabled("SensorLeft").gameObject(), &Disabled("SensorRight").gameObject()};
    ray_->labdoors = {&Disabled("LabLeft").gameObject(), &Disabled("LabRight").gameObject()};
  }
  // Starts switched off, so an animator found enabled later was enabled by the code under test.
  Animator& Disabled(const std::string& name) {
    Animator& animator = MakeAnimated(name, {});
    animator.SetEnabled(false);
    return animator;
  }
  // A wall-like target ahead of the ray, with a door animator.
  GameObject& Target(const std::string& tag, float distance, int layer = kDoorLayer) {
    GameObject& target = Make("Target " + tag);
    target.tag = tag;
    target.layer = layer;
    target.SetPosition({0.0f, 0.0f, distance});
    // The box is 0.2 deep, so its near face lies 0.1 closer than the given distance: a target at
    // 4.9 is met at 4.8.
    target.AddComponent<BoxCollider>().size = {2.0f, 2.0f, 0.2f};
    MakeAnimatedOn(target);
    return target;
  }
  void MakeAnimatedOn(GameObject& object) {
    Animator& animator = object.AddComponent<Animator>();
    // Holds both opening states, so a test can tell the hand door's opening from the main gate's.
    animator.states = {Named("Closed"), Named("OpenDoor"), Named("MainGateleft")};
    animator.defaultState = "Closed";
  }
  bool Enabled(const ObjectRef& ref) { return ref->GetComponent<Animator>()->Enabled(); }
  std::string State(const GameObject& o) { return o.GetComponent<Animator>()->CurrentState(); }
  // Reads the recorded events, so it stays at 0 unless Trace ran before the frames being counted.
  std::size_t DidHits() {
    std::size_t n = 0;
    for (const TraceEvent& e : events_)
      if (e.kind == TraceKind::Log && e.text == "Did Hit") ++n;
    return n;
  }
  void Trace() {
    world_.SetTraceSink([this](const TraceEvent& e) { events_.push_back(e); });
  }

  PlayRayCast* ray_ = nullptr;
  std::vector<TraceEvent> events_;
};

// One row per tag: which animator groups must be enabled, and whether the button must go. The last
// flag also decides the expected number of log lines.
struct TagCase {
  const char* tag;
  bool sensors, labs, cell, buttonHidden;
};
// Makes the test framework print the tag instead of the raw bytes of the struct.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.tag; }

class RayTagTest : public PlayRayCastTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(RayTagTest, OpensWhatTheTagNames) {
  const TagCase& c = GetParam();
  Trace();
  Target(c.tag, 3.0f);
  // Three frames with the ray resting on the target give three log lines for a tag that hides the
  // button, and none for the door tags.
  Frame(3);
  EXPECT_EQ(Enabled(ray_->sensodoor[0]) && Enabled(ray_->sensodoor[1]), c.sensors);
  EXPECT_EQ(Enabled(ray_->labdoors[0]) && Enabled(ray_->labdoors[1]), c.labs);
  EXPECT_EQ(Enabled(ray_->CellDooorr), c.cell);
  EXPECT_EQ(!ray_->btnopendoor->ActiveSelf(), c.buttonHidden);
  EXPECT_EQ(DidHits(), c.buttonHidden ? 3u : 0u) << "once a frame while the ray rests on it";
}

// The tag becomes the test's name, so each tag must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Tags, RayTagTest,
    ::testing::Values(TagCase{"SensorDoor", true, false, false, false}, TagCase{"LabGate", false, true, false, false},
                      TagCase{"CellDoor", false, false, true, false}, TagCase{"HandOpen", false, false, false, false},
                      TagCase{"Untagged", false, false, false, true}, TagCase{"MainGate", false, false, false, true}),
    [](const auto& info) { return std::string(info.param.tag); });

TEST_F(PlayRayCastTest, HandDoorOpensAndIsKeptForTheButton) {
  GameObject& door = Target("HandOpen", 4.9f);
  Frame(2);
  EXPECT_EQ(ray_->Door.Get(), &door);
  EXPECT_EQ(State(door), "OpenDoor");
  // No frame runs after this, so the ray cannot reopen the door and only Opening can, through the
  // kept Door reference.
  door.GetComponent<Animator>()->Play("Closed");
  ray_->Opening();
  EXPECT_EQ(State(door), "OpenDoor");
}

TEST_F(PlayRayCastTest, OutOfReachOrOffTheMaskIsNotTouched) {
  GameObject& far = Target("HandOpen", 5.5f);
  // Stands in front of the far target but on layer 0, so the two are missed for different reasons:
  // one by the mask, one by distance.
  GameObject& other = Target("HandOpen", 2.0f, 0);
  other.SetPosition({0.0f, 0.0f, 2.0f});
  Frame(2);
  EXPECT_EQ(ray_->Door.Get(), nullptr);
  EXPECT_EQ(State(far), "Closed");
  EXPECT_EQ(State(other), "Closed");
  // The mask has one bit per layer: 1 is 1 << 0, whereas kDoorLayer would need 1 << 9 = 512.
  ray_->layerMask = 1;  // layer 0
  Frame();
  EXPECT_EQ(ray_->Door.Get(), &other);
}

TEST_F(PlayRayCastTest, LabButtonOpensBothGates) {
  ray_->OpeningLab();
  EXPECT_TRUE(Enabled(ray_->labdoors[0]));
  EXPECT_TRUE(Enabled(ray_->labdoors[1]));
}

TEST_F(PlayRayCastTest, VanOpensOnlyTheMainGate) {
  auto& van = Make("Van").AddComponent<MainGatevan>();
  // Both targets stand far beyond the ray's reach, so a change of state can only come from the
  // van's own handler.
  GameObject& wall = Target("Untagged", 20.0f);
  GameObject& gate = Target("MainGate", 30.0f);
  Frame();
  van.OnVolumeEnter(*wall.GetComponent<BoxCollider>());
  EXPECT_EQ(State(wall), "Closed");
  van.OnVolumeEnter(*gate.GetComponent<BoxCollider>());
  EXPECT_EQ(State(gate), "MainGateleft");
}

TEST_F(PlayRayCastTest, GlassUpPosesAndBursts) {
  auto& glass = Make("Glass").AddComponent<GlassUp>();
  glass.girl = &MakeAnimated("Girl", {"Victory"}).gameObject();
  glass.particless = &Make("Particles", false);
  glass.Girlvictory();
  glass.Patics();
  EXPECT_EQ(State(*glass.girl.Get()), "Victory");
  EXPECT_TRUE(glass.particless->ActiveSelf());
}

}  // namespace
}  // namespace cb::testing
