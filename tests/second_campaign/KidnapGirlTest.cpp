/*
 * Runs one KidnapGirl cutscene against the rig's manager and checks when it hands over to the
 * mission, when its cuts swap objects, and how a skip changes both. Cutscene() wires a fresh
 * component from bare objects; a test then runs a frame, calls a handler or lets seconds pass, and
 * reads which objects are shown. A started mission is recognised only by the manager's
 * DialogCanvas, which stays shown, so a test that looks for a second start hides it first.
 */
#include "second_campaign/KidnapGirl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/navigation/WaypointFollower.h"
#include "platform/engine/physics/BoxCollider.h"
#include "second_campaign/SecondCampaignRig.h"

namespace cb::testing {
namespace {

// Size of the Objectives list, which is indexed by level; the delay table is also probed two steps
// past either end, from -2 to 31.
constexpr int kLevels = 30;

class KidnapGirlTest : public SecondCampaignRig {
 protected:
  KidnapGirlTest() {
    // Hidden at first, so that finding it shown later proves that MissionStart ran.
    manager_->DialogCanvas = &Make("DialogCanvas", false);
    for (int level = 0; level < kLevels; ++level)
      manager_->Objectives.push_back(&Make("Objective" + std::to_string(level), false));
  }
  // The cutscene object of the level, kept by the manager as its OpenDemo unless
  // the test wants it to outlive MissionStart.
  KidnapGirl& Cutscene(bool keptByManager = true) {
    GameObject& demo = Make("Demo");
    cutscene_ = &demo.AddComponent<KidnapGirl>();
    demo.AddComponent<BoxCollider>().isTrigger = true;
    // MissionStart destroys the object held in OpenDemo, so leaving it unset is what lets the
    // component survive and be called again.
    if (keptByManager) manager_->OpenDemo = &demo;
    KidnapGirl& k = *cutscene_;
    k.policehit = &MakeAnimated("Police", {"hit"}).gameObject();
    k.girl = &MakeAnimated("Girl", {"Fall"}).gameObject();
    k.girlpick = &Make("GirlCarried", false);
    GameObject& van = Make("PoliceVan");
    auto& follower = van.AddComponent<WaypointFollower>();
    follower.points = {&Make("VanGoal")};
    // Switched off here so that the van's departure can be seen when GirlDown switches it on.
    follower.SetEnabled(false);
    k.policevan = &van;
    k.img = &Make("CutImage", false);
    k.maincam = &Make("MainCam");
    k.seconthing = &Make("SecondPart", false);
    k.conver = &Make("ConversationSet", false);
    k.slowrunboy = &MakeAnimated("Boy", {"BriefIdle"}).gameObject();
    k.convepanel = &Make("ConversationPanel", false);
    k.SkipButton = &Make("Skip");
    return k;
  }
  // Reports a state, not a call count: it stays true until a test hides the canvas again.
  bool MissionStarted() { return manager_->DialogCanvas->ActiveSelf(); }
  bool On(const ObjectRef& ref) { return ref->ActiveSelf(); }
  std::string State(const ObjectRef& ref) { return ref->GetComponent<Animator>()->CurrentState(); }

  KidnapGirl* cutscene_ = nullptr;
};

TEST_F(KidnapGirlTest, HandOverDelayTable) {
  const std::vector<std::pair<std::vector<int>, double>> table = {
      {{10, 15, 21, 22, 23, 26}, 8.0}, {{11}, 12.0}, {{12, 19, 20}, 10.0}, {{24}, 5.0}};
  for (int level = -2; level <= kLevels + 1; ++level) {
    // -1 stands for no timed hand-over. Every level outside the table must give it, including the
    // out-of-range -2, -1, 30 and 31.
    double expected = -1.0;
    for (const auto& [levels, delay] : table)
      for (int l : levels)
        if (l == level) expected = delay;
    EXPECT_EQ(KidnapGirl::HandOverDelay(level), expected) << "level " << level;
  }
}

TEST_F(KidnapGirlTest, TimedHandOverStartsTheMissionAndEndsTheCutscene) {
  for (const auto& [level, delay] : std::vector<std::pair<int, double>>{{24, 5.0}, {11, 12.0}}) {
    // The pass for level 24 leaves the canvas shown, which would make the early check for level 11
    // fail.
    manager_->DialogCanvas->SetActive(false);
    SetLevel(level);
    Cutscene();
    Frame();
    // Checks both sides of the delay: for level 24 nothing at 4.9 s, and the mission started at
    // 5.1 s.
    Frames(delay - 0.1);
    EXPECT_FALSE(MissionStarted()) << "level " << level;
    Frames(0.2);
    EXPECT_TRUE(MissionStarted()) << "level " << level;
    EXPECT_TRUE(manager_->Objectives[static_cast<std::size_t>(level)]->ActiveSelf());
    EXPECT_EQ(manager_->OpenDemo.Get(), nullptr) << "the cutscene object is destroyed";
  }
}

TEST_F(KidnapGirlTest, LevelZeroWaitsForItsButton) {
  SetLevel(0);
  KidnapGirl& k = Cutscene();
  Frame();
  // Longer than the longest delay in the table, 12 s, so a timer wrongly set for level 0 would
  // have fired.
  Frames(20);
  EXPECT_FALSE(MissionStarted());
  k.NextBtn();
  EXPECT_TRUE(MissionStarted());
}

TEST_F(KidnapGirlTest, TimedHandOverRunsAtMostOnce) {
  SetLevel(3);
  // Level 3 has no timer of its own and the cutscene is not kept, so both timed hand-overs are
  // made by hand on a component that is still there.
  KidnapGirl& k = Cutscene(false);
  Frame();
  k.NextBtnclip();
  EXPECT_TRUE(MissionStarted());
  manager_->DialogCanvas->SetActive(false);
  k.NextBtnclip();
  EXPECT_FALSE(MissionStarted());
  // The flag is set once the hand-over is done; the second NextBtnclip above starts nothing.
  EXPECT_TRUE(k.skipall);
}

TEST_F(KidnapGirlTest, ButtonThenTimerStartsTwiceUnlessTheCutsceneIsGone) {
  SetLevel(24);
  KidnapGirl& k = Cutscene(false);  // outlives MissionStart
  Frame();
  // The button starts the mission but leaves the 5 s timer running; only the destruction of the
  // cutscene object ends that timer.
  k.NextBtn();
  manager_->DialogCanvas->SetActive(false);
  Frames(5.1);
  EXPECT_TRUE(MissionStarted()) << "the timer runs MissionStart a second time";

  manager_->DialogCanvas->SetActive(false);
  // The first cutscene's timer has already fired by now, so a start seen below could only come
  // from this new one.
  KidnapGirl& kept = Cutscene(true);
  Frame();
  kept.NextBtn();
  manager_->DialogCanvas->SetActive(false);
  Frames(5.1);
  EXPECT_FALSE(MissionStarted()) << "a destroyed cutscene's timer never fires";
}

TEST_F(KidnapGirlTest, KidnappingPlaysItsCutsInTime) {
  SetLevel(0);
  KidnapGirl& k = Cutscene();
  Frame();
  k.GirlDown();
  EXPECT_EQ(State(k.girl), "Fall");
  EXPECT_FALSE(k.gameObject().GetComponent<BoxCollider>()->Enabled());
  EXPECT_TRUE(k.policevan->GetComponent<WaypointFollower>()->Enabled());
  Frames(7.9);
  EXPECT_FALSE(On(k.img));
  Frames(0.2);  // 8 s: the first cut
  EXPECT_TRUE(On(k.img));
  EXPECT_FALSE(On(k.maincam));
  EXPECT_TRUE(On(k.seconthing));
  EXPECT_FALSE(On(k.conver));
  // Brings the time since GirlDown to 15.9 s, just short of the second cut; the later steps reach
  // 16.1, 18.9 and 19.1 s.
  Frames(7.8);
  EXPECT_TRUE(On(k.seconthing));
  Frames(0.2);  // 16 s: the second cut
  EXPECT_TRUE(On(k.conver));
  EXPECT_FALSE(On(k.seconthing));
  EXPECT_FALSE(On(k.convepanel));
  Frames(2.8);
  EXPECT_FALSE(On(k.convepanel));
  Frames(0.2);  // 19 s: the conversation
  EXPECT_TRUE(On(k.convepanel));
  EXPECT_FALSE(On(k.SkipButton));
  EXPECT_EQ(State(k.slowrunboy), "BriefIdle");
  EXPECT_FALSE(MissionStarted());
}

// The skip makes both cuts at once and keeps only the 3 s pause before the conversation, the same
// pause as between 16 and 19 s in the full run.
TEST_F(KidnapGirlTest, SkipBeforeTheGirlFallsOpensTheConversationThreeSecondsLater) {
  SetLevel(0);
  KidnapGirl& k = Cutscene();
  Frame();
  k.Skipkidnaping();
  EXPECT_TRUE(On(k.img));
  EXPECT_TRUE(On(k.conver));
  Frames(2.9);
  EXPECT_FALSE(On(k.convepanel));
  Frames(0.2);
  EXPECT_TRUE(On(k.convepanel));
  EXPECT_EQ(State(k.slowrunboy), "BriefIdle");
  EXPECT_TRUE(On(k.SkipButton)) << "the skip leaves its button";
}

TEST_F(KidnapGirlTest, SkipDuringTheFadeStopsTheCuts) {
  SetLevel(0);
  KidnapGirl& k = Cutscene();
  Frame();
  k.GirlDown();
  // Lies between the cuts at 8 s and 16 s, so one has been made and one is still pending when the
  // skip comes.
  Frames(10);  // after the first cut
  k.Skipkidnaping();
  EXPECT_FALSE(On(k.seconthing));
  EXPECT_TRUE(On(k.conver));
  Frames(3.1);
  EXPECT_TRUE(On(k.convepanel));
  k.seconthing->SetActive(true);  // a second cut would take it away again
  // Reaches 23.1 s after GirlDown, past both the second cut and the conversation step at 19 s.
  // That last step would also hide the skip button, which is checked below.
  Frames(10);
  EXPECT_TRUE(On(k.seconthing));
  EXPECT_TRUE(On(k.SkipButton));
}

TEST_F(KidnapGirlTest, OnlyTheKidnapGirlMakesThePoliceFlinch) {
  SetLevel(0);
  KidnapGirl& k = Cutscene();
  Frame();
  GameObject& other = Make("Passer-by");
  // The untagged collider goes first: once the police have played "hit", a wrong reaction to it
  // could no longer be told apart.
  k.OnVolumeEnter(other.AddComponent<BoxCollider>());
  EXPECT_EQ(State(k.policehit), "Idle");
  GameObject& girl = Make("Victim");
  girl.tag = "KidnapGirl";
  k.OnVolumeEnter(girl.AddComponent<BoxCollider>());
  EXPECT_EQ(State(k.policehit), "hit");
}

TEST_F(KidnapGirlTest, PickAndDoctorSwaps) {
  KidnapGirl& k = Cutscene();
  k.olddoc = &Make("OldDoc");
  k.newdoc = &Make("NewDoc", false);
  // No frame is needed between the calls and the checks, because both swaps take effect at once.
  k.pickGirl();
  k.changeDoct();
  EXPECT_FALSE(On(k.girl));
  EXPECT_TRUE(On(k.girlpick));
  EXPECT_FALSE(On(k.olddoc));
  EXPECT_TRUE(On(k.newdoc));
}

}  // namespace
}  // namespace cb::testing
