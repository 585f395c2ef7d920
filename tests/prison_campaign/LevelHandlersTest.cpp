/*
 * Plays single levels of the prison scene by pressing their buttons and running simulated frames,
 * then checks what the level's event component did to the scene. A case opens its level with Play,
 * or with Load and its own press of OK when a manager field has to change before the level opens.
 * Delays are mostly pinned by two checks, one just before the moment and one just after it.
 * Results are read from panels, bars, animator flags, the time scale, the stored unlock mark and
 * the world's fault count.
 */
#include "prison_campaign/LevelHandlers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "combat/FightingPed_AA.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/view/Camera.h"
#include "platform/packages/fps/NpcBehaviour.h"
#include "prison_campaign/PrisonSceneFixture.h"

namespace cb::testing {
namespace {

// Shorthand for the state that the striking and fixing jobs change. Paths with a leading slash go
// through Object, those without one through Content.
class LevelHandlersTest : public PrisonSceneTest {
 protected:
  // The flag is up while a stroke or a hold is under way and down again once it ends, so the cases
  // use it to tell which watcher a job is tied to.
  bool BackIdle(const char* watcher) { return Content(watcher).GetComponent<Animator>()->GetBool("BackIdle"); }
  float Fill(const char* bar) { return Content(bar).GetComponent<Image>()->fillAmount; }
  // One press of the strike button and the whole stroke that follows.
  void Stroke(double strokeSeconds) {
    PressContent("Strike Controls/Strike");
    // The extra 0.1 s carries the run past the end of the stroke: Stroke(1.0) runs 1.1 s.
    Frames(strokeSeconds + 0.1);
  }
  // A kinematic body is not moved by physics, so a change to false is how a case sees a stone come
  // loose.
  bool Kinematic(const char* stone) { return Content(stone).GetComponent<Rigidbody>()->isKinematic; }
};

// Three kills leave the group hidden and the fourth brings it, so the threshold itself counts as
// reached.
TEST_F(LevelHandlersTest, SecondGroupComesAtItsKillCount) {
  Play(8);  // second group after 4 of 6
  // The counter is static, so the case sets it directly instead of killing enemies. The frame
  // after it gives the handler a chance to see the new value.
  LevelManagerMasterFirst::KilledCounter = 3;
  Frame();
  EXPECT_FALSE(Content("Second Group").ActiveSelf());
  LevelManagerMasterFirst::KilledCounter = 4;
  Frame();
  EXPECT_TRUE(Content("Second Group").ActiveSelf());
  EXPECT_TRUE(Events().seconAttack);
}

TEST_F(LevelHandlersTest, SecondGroupAtZeroComesAtOnce) {
  Load(8);
  Frame();
  // Written after the first frame and before OK opens the level, which is why this case does not
  // use Play.
  Manager().MyGroup = 0;
  Press("/Objective 08/OK");
  Frame();
  Frame();
  EXPECT_TRUE(Content("Second Group").ActiveSelf());
}

TEST_F(LevelHandlersTest, ClearedPanelFourSecondsAfterTheLastKill) {
  Play(8);
  LevelManagerMasterFirst::KilledCounter = 6;
  // Lets the handler notice the last kill, so that the 3.9 s below are measured from there.
  Frame();
  Frames(3.9);
  EXPECT_FALSE(Object("/Cleared Panel").ActiveSelf());
  Frames(0.2);
  EXPECT_TRUE(Object("/Cleared Panel").ActiveSelf());
  EXPECT_EQ(world().TimeScale(), 0.0f);
  EXPECT_EQ(Manager().custom->clip.name, "levelclear");
  EXPECT_EQ(store_.ReadInt(keys::kLock2), 0) << "the panel alone unlocks nothing";
  // Continue is the step that raises the unlock mark and brings up the success panel.
  Press("/Cleared Panel/Continue");
  EXPECT_EQ(store_.ReadInt(keys::kLock2), 1);
  EXPECT_TRUE(Object("/Success Panel").ActiveSelf());
}

TEST_F(LevelHandlersTest, TotalOfZeroShowsTheClearedPanelAtOnce) {
  Load(8);
  Frame();
  // The first frame leaves the level's own total in this field, so the zero has to come after it.
  // With no kills and no enemies the level counts as cleared, and only the usual 4 s delay
  // remains.
  Manager().TotalEnemies = 0;
  Press("/Objective 08/OK");
  Frames(4.1);
  EXPECT_TRUE(Object("/Cleared Panel").ActiveSelf());
}

TEST_F(LevelHandlersTest, Level21MessageAfterTheKillThatLeavesOne) {
  Play(21);  // 6 enemies
  LevelManagerMasterFirst::KilledCounter = 5;
  Frames(1.9);
  EXPECT_FALSE(Content("Message Panel").ActiveSelf());
  Frames(0.2);
  EXPECT_TRUE(Content("Message Panel").ActiveSelf());
  EXPECT_EQ(world().TimeScale(), 0.0f);
  PressContent("Message Panel/OK");
  EXPECT_EQ(world().TimeScale(), 1.0f);
  // Longer than the arrest of level 1, which reaches the success panel about 10 s after its OK. An
  // arrest started here by mistake would therefore show.
  Frames(12);
  EXPECT_FALSE(Object("/Success Panel").ActiveSelf()) << "panelok outside level 1 only restores time";
}

// After OK the squad is out by 1.1 s, gone by 6.1 s with the player back at the start, and the
// success panel is up by 10.1 s.
TEST_F(LevelHandlersTest, Level1MessageStartsTheArrest) {
  Play(1);
  Frames(25.1);
  ASSERT_TRUE(Content("Message Panel").ActiveSelf());
  EXPECT_EQ(world().TimeScale(), 0.0f);
  PressContent("Message Panel/OK");
  Frames(1.1);
  EXPECT_TRUE(Content("Police Squad").ActiveSelf());
  Frames(5.0);
  EXPECT_FALSE(Content("Police Squad").ActiveSelf());
  EXPECT_TRUE(Content("Gate Blocker").ActiveSelf());
  // With the far plane this close the camera has practically nothing left to draw, so the view is
  // blanked while the camera object stays in place.
  EXPECT_FLOAT_EQ(Object("/FPS Main/Player/FPS Camera").GetComponent<Camera>()->farClipPlane, 0.01f);
  EXPECT_FALSE(Object("/FPS Controls").GetComponent<Canvas>()->Enabled());
  EXPECT_EQ(Object("/FPS Main/Player").Position(), Object("/Start 01").Position());
  EXPECT_FALSE(Object("/Success Panel").ActiveSelf());
  Frames(4.0);
  EXPECT_TRUE(Object("/Success Panel").ActiveSelf());
}

// The second group is optional scene data everywhere, also in the arrest: a level
// without one still ends.
TEST_F(LevelHandlersTest, ArrestWithoutASecondGroupStillWins) {
  Play(1);
  Events().SecondGrouppoint = ObjectRef{};
  // Calling the two handlers directly skips the 25 s wait for the message. The 10.1 s that follow
  // cover the whole arrest.
  Events().PanelOn();
  Events().panelok();
  Frames(10.1);
  EXPECT_TRUE(Content("Gate Blocker").ActiveSelf());
  EXPECT_TRUE(Object("/Success Panel").ActiveSelf());
  EXPECT_EQ(world().FaultCount(), 0u);
}

// Counter starts from zero, so page 5 goes with Counter 4. Four presses reach it, and the next
// button then hides.
TEST_F(LevelHandlersTest, BriefingPagesAndTheirEnd) {
  Play(0);
  for (int page = 1; page <= 4; ++page) {
    EXPECT_TRUE(Content("Briefing/Page " + std::to_string(page)).ActiveSelf());
    PressContent("Briefing/Next Page");
    EXPECT_FALSE(Content("Briefing/Page " + std::to_string(page)).ActiveSelf());
  }
  EXPECT_TRUE(Content("Briefing/Page 5").ActiveSelf());
  EXPECT_EQ(Events().Counter, 4);
  EXPECT_FALSE(Content("Briefing/Next Page").ActiveSelf());
  // Called directly because the button that leads here is hidden by now.
  Events().FirstLevelbtn();  // after the fifth page: nothing
  EXPECT_TRUE(Content("Briefing/Page 5").ActiveSelf());
  EXPECT_EQ(Events().Counter, 4);
  EXPECT_FALSE(Object("/FPS Controls").GetComponent<Canvas>()->Enabled());
  PressContent("Briefing/Start Driving");
  EXPECT_TRUE(Object("/FPS Controls").GetComponent<Canvas>()->Enabled());
}

// The wall has two sections of three strokes each. Strokes 1 to 3 are tied to watcher A and
// strokes 4 to 6 to watcher B.
TEST_F(LevelHandlersTest, StoneWallThroughSixStrokes) {
  Play(4);
  for (int stroke = 1; stroke <= 6; ++stroke) {
    SCOPED_TRACE("stroke " + std::to_string(stroke));
    const char* watcher = stroke <= 3 ? "Watch Post A/Watcher A" : "Watch Post B/Watcher B";
    PressContent("Strike Controls/Strike");
    EXPECT_TRUE(BackIdle(watcher));
    EXPECT_FALSE(Content("Gate Blocker").ActiveSelf());
    Frames(0.6);  // the tool's hit
    EXPECT_TRUE(Content("Rock Debris").ActiveSelf());
    // The bar climbs 0.3, 0.6, 0.9 and starts over for the second section: stroke 4 gives (4 - 1)
    // % 3 + 1 = 1, so 0.3 again.
    EXPECT_NEAR(Fill("Strike Controls/Progress"), 0.3f * ((stroke - 1) % 3 + 1), 1e-4);
    // A section's stone is released by the hit of its third stroke, not by the end of that stroke.
    EXPECT_EQ(Kinematic("Stone Wall/Section 1/Stone 2"), stroke < 3);
    EXPECT_EQ(Kinematic("Stone Wall/Section 2/Stone 3"), stroke < 6);
    Frames(0.5);  // the stroke's end
    EXPECT_FALSE(Content("Rock Debris").ActiveSelf());
    EXPECT_EQ(Object("/Success Panel").ActiveSelf(), stroke == 6);
    // The third stroke moves the player to the second section instead of just ending: the bar
    // empties, the fade shows, both posts are hidden, and the gate blocker stays off, unlike after
    // strokes 1, 2, 4 and 5.
    if (stroke == 3) {
      EXPECT_EQ(Fill("Strike Controls/Progress"), 0.0f);
      EXPECT_TRUE(Content("Fade").ActiveSelf());
      EXPECT_FALSE(Content("Watch Post A").ActiveSelf());
      EXPECT_FALSE(Content("Watch Post B").ActiveSelf());
      EXPECT_EQ(Object("/FPS Main/Player").Position(), Content("Second Spot").Position());
      EXPECT_FALSE(Content("Gate Blocker").ActiveSelf());
    } else if (stroke < 6) {
      EXPECT_FALSE(BackIdle(watcher));
      EXPECT_TRUE(Content("Gate Blocker").ActiveSelf());
    }
  }
  EXPECT_EQ(store_.ReadInt(keys::kLock2), 1);
  EXPECT_EQ(world().FaultCount(), 0u);
}

TEST_F(LevelHandlersTest, CommodeWinsFourSecondsAfterTheSixthStroke) {
  Play(5);
  for (int stroke = 1; stroke <= 6; ++stroke) {
    PressContent("Strike Controls/Strike");
    EXPECT_TRUE(BackIdle("Watch Post A/Watcher A"));
    Frames(1.1);
    EXPECT_TRUE(Content("Dust").ActiveSelf());
    // Each stroke adds 0.2, so the fifth already fills the bar and the sixth leaves it at 1.0. The
    // animator still waits for the sixth.
    EXPECT_NEAR(Fill("Strike Controls/Progress"), std::min(0.2f * stroke, 1.0f), 1e-4);
    EXPECT_EQ(Content("Commode").GetComponent<Animator>()->Enabled(), stroke == 6);
    Frames(1.0);
    EXPECT_FALSE(Content("Dust").ActiveSelf());
    EXPECT_FALSE(BackIdle("Watch Post A/Watcher A"));
  }
  // The loop has already run 2.1 s since the last press. The panel is missing at 5.9 s and there
  // at 6.1 s, which is 4 s after a stroke of 2 s.
  Frames(3.8);
  EXPECT_FALSE(Object("/Success Panel").ActiveSelf());
  Frames(0.2);
  EXPECT_TRUE(Object("/Success Panel").ActiveSelf());
}

// The bar grows by 0.1 for each second held: 6 s give 0.6 and one more gives 0.7. The last 3.5 s
// would reach 1.05, but the bar stops at 1.0 and the job passes from watcher A to watcher B.
TEST_F(LevelHandlersTest, Level6FillThenFlush) {
  Play(6);
  PressContent("Strike Controls/Hold To Fix");
  EXPECT_TRUE(BackIdle("Watch Post A/Watcher A"));
  EXPECT_TRUE(Content("Rock Debris").ActiveSelf());
  Frames(6.0);
  PressContent("Strike Controls/Let Go");
  const float reached = Fill("Strike Controls/Fix Progress");
  EXPECT_NEAR(reached, 0.6f, 0.01f);
  EXPECT_FALSE(BackIdle("Watch Post A/Watcher A"));
  Frames(2.0);
  EXPECT_EQ(Fill("Strike Controls/Fix Progress"), reached) << "the bar only grows while held";
  PressContent("Strike Controls/Hold To Fix");
  Frames(1.0);
  EXPECT_NEAR(Fill("Strike Controls/Fix Progress"), reached + 0.1f, 0.01f) << "continues from where it was";
  Frames(3.5);
  EXPECT_EQ(Fill("Strike Controls/Fix Progress"), 1.0f);
  EXPECT_TRUE(Events().finishfixing);
  EXPECT_FALSE(Events().Fillnow);
  EXPECT_FALSE(BackIdle("Watch Post A/Watcher A"));
  EXPECT_TRUE(BackIdle("Watch Post B/Watcher B"));
  PressContent("Strike Controls/Hold To Fix");
  EXPECT_FALSE(Events().Fillnow) << "a finished job takes no more presses";

  PressContent("Strike Controls/Strike");
  Frames(0.6);
  EXPECT_TRUE(Content("Commode").GetComponent<Animator>()->Enabled());
  Frames(2.7);  // the hit came 0.5 s after the press; success 3 s after the hit
  EXPECT_FALSE(Object("/Success Panel").ActiveSelf());
  Frames(0.3);
  EXPECT_TRUE(Object("/Success Panel").ActiveSelf());
}

TEST_F(LevelHandlersTest, ConversationEndWakesTheCharacters) {
  Play(3);
  Content("Conversation").SetActive(true);  // the route shows it
  // Switched off by hand so that the check at the end can see the Done button turn the controls
  // back on.
  Object("/FPS Controls").GetComponent<Canvas>()->SetEnabled(false);
  PressContent("Conversation/Done");
  for (const char* inmate : {"Enemies/Inmate 1", "Enemies/Inmate 2"}) {
    GameObject& o = Content(inmate);
    EXPECT_TRUE(o.GetComponent<NavMeshAgent>()->Enabled()) << inmate;
    EXPECT_TRUE(o.GetComponent<FightingPed_AA>()->Enabled()) << inmate;
    EXPECT_TRUE(o.GetComponent<NpcBehaviour>()->Enabled()) << inmate;
  }
  EXPECT_TRUE(Object("/FPS Controls").GetComponent<Canvas>()->Enabled());
}

// The characters woken by a conversation may be none; the striking jobs index their
// watchers, and a missing one is reported naming the field, once per handler that
// needs it, while the run goes on.
TEST_F(LevelHandlersTest, TheConversationsCharactersMayBeNoneTheJobsWatchersMustBeThere) {
  Play(3);
  Events().enemyafterconv.clear();
  Content("Conversation").SetActive(true);
  Object("/FPS Controls").GetComponent<Canvas>()->SetEnabled(false);
  PressContent("Conversation/Done");
  EXPECT_FALSE(Content("Enemies/Inmate 1").GetComponent<FightingPed_AA>()->Enabled());
  EXPECT_TRUE(Object("/FPS Controls").GetComponent<Canvas>()->Enabled());
  EXPECT_EQ(world().FaultCount(), 0u) << Faults();

  Play(4);
  // Entry 0 is enough to start the stroke. Its end also reaches for entry 1, which gives the
  // single fault checked below.
  Events().enemyafterconv.resize(1);
  Stroke(1.0);  // watched by entry 0; its end sets both watchers back
  ASSERT_EQ(world().FaultCount(), 1u) << Faults();
  const std::string fault = Faults();
  EXPECT_NE(fault.find("scene \"GamePlaykyn\""), std::string::npos) << fault;
  EXPECT_NE(fault.find("object /Level04 ("), std::string::npos) << fault;
  EXPECT_NE(fault.find("component LevelHandlers ("), std::string::npos) << fault;
  EXPECT_NE(fault.find("field \"enemyafterconv\": has no entry 1 (it holds 1) (in btnOn)"), std::string::npos) << fault;
  // Further frames show that the fault is not raised again on each one.
  Frames(0.5);
  EXPECT_EQ(world().FaultCount(), 1u) << "the run goes on";
}

TEST_F(LevelHandlersTest, PauseButtonOfTheJob) {
  Play(4);
  PressContent("Strike Controls/Pause");
  EXPECT_TRUE(Object("/Pause Panel").ActiveSelf());
  EXPECT_EQ(world().TimeScale(), 0.0f);
}

}  // namespace
}  // namespace cb::testing
