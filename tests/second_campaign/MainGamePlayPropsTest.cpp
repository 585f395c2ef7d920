// The shipped "MainGamePlay" scene's cutscene actors and doors: what the scenario
// language cannot see (animator states, the van's drive).
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/animation/Animator.h"
#include "platform/engine/navigation/WaypointFollower.h"
#include "second_campaign/PlayRayCast.h"
#include "second_campaign/SecondCampaignSceneFixture.h"

namespace cb::testing {
namespace {

// Paths go through Comp and Object, which throw with the missing path in the message, so a renamed
// scene object fails its test by name.
class MainGamePlayPropsTest : public SecondCampaignSceneTest {
 protected:
  std::string State(std::string_view path) { return Comp<Animator>(path).CurrentState(); }
  bool AnimatorOn(std::string_view path) { return Comp<Animator>(path).Enabled(); }
  // Two frames run after the move because the ray is cast as frames step, so a check made straight
  // after the move would still see the old view.
  void LookFrom(const std::string& view) {
    Object("/MyPlayer").PlaceAt(Object("/Town/Doors/Views/" + view));
    Frame(2);
  }
};

TEST_F(MainGamePlayPropsTest, KidnappingDrivesTheVanThroughTheGate) {
  LoadLevel(0);
  Frame(3);
  EXPECT_EQ(State("/Demo00/Police"), "hit") << "the girl walked into the police";
  // Taken while the follower is still off, so the later distance is measured from where the van
  // was parked.
  const glm::vec3 start = Object("/Demo00/PoliceVan").Position();
  EXPECT_FALSE(Comp<WaypointFollower>("/Demo00/PoliceVan").Enabled());
  // The wait is 126 frames. The fall and the van's start come within it, while the gate must still
  // be closed.
  Frames(2.1);
  EXPECT_EQ(State("/Demo00/Girl"), "Fall");
  EXPECT_TRUE(Comp<WaypointFollower>("/Demo00/PoliceVan").Enabled());
  EXPECT_EQ(State("/Demo00/YardGate"), "Closed");
  Frames(3);
  EXPECT_EQ(State("/Demo00/YardGate"), "MainGateleft") << "the van opened the gate it met";
  Frames(16);
  EXPECT_GT(glm::distance(Object("/Demo00/PoliceVan").Position(), start), 20.0f);
  EXPECT_EQ(State("/Demo00/ConversationSet/Boy"), "BriefIdle");
  EXPECT_EQ(world().FaultCount(), 0u);
}

TEST_F(MainGamePlayPropsTest, TimedCutscenesKeepTheGirlStanding) {
  LoadLevel(24);
  Frame();
  Frames(4.5);
  EXPECT_EQ(State("/Demo10/Girl"), "Stand");
  EXPECT_FALSE(Comp<WaypointFollower>("/Demo10/PoliceVan").Enabled());
  EXPECT_EQ(world().FaultCount(), 0u);
}

TEST_F(MainGamePlayPropsTest, CameraRayOpensTheTownDoorsByTag) {
  LoadLevel(3);
  Frame();
  Press("/Objective03/Panel/OkButton");  // the controls with the open-door button
  LookFrom("HandDoor");
  EXPECT_EQ(State("/Town/Doors/HandDoor"), "OpenDoor");
  // No frame runs between this move and the press, so the ray has not met the wall yet and the
  // button is still up. A frame in between would hide it and Press would fail.
  Object("/MyPlayer").PlaceAt(Object("/Town/Doors/Views/DoorWall"));  // looking away
  // Puts the door back, so that the OpenDoor state below can only come from the button.
  Comp<Animator>("/Town/Doors/HandDoor").Play("Closed");
  Press("/RFPScanvas/OpenDoorButton");
  EXPECT_EQ(State("/Town/Doors/HandDoor"), "OpenDoor") << "the button replays the last door";
  Frame(2);
  EXPECT_FALSE(Object("/RFPScanvas/OpenDoorButton").ActiveSelf()) << "the untagged wall takes the button away";
  LookFrom("SensorDoor");
  EXPECT_TRUE(AnimatorOn("/Town/Doors/SensorDoor/Left"));
  EXPECT_TRUE(AnimatorOn("/Town/Doors/SensorDoor/Right"));
  // Checked before its own view is visited, which shows that the sensor doors' tag leaves the lab
  // gate alone.
  EXPECT_FALSE(AnimatorOn("/Town/Doors/LabGate/Left"));
  LookFrom("LabGate");
  EXPECT_TRUE(AnimatorOn("/Town/Doors/LabGate/Left"));
  EXPECT_TRUE(AnimatorOn("/Town/Doors/LabGate/Right"));
  EXPECT_FALSE(AnimatorOn("/Town/Doors/CellDoor"));
  LookFrom("CellDoor");
  EXPECT_TRUE(AnimatorOn("/Town/Doors/CellDoor"));
  EXPECT_EQ(world().FaultCount(), 0u);
}

}  // namespace
}  // namespace cb::testing
