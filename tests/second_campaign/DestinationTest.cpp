/*
 * Checks what a Destination volume does when a collider enters it: release enemies, put the player
 * on foot, end the level or open a conversation. The fixture builds a small scene on the campaign
 * rig with one volume, a player, a stranger and the objects the stages switch. Most tests set the
 * volume's flags and call OnVolumeEnter directly, then read the outcome from which objects are
 * active; the last fault test goes through the physics instead. LevelHandler::ins and
 * LevelManagerMasterFirst::ins are static, so a test that changes them has to think of the tests
 * after it.
 */
#include "second_campaign/Destination.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/view/Camera.h"
#include "platform/runtime/Trace.h"
#include "prison_campaign/LevelManagerMasterFirst.h"
#include "second_campaign/LevelHandler.h"
#include "second_campaign/SecondCampaignRig.h"

namespace cb::testing {
namespace {

class DestinationTest : public SecondCampaignRig {
 protected:
  DestinationTest() {
    GameObject& player = Make("MyPlayer");
    player.tag = "Player";
    player_ = &player.AddComponent<BoxCollider>();
    GameObject& stranger = Make("Van");
    stranger.tag = "Untagged";
    stranger_ = &stranger.AddComponent<BoxCollider>();

    GameObject& events = Make("LevelHandler", false);
    handler_ = &events.AddComponent<LevelHandler>();
    // The conversation, the enemies, the glass fade and the cutaway camera are all created
    // switched off, so finding one active later shows that a stage turned it on.
    handler_->Convers = {&Make("Conversation", false)};
    LevelHandler::ins = handler_;

    volume_ = &Make("Volume").AddComponent<Destination>();
    volume_->NewEnemy = {&Make("Enemy A", false), &Make("Enemy B", false)};
    volume_->glassfade = &Make("GlassFade", false);
    volume_->cam = &Make("CutawayCam", false);
    GameObject& glass = Make("Glass");
    // The volume is given no pointer to this object, unlike glassfade and cam. Keep the odd
    // spelling of the tag as it stands.
    glass.tag = "Glaasss";
    glass_ = &glass.AddComponent<Animator>();
    glass_->SetEnabled(false);
  }
  // A volume that has done its work switches its own object off, so an active object means it can
  // still go off.
  bool Armed() { return volume_->gameObject().ActiveSelf(); }
  // True only when both enemies are on; releasing just one counts as not released.
  bool Released() { return volume_->NewEnemy[0]->ActiveSelf() && volume_->NewEnemy[1]->ActiveSelf(); }
  bool Talking() { return handler_->Convers[0]->ActiveSelf(); }
  bool Succeeded() { return manager_->Successpanel->ActiveSelf(); }

  Collider* player_ = nullptr;
  Collider* stranger_ = nullptr;
  LevelHandler* handler_ = nullptr;
  Destination* volume_ = nullptr;
  Animator* glass_ = nullptr;
};

// Which stage a volume runs: the first of its flags that is set, in the order
// enemies, car, end; none set opens the conversation.
struct StageCase {
  const char* name;
  bool enemyon, forcar, last;
  bool released, succeeded, talking, armed;
};
// Makes GoogleTest print the case by name in failure messages instead of dumping the bytes of the
// struct.
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

class StageOrderTest : public DestinationTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StageOrderTest, RunsTheFirstStageItsFlagsChoose) {
  const StageCase& c = GetParam();
  // Level 3 takes the plain ending, where success shows at once. On level 6 the "end" case would
  // fail, because success comes ten seconds later there.
  SetLevel(3);
  volume_->enemyon = c.enemyon;
  volume_->forcar = c.forcar;
  volume_->last = c.last;
  volume_->OnVolumeEnter(*player_);
  EXPECT_EQ(Released(), c.released);
  EXPECT_EQ(Succeeded(), c.succeeded);
  EXPECT_EQ(Talking(), c.talking);
  // The car case has last set as well, yet expects no success and a volume still armed: a car
  // stage that cannot run does not fall through to the end.
  EXPECT_EQ(Armed(), c.armed);
}

// With no prison level manager running, the car stage does nothing at all.
INSTANTIATE_TEST_SUITE_P(Flags, StageOrderTest,
                         ::testing::Values(StageCase{"enemies", true, false, false, true, false, false, false},
                                           StageCase{"enemies_over_all", true, true, true, true, false, false, false},
                                           StageCase{"car_without_prison_manager", false, true, true, false, false,
                                                     false, true},
                                           StageCase{"end", false, false, true, false, true, false, false},
                                           StageCase{"conversation", false, false, false, false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DestinationTest, OnlyThePlayerSetsItOff) {
  volume_->last = true;
  // The end stage is used because its effect would be immediate, so a wrong reaction to the
  // stranger would show without running a frame.
  volume_->OnVolumeEnter(*stranger_);
  EXPECT_FALSE(Succeeded());
  EXPECT_TRUE(Armed());
}

TEST_F(DestinationTest, EnemyReleasePlaysTheCuePerEnemy) {
  volume_->enemyon = true;
  volume_->OnVolumeEnter(*player_);
  // Two enemies are in NewEnemy, so the cue is played twice, not once per release.
  EXPECT_EQ(Plays("enemyappear"), 2u);
  EXPECT_EQ(manager_->custom->clip.name, "enemyappear");
}

TEST_F(DestinationTest, EmptyReleaseStaysArmed) {
  volume_->enemyon = true;
  // With nobody to release there is no cue and the volume is not used up, so it can still go off
  // on a later entry.
  volume_->NewEnemy.clear();
  volume_->OnVolumeEnter(*player_);
  EXPECT_TRUE(Armed());
  EXPECT_EQ(Plays("enemyappear"), 0u);
}

TEST_F(DestinationTest, LevelSixEndsWithTheGlassAndSucceedsTenSecondsLater) {
  SetLevel(6);
  volume_->last = true;
  volume_->OnVolumeEnter(*player_);
  EXPECT_FALSE(manager_->RFPScanvas->GetComponent<Canvas>()->Enabled());
  EXPECT_TRUE(glass_->Enabled());
  EXPECT_TRUE(volume_->glassfade->ActiveSelf());
  EXPECT_TRUE(volume_->cam->ActiveSelf());
  EXPECT_FALSE(Armed());
  // 9.9 s and then 0.2 s put the two checks on either side of the 10 s mark. The volume's object
  // is already inactive during the wait, so the delayed success must not depend on it staying
  // active.
  Frames(9.9);
  EXPECT_FALSE(Succeeded());
  Frames(0.2);
  EXPECT_TRUE(Succeeded());
  EXPECT_EQ(store_.ReadInt(keys::kLock1), 1);
}

// Where a prison level manager runs, the car stage puts the player on foot at the
// prison level's start placement.
TEST_F(DestinationTest, CarStageWorksOnTheRunningPrisonManager) {
  GameObject& holder = Make("PrisonManager", false);
  auto& prison = holder.AddComponent<LevelManagerMasterFirst>();
  prison.rcccam = &Make("VehicleCamera");
  prison.rcccnvs = &Make("Dashboard");
  GameObject& car = Make("Car");
  auto& body = car.AddComponent<Rigidbody>();
  // The starting values are the opposite of what the stage should leave: body not kinematic,
  // canvas off, far plane 0.01, vehicle camera and dashboard on. Each check below can then pass
  // only if the stage made the change.
  body.isKinematic = false;
  prison.Car = &car;
  GameObject& controls = Make("PrisonControls");
  auto& canvas = controls.AddComponent<Canvas>();
  canvas.SetEnabled(false);
  prison.RFPScanvas = &controls;
  GameObject& eye = Make("PlayerCam");
  auto& camera = eye.AddComponent<Camera>();
  camera.farClipPlane = 0.01f;
  prison.myPlayerCam = &eye;
  prison.myPlayer = &player_->gameObject();
  prison.PlayerPosition = {&Make("Start0"), &Make("Start1")};
  // Only entry 1 is moved to this spot. With 1 stored as the prison level, a player at (7, 0, -3)
  // shows that the stored level chose the entry.
  prison.PlayerPosition[1]->SetPosition({7.0f, 0.0f, -3.0f});
  LevelManagerMasterFirst::ins = &prison;
  store_.WriteInt(keys::kMyCurrentLevelFirst, 1);

  volume_->forcar = true;
  volume_->last = true;
  volume_->OnVolumeEnter(*player_);
  EXPECT_FALSE(prison.rcccam->ActiveSelf());
  EXPECT_FALSE(prison.rcccnvs->ActiveSelf());
  EXPECT_TRUE(body.isKinematic);
  EXPECT_TRUE(canvas.Enabled());
  EXPECT_FLOAT_EQ(camera.farClipPlane, 200.0f);
  EXPECT_EQ(player_->gameObject().Position(), glm::vec3(7.0f, 0.0f, -3.0f));
  EXPECT_TRUE(volume_->glassfade->ActiveSelf());
  EXPECT_FALSE(Armed());
  EXPECT_FALSE(Succeeded()) << "the car stage wins over the end";
  // The pointer is static and would outlive the manager made here, and the car case without a
  // prison manager needs it null. The checks above are EXPECTs, which do not leave the test early,
  // so this line is reached even when one fails.
  LevelManagerMasterFirst::ins = nullptr;
}

// Played through the physics, a conversation volume in a scene without running
// level events is reported with the volume's object and component, and stays armed.
TEST_F(DestinationTest, ConversationWithoutLevelEventsIsReportedAndStaysArmed) {
  std::vector<std::string> faults;
  world_.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Fault) faults.push_back(e.text);
  });
  // Only the static pointer is cleared. The handler object still exists, so Talking() can be read
  // safely at the end.
  LevelHandler::ins = nullptr;
  auto& box = volume_->gameObject().AddComponent<BoxCollider>();
  box.isTrigger = true;
  box.size = {2.0f, 2.0f, 2.0f};
  // Both colliders start well outside the 2 m box, so the player's later move to the origin is a
  // real entry. The stranger stays away and cannot add an event.
  player_->gameObject().SetPosition({0.0f, 0.0f, 30.0f});
  stranger_->gameObject().SetPosition({0.0f, 0.0f, -30.0f});
  Frame(2);
  player_->gameObject().SetPosition({0.0f, 0.0f, 0.0f});
  Frame(2);
  // Two frames pass with the player inside the still armed volume, and one fault is expected, so
  // the entry is handled once and not again on each frame. ASSERT stops the test here before
  // faults[0] is read from an empty list.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("/Volume"), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("Destination"), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("LevelHandler.ins"), std::string::npos) << faults[0];
  EXPECT_TRUE(Armed());
  EXPECT_FALSE(Talking());
}

TEST_F(DestinationTest, OtherLevelsEndAtOnceWithoutTheGlass) {
  SetLevel(5);
  // Success raises the stored lock from 5 to 6. The level 6 test, which sets no lock first, ends
  // at 1, so the result follows the stored value and not the level number.
  store_.WriteInt(keys::kLock1, 5);
  volume_->last = true;
  volume_->OnVolumeEnter(*player_);
  EXPECT_TRUE(Succeeded());
  EXPECT_EQ(store_.ReadInt(keys::kLock1), 6);
  EXPECT_FALSE(glass_->Enabled());
  EXPECT_FALSE(volume_->cam->ActiveSelf());
}

}  // namespace
}  // namespace cb::testing
