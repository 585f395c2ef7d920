/*
 * Checks the countdown of a level: how seconds become a label, and how the timer runs, freezes and
 * expires in the shipped scene. The scene tests place level 8 through the fixture, move the world
 * on by frames and read the timer and its label from the placed content. Failures are counted from
 * trace events, so Track() must run before the expiry that a test wants counted.
 */
#include "prison_campaign/TimeController.h"

#include <gtest/gtest.h>

#include "platform/engine/ui/Text.h"
#include "prison_campaign/PrisonSceneFixture.h"

namespace cb::testing {
namespace {

TEST(TimeControllerFormat, Label) {
  struct Case {
    float seconds;
    const char* label;
  };
  // Seconds are cut, not rounded (59.99 gives 59), a negative rest shows as zero, and the zero
  // before the minutes stays at two digits, so 600 s reads 010.
  const Case cases[] = {{75.4f, "00:01:15"},  {9.9f, "00:00:09"},   {10.0f, "00:00:10"},   {0.0f, "00:00:00"},
                        {-0.01f, "00:00:00"}, {59.99f, "00:00:59"}, {600.0f, "00:010:00"}, {150.0f, "00:02:30"}};
  for (const Case& c : cases) EXPECT_EQ(TimeController::Format(c.seconds), c.label) << c.seconds;
}

class TimeControllerTest : public PrisonSceneTest {
 protected:
  TimeController& Timer() { return *Content("Timer").GetComponent<TimeController>(); }
  std::string Label() { return Content("Timer").GetComponent<Text>()->GetText(); }
  int FailCount() { return failures_; }
  void Track() {
    world().SetTraceSink([this](const TraceEvent& e) {
      if (e.kind == TraceKind::Shown && e.text == "/Fail Panel") ++failures_;
    });
  }
  int failures_ = 0;
};

TEST_F(TimeControllerTest, ExpiryFailsOnceAndRestartsWithTenSeconds) {
  Play(8);  // 150 s
  Track();
  Frame();
  EXPECT_EQ(Label(), "00:02:29");
  Frames(148.0);  // frame steps add up in single precision: leave a margin
  EXPECT_EQ(FailCount(), 0);
  // Some 148 s are gone by now; three more pass the 150 s limit.
  Frames(3.0);
  EXPECT_EQ(FailCount(), 1);
  EXPECT_TRUE(TimeController::isTimeOver.Get());
  EXPECT_EQ(world().TimeScale(), 0.0f);
  EXPECT_EQ(Label(), "00:00:00");

  // Frozen: nothing changes while the fail panel holds time.
  const float left = Timer().timeToCompleteLevel;
  Frames(5.0);
  EXPECT_EQ(Timer().timeToCompleteLevel, left);
  EXPECT_EQ(FailCount(), 1);

  // Time runs again and the panel is hidden, so that a second failure would have the chance to
  // show.
  world().SetTimeScale(1.0f);
  Object("/Fail Panel").SetActive(false);
  Frames(2.0);
  EXPECT_EQ(FailCount(), 0 + 1) << "an expired timer fails only once";

  Timer().starton_failtime();
  EXPECT_FALSE(TimeController::isTimeOver.Get());
  Frame();
  EXPECT_EQ(Label(), "00:00:10");
  Frames(10.1);
  EXPECT_EQ(FailCount(), 2) << "a second expiry fails again";
}

TEST_F(TimeControllerTest, PauseFreezesTheCountdown) {
  Play(8);
  Frames(1.0);
  Press("/FPS Controls/Pause");
  Frame();  // the label shows the time before the frame's step
  const float left = Timer().timeToCompleteLevel;
  const std::string label = Label();
  Frames(20.0);
  EXPECT_EQ(Timer().timeToCompleteLevel, left);
  EXPECT_EQ(Label(), label);
  Press("/Pause Panel/Resume");
  Frames(1.0);
  EXPECT_LT(Timer().timeToCompleteLevel, left);
}

TEST_F(TimeControllerTest, LevelTimeOfZeroFailsAtTheFirstPositiveStep) {
  Load(8);
  Frame();
  // The objective's OK places the level content, so the limit is changed on the level's source
  // object before that press.
  Manager().Levels[8]->FindChild("Timer")->GetComponent<TimeController>()->timeToCompleteLevels = {0};
  Press("/Objective 08/OK");
  Track();
  // A frame of zero length must not count as expiry, even with no time left.
  world().SetTimeScale(0.0f);
  Frames(1.0);
  EXPECT_EQ(FailCount(), 0);
  world().SetTimeScale(1.0f);
  Frame();
  Frame();
  EXPECT_EQ(FailCount(), 1);
}

}  // namespace
}  // namespace cb::testing
