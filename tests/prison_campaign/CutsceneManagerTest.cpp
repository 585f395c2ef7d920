/*
 * Runs the prison campaign's timed scenes and reads object state just before and just after each
 * moment at which something is due. A test loads or plays a level, advances time with Frames, and
 * holds the step to the gap between two checks. In the demo tests one frame comes first, because
 * the demo is read from the manager only after it. The last two tests cover levels without a
 * sequence and the button that skips to the gameplay scene.
 */
#include "prison_campaign/CutsceneManager.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/animation/Animator.h"
#include "prison_campaign/PrisonSceneFixture.h"
#include "prison_campaign/cutsceneskipper.h"

namespace cb::testing {
namespace {

class CutsceneManagerTest : public PrisonSceneTest {
 protected:
  bool ObjectiveShown(int level) { return Object(Indexed("/Objective ", level)).ActiveSelf(); }
  // Null once the sequence has handed over, so a test that dereferences it must do so before the
  // end of the demo.
  GameObject* Demo() { return Manager().OpenDemo.Get(); }
};

// Each demo level's director hands over at the end of its sequence, and not before.
TEST_F(CutsceneManagerTest, DemoSequencesHandOverOnTime) {
  struct Case {
    int level;
    double length;
  };
  const Case cases[] = {{1, 17}, {2, 7}, {7, 11}, {9, 11}, {10, 7}, {11, 9.5}, {12, 4}, {14, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Load(c.level);
    Frame();
    ASSERT_NE(Demo(), nullptr);
    // For level 11 the checks fall at 9.4 s and 9.6 s, which pins the hand-over to within 0.1 s of
    // 9.5 s.
    Frames(c.length - 0.1);
    EXPECT_FALSE(ObjectiveShown(c.level));
    Frames(0.2);
    EXPECT_TRUE(ObjectiveShown(c.level));
    EXPECT_EQ(Demo(), nullptr);
    EXPECT_EQ(world().FaultCount(), 0u);
  }
}

TEST_F(CutsceneManagerTest, CallSceneSteps) {
  Load(1);
  Frame();
  GameObject& civilian = *Demo()->FindChild("Civilian");
  GameObject& police = *Demo()->FindChild("Police");
  // The running totals are 3.9, 4.1, 8.9 and 9.1 s, so the civilian's animator is due at 4 s and
  // the police at 9 s, well before the 17 s hand-over.
  Frames(3.9);
  EXPECT_FALSE(civilian.GetComponent<Animator>()->Enabled());
  Frames(0.2);
  EXPECT_TRUE(civilian.GetComponent<Animator>()->Enabled());
  EXPECT_TRUE(civilian.ActiveSelf());
  Frames(4.8);
  EXPECT_FALSE(police.ActiveSelf());
  Frames(0.2);
  EXPECT_TRUE(police.ActiveSelf());
}

TEST_F(CutsceneManagerTest, AccidentStepsAndPickGirl) {
  Load(11);
  Frame();
  GameObject& demo = *Demo();
  Frames(7.1);
  EXPECT_TRUE(demo.FindChild("Civilian")->ActiveSelf());
  EXPECT_FALSE(demo.FindChild("Police")->ActiveSelf());
  Frames(0.5);
  EXPECT_TRUE(demo.FindChild("Police")->ActiveSelf());
  EXPECT_FALSE(demo.FindChild("Girl On The Ground")->ActiveSelf()) << "picked up by the rescuer's animation";
  EXPECT_TRUE(demo.FindChild("Girl Picked Up")->ActiveSelf());
  // The swap has already happened by now, so this repeated call must leave both objects as they
  // are rather than toggle them.
  demo.GetComponent<CutsceneManager>()->pickgirl();
  EXPECT_FALSE(demo.FindChild("Girl On The Ground")->ActiveSelf());
  EXPECT_TRUE(demo.FindChild("Girl Picked Up")->ActiveSelf());
}

TEST_F(CutsceneManagerTest, PausingDelaysTheHandOver) {
  Load(12);  // 4 s
  Frame();
  Frames(2.0);
  Press("/FPS Controls/Pause");
  Frames(3.0);
  Press("/Pause Panel/Resume");
  // By now 6.9 s of frames have run but only 3.9 s of them unpaused, so the 4 s sequence must
  // still be waiting.
  Frames(1.9);
  EXPECT_FALSE(ObjectiveShown(12));
  Frames(0.2);
  EXPECT_TRUE(ObjectiveShown(12));
}

TEST_F(CutsceneManagerTest, Level19EndsTheLevelAfterFourSeconds) {
  Play(19);
  Content("Route/Transformation").SetActive(true);  // the director runs from its object's first frame
  GameObject& police = Content("Police");
  GameObject& civilian = Content("Civilian");
  Frames(2.1);
  EXPECT_FALSE(police.ActiveSelf());
  EXPECT_TRUE(civilian.ActiveSelf());
  // The totals here are 3.8 s and then 4.1 s, on either side of the four-second end.
  Frames(1.7);
  EXPECT_FALSE(Object("/Success Panel").ActiveSelf());
  Frames(0.3);
  EXPECT_TRUE(Object("/Success Panel").ActiveSelf());
  EXPECT_EQ(store_.ReadInt(keys::kLock2), 1);
}

// A director in any other level touches nothing, even with all its actors set.
TEST_F(CutsceneManagerTest, OtherLevelsRunNoSequence) {
  for (int level : {0, 3, 4, 5, 6, 8, 13, 15, 16, 17, 18, 20, 34}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Load(level);
    GameObject& director = world().CreateObject("Director");
    // Both actors start inactive, so a sequence that switched either one on would show.
    GameObject& police = world().CreateObject("Police", &director, false);
    GameObject& civilian = world().CreateObject("Civilian", &director, false);
    auto& d = director.AddComponent<CutsceneManager>();
    d.policeobjects = &police;
    d.phonecivilian = &civilian;
    // Longer than the longest demo, which takes 17 s.
    Frames(20.0);
    EXPECT_FALSE(police.ActiveSelf());
    EXPECT_FALSE(civilian.ActiveSelf());
    EXPECT_EQ(world().RunningSequenceCount(), 0u);
  }
}

TEST_F(CutsceneManagerTest, SkipperLoadsTheGameplaySceneAndLeavesTimeAlone) {
  Load(3, 0, scenes::kStart1);
  // A value other than 1 makes a reset of the time scale by the skipper visible.
  world().SetTimeScale(0.5f);
  Press("/Skip Canvas/Skip");
  EXPECT_EQ(world().TimeScale(), 0.5f);
  Frame();
  EXPECT_EQ(world().SceneName(), scenes::kMainGamePlayFirst);
  EXPECT_EQ(store_.ReadInt(keys::kMyCurrentLevelFirst), 3);
}

}  // namespace
}  // namespace cb::testing
